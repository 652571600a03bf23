/*
 * Drives the reader and library screens as real widgets: a test shows a view, answers the requests
 * it made, clicks or types, and reads the labels back. The reader tests take their data from a
 * fake client held by Reader, while the GoogleFilesStandIn tests also use a local HTTP server,
 * either for the picture download alone or for every listing. An answer to the fake takes effect
 * after flush(); work that the view spreads out or delays is awaited with waitUntil(). Signals
 * that Qt sends just for user input are emitted by hand after a value is set in code.
 */
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/GoogleFilesModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/GoogleFilesAPI.h"
#include "Tessary/features/google/GoogleFileScreens.h"
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "TessaryCore/google/GoogleFileLibraryStore.h"
#include "Tessary/features/google/ui/files/GoogleEditorReaders.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/net/APIError.h"
#include "tests/google/FakeGoogleFilesClient.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// Builds the decoded structs directly, without JSON. Both optional fields before the runs stay
// unset, so this is a plain paragraph.
NativeGoogleDocument::Element paragraph(const QString& text)
{
    NativeGoogleDocument::Element::Run run;
    run.textRun = NativeGoogleDocument::Element::Run::TextRun{text, std::nullopt};
    NativeGoogleDocument::Element e;
    e.paragraph = NativeGoogleDocument::Element::Paragraph{std::nullopt, std::nullopt, std::vector{run}};
    return e;
}

NativeGoogleDocument::Tab docTab(QString id, QString title, int paragraphs,
                                 std::vector<NativeGoogleDocument::Tab> children = {})
{
    NativeGoogleDocument::Tab tab;
    tab.tabProperties = {id, title};
    std::vector<NativeGoogleDocument::Element> content;
    for (int i = 0; i < paragraphs; ++i)
        content.push_back(paragraph(QStringLiteral("%1 line %2 <b>not bold</b>\n").arg(title).arg(i)));
    tab.documentTab = NativeGoogleDocument::Tab::Content{NativeGoogleDocument::Body{content}};
    if (!children.empty())
        tab.childTabs = std::move(children);
    return tab;
}

// Bundles what a reader screen needs from outside and records the handoffs it makes. The context
// holds pointers to the members and a lambda that captures this, so a Reader must stay in place
// and outlive the views built from it. The tests get this by declaring it first.
struct Reader {
    FakeGoogleFilesClient client;
    ManualClock clock;
    std::vector<QuibbHandoff> asked;
    GoogleFilesContext context()
    {
        return {&client, &clock, QStringLiteral("tok"), [this](const QuibbHandoff& h) { asked.push_back(h); }, {}};
    }
};

TEST(GoogleFilesReaders, TheDocumentShowsItsTabsAndLaysLongTextOutInSlices)
{
    Reader r;
    GoogleDocumentReaderView view(new GoogleDocumentReaderScreen(r.context(), QStringLiteral("doc_1")));
    view.resize(600, 800);
    view.show();
    // The first request is already out once the view is shown, without a flush().
    ASSERT_EQ(r.client.documents.size(), 1u);
    EXPECT_TRUE(view.openLink()->isVisible()) << "the link shows while the first load runs";
    NativeGoogleDocument document;
    document.documentId = QStringLiteral("doc_1");
    document.title = QStringLiteral("Plan");
    // The 150 paragraphs are enough for more than one layout slice yet below the 200 elements at
    // which the content is cut, so the limited notice has to stay hidden further down.
    document.tabs = std::vector{docTab("t1", "Overview", 150, {docTab("t2", "Details", 2), docTab("t3", "Empty", 0)})};
    r.client.documents[0].answer(document);
    flush();
    EXPECT_TRUE(view.tabPicker()->isVisible());
    // Child tabs are listed in the same picker as their parent, parent first: Overview, Details,
    // Empty. That is why index 2 below is the empty one.
    EXPECT_EQ(view.tabPicker()->count(), 3);
    EXPECT_EQ(view.sectionTitle()->text(), QStringLiteral("Overview"));
    EXPECT_FALSE(view.content()->isComplete()) << "a slice at a time";
    ASSERT_TRUE(waitUntil([&] { return view.content()->isComplete(); }));
    // This is the last line of the tab, so finding it proves the final slice arrived. The tags
    // must still be there as text; a view that read them as markup would have swallowed them.
    EXPECT_TRUE(view.content()->toPlainText().contains(QStringLiteral("Overview line 149 <b>not bold</b>")));
    EXPECT_FALSE(view.limitedNotice()->isVisible());

    // Setting the index in code does not send activated, which Qt keeps for a choice made by the
    // user, so the test emits it as well.
    view.tabPicker()->setCurrentIndex(2);
    emit view.tabPicker()->activated(2);
    EXPECT_EQ(view.sectionTitle()->text(), QStringLiteral("Empty"));
    EXPECT_TRUE(view.noBody()->isVisible());
    view.ask()->click();
    ASSERT_EQ(r.asked.size(), 1u);
    // The handoff carries the document's title, not that of the tab being read.
    EXPECT_EQ(r.asked[0].title, QStringLiteral("Plan"));

    // While the refresh runs the button is disabled, so a second click cannot start another one.
    view.refreshButton()->click();
    EXPECT_FALSE(view.refreshButton()->isEnabled());
    EXPECT_TRUE(view.refreshing()->isVisible());
    r.client.documents[1].answer(document);
    flush();
    EXPECT_EQ(view.sectionTitle()->text(), QStringLiteral("Empty")) << "the tab survives the refresh";
}

TEST(GoogleFilesReaders, TheSheetAppliesATypedRangeAndShowsItsValues)
{
    Reader r;
    GoogleSheetReaderView view(new GoogleSheetReaderScreen(r.context(), QStringLiteral("book")));
    view.resize(600, 800);
    view.show();
    NativeGoogleWorkbook book;
    book.spreadsheetId = QStringLiteral("book");
    book.properties.title = QStringLiteral("Budget");
    NativeGoogleSheetTab sales;
    sales.sheetId = 4;
    sales.title = QStringLiteral("O'Brien");
    sales.gridProperties = NativeGoogleSheetTab::Grid{1000, 26};
    book.sheets.push_back({sales});
    r.client.workbooks[0].answer(book);
    flush();
    // The values request depends on the workbook, whose answer names the tab to read, so it can be
    // sent no earlier than this.
    ASSERT_TRUE(waitUntil([&] { return r.client.values_.size() == 1; }));
    EXPECT_EQ(r.client.values_[0].get<2>(), QStringLiteral("A1:H50"));

    QTest::keyClicks(view.range(), QStringLiteral("b2:d10"));
    // Selecting everything first makes the typed text replace what the field holds, so the range
    // applied is exactly b2:d10.
    view.range()->selectAll();
    QTest::keyClicks(view.range(), QStringLiteral("b2:d10"));
    view.view()->click();
    ASSERT_TRUE(waitUntil([&] { return r.client.values_.size() == 2; }));
    // The tab's title is passed on as it is, with a single apostrophe. The quoted form with the
    // apostrophe doubled appears in the range that comes back.
    EXPECT_EQ(r.client.values_[1].get<1>(), QStringLiteral("O'Brien"));
    // The range was typed in lower case and is sent in upper case.
    EXPECT_EQ(r.client.values_[1].get<2>(), QStringLiteral("B2:D10"));
    NativeGoogleSheetValues values;
    values.range = QStringLiteral("'O''Brien'!B2:D10");
    // The second row has one cell fewer than the first and both are narrower than the range, so
    // the grid cannot take its width from the rows.
    values.values = std::vector<std::vector<NativeGoogleSheetValues::Cell>>{
        {NativeGoogleSheetValues::Cell::string(QStringLiteral("<b>x</b>")), NativeGoogleSheetValues::Cell::number(3)},
        {NativeGoogleSheetValues::Cell::boolean(true)}};
    r.client.values_[1].answer(values);
    flush();
    ASSERT_TRUE(view.grid());
    ASSERT_TRUE(waitUntil([&] { return view.grid()->table()->isVisible(); }));
    const auto* table = view.grid()->tableModel();
    // Three columns come from the range B to D, although no row returned more than two cells.
    EXPECT_EQ(table->columnCount(), 3);
    // Headers follow the sheet and not the grid: the range starts at B2, so column 0 is B and row
    // 1 is sheet row 3.
    EXPECT_EQ(table->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("B"));
    EXPECT_EQ(table->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("3"));
    EXPECT_EQ(table->index(0, 0).data().toString(), QStringLiteral("<b>x</b>"));
    // A number cell holding 3 is shown as 3.0, and a boolean as upper-case TRUE.
    EXPECT_EQ(table->index(0, 1).data().toString(), QStringLiteral("3.0"));
    EXPECT_EQ(table->index(1, 0).data().toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(view.grid()->title()->text(), QStringLiteral("'O''Brien'!B2:D10"));
    // The count is of the two rows that came back, not of the nine that B2:D10 spans.
    EXPECT_EQ(view.grid()->count()->text(), QStringLiteral("2 rows returned · Formatted values"));

    // The range lies inside the tab's 1000 rows but asks for 300 of them at once, so it is refused
    // on its size. setText() does not send textEdited, hence the emit.
    view.range()->setText(QStringLiteral("A1:A300"));
    emit view.range()->textEdited(view.range()->text());
    view.view()->click();
    EXPECT_TRUE(view.validation()->isVisible());
    // The count is unchanged: a refused range sends no request, and the grid on screen stays with
    // the range applied before.
    EXPECT_EQ(r.client.values_.size(), 2u);
    view.ask()->click();
    ASSERT_EQ(r.asked.size(), 1u);
    EXPECT_EQ(r.asked[0].source->range, QStringLiteral("'O''Brien'!B2:D10")) << "the applied range, not the typed one";
}

// A grid or a slide's picture that finds Google access gone closes the whole file: the reader shows
// why and offers the way back, and the part goes with the file.
TEST(GoogleFilesReaders, APartThatLosesAccessClosesItsReadersFile)
{
    // Both readers are brought to the point where the part has its own request waiting, the grid's
    // values and the slide's picture. Failing that request, and not the file's, is what the test
    // is about.
    Reader sheetReader;
    GoogleSheetReaderView sheet(new GoogleSheetReaderScreen(sheetReader.context(), QStringLiteral("book")));
    sheet.resize(600, 800);
    sheet.show();
    NativeGoogleWorkbook book;
    book.spreadsheetId = QStringLiteral("book");
    NativeGoogleSheetTab tab;
    tab.sheetId = 1;
    tab.title = QStringLiteral("Sales");
    tab.gridProperties = NativeGoogleSheetTab::Grid{100, 10};
    book.sheets.push_back({tab});
    sheetReader.client.workbooks[0].answer(book);
    flush();
    ASSERT_TRUE(waitUntil([&] { return sheetReader.client.values_.size() == 1; }));

    Reader slidesReader;
    GoogleSlidesReaderView slides(new GoogleSlidesReaderScreen(slidesReader.context(), QStringLiteral("deck")));
    slides.resize(600, 800);
    slides.show();
    NativeGooglePresentation deck;
    deck.presentationId = QStringLiteral("deck");
    deck.slides.emplace();
    deck.slides->emplace_back().objectId = QStringLiteral("slide_1");
    slidesReader.client.presentations[0].answer(deck);
    flush();
    ASSERT_TRUE(waitUntil([&] { return slidesReader.client.thumbnails.size() == 1; }));

    // Pairs the failing request with what to look at afterwards. The callables capture the two
    // readers and views by reference, so the cases must not outlive them. The failure widget is
    // fetched before anything has failed and has to be the same one that is shown later.
    struct Case {
        const char* name;
        std::function<void(int status)> fail;
        NativeGoogleFilesFailure* failure;
        std::function<bool()> fileShown;
        std::function<bool()> partShown;
        QString message;
    };
    const std::vector<Case> cases{
        {"sheet", [&](int status) { sheetReader.client.values_.back().fail(APIError::httpError(status, QString())); },
         sheet.failure(), [&] { return sheet.model().workbook().has_value(); }, [&] { return bool(sheet.grid()); },
         QStringLiteral("Google access changed. Restore access to view this workbook.")},
        {"slides",
         [&](int status) { slidesReader.client.thumbnails.back().fail(APIError::httpError(status, QString())); },
         slides.failure(), [&] { return slides.model().presentation().has_value(); },
         [&] { return bool(slides.thumbnail()); },
         QStringLiteral("Google access changed. Restore access to view this presentation.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 401 on a part closes the file. This is stricter than a 401 on a document refresh,
        // which leaves the document on screen.
        c.fail(401);
        flush();
        EXPECT_FALSE(c.fileShown());
        EXPECT_TRUE(c.failure->isVisible());
        EXPECT_EQ(c.failure->notice()->messageView()->text(), c.message);
        // The file and the message are checked straight after flush(), while the part may
        // disappear a little later, so its removal is awaited.
        ASSERT_TRUE(waitUntil([&] { return !c.partShown(); }));
    }
}

TEST(GoogleFilesReaders, EveryReadersAskButtonFollowsTheAssistantsName)
{
    // The settings go to a file in a temporary directory, so the test neither reads nor changes
    // those of the person running it.
    QTemporaryDir dir;
    QSettings defaults(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    InMemoryKeychain keychain;
    AppStateServices services;
    // The services hold plain pointers. Keychain and settings are declared before the AppState so
    // that they are destroyed after it.
    services.keychain = &keychain;
    services.defaults = &defaults;
    AppState state(services);
    Reader r;
    GoogleFilesContext context = r.context();
    context.appState = &state;
    for (const auto kind : {NativeGoogleFileKind::drive, NativeGoogleFileKind::docs, NativeGoogleFileKind::sheets,
                            NativeGoogleFileKind::slides}) {
        SCOPED_TRACE(int(kind));
        std::unique_ptr<QWidget> reader(makeGoogleFileReader(context, kind, QStringLiteral("file_1")));
        const auto asks = reader->findChildren<AskQuibbButton*>();
        // Each kind of reader must hold exactly one such button. The ASSERT also guards the index
        // 0 used below.
        ASSERT_EQ(asks.size(), 1);
        EXPECT_EQ(asks[0]->text(), QStringLiteral("Ask Quibb"));
        AssistantPreferences renamed = state.assistantPreferences();
        // The name includes the kind, so it differs in every round. The label is read directly
        // after the change without flush(), so the button has to follow it at once.
        renamed.name = QStringLiteral("Juniper %1").arg(int(kind));
        state.setAssistantPreferences(renamed);
        EXPECT_EQ(asks[0]->text(), QStringLiteral("Ask Juniper %1").arg(int(kind)));
        // The state is shared by all four rounds, and the next reader is first expected to say
        // "Ask Quibb", so the name has to be put back.
        renamed.name = QStringLiteral("Quibb");
        state.setAssistantPreferences(renamed);
    }
}

// Gives the tests below a running local server, reached through baseUrl and server. The tests
// above use TEST and need none.
class GoogleFilesStandIn : public StandInFixture { };

TEST_F(GoogleFilesStandIn, TheChosenSlidesPictureIsFetchedWithoutTheSession)
{
    Reader r;
    GoogleSlidesReaderView view(new GoogleSlidesReaderScreen(r.context(), QStringLiteral("deck")));
    view.resize(600, 900);
    view.show();
    NativeGooglePresentation deck;
    deck.presentationId = QStringLiteral("deck");
    deck.title = QString();
    deck.slides.emplace();
    // Builds twelve slides with one shape each, going down through shape, text and text elements
    // to a single run. Slide 2 gets whitespace alone, for the case where a slide has text that
    // shows nothing.
    for (int i = 1; i <= 12; ++i) {
        NativeGooglePresentation::Slide slide;
        slide.objectId = QStringLiteral("slide_%1").arg(i);
        slide.pageElements = std::vector<NativeGooglePresentation::Element>(1);
        slide.pageElements->front().shape = NativeGooglePresentation::Element::Shape{};
        slide.pageElements->front().shape->text = NativeGooglePresentation::Element::Text{};
        slide.pageElements->front().shape->text->textElements =
            std::vector<NativeGooglePresentation::Element::Text::Run>(1);
        slide.pageElements->front().shape->text->textElements->front().textRun =
            NativeGooglePresentation::Element::Text::Run::TextRun{i == 2 ? QStringLiteral("  \n ")
                                                                         : QStringLiteral("Talk %1\n").arg(i)};
        deck.slides->push_back(slide);
    }
    r.client.presentations[0].answer(deck);
    flush();
    // The picker counts from 0 and the slides from 1, so index 2 is slide 3 of 12.
    EXPECT_EQ(view.slidePicker()->itemText(2), QStringLiteral("Slide 3 of 12"));
    view.slidePicker()->setCurrentIndex(2);
    emit view.slidePicker()->activated(2);
    // The run was "Talk 3" with a line break after it; the break is trimmed from what is shown.
    EXPECT_EQ(view.slideText()->text(), QStringLiteral("Talk 3"));
    ASSERT_TRUE(view.thumbnail());
    // An earlier request may have been made for the slide shown first, so the test waits until the
    // latest one names slide_3. Answering before that could give the wrong slide its picture.
    ASSERT_TRUE(
        waitUntil([&] { return !r.client.thumbnails.empty() && r.client.thumbnails.back().get<1>() == u"slide_3"; }));
    // Drops a trailing slash from the server's address, if it has one, before a path is joined to
    // it.
    const QString base = baseUrl.toString().chopped(baseUrl.toString().endsWith(u'/') ? 1 : 0);
    // The fake answers with an address on the local server, so the download of the picture is a
    // real HTTP request that the server records.
    r.client.thumbnails.back().answer(
        {base + standin::GoogleFilesModule::picturePath() + QStringLiteral("slide_3.png")});
    flush();
    ASSERT_TRUE(waitUntil([&] { return view.thumbnail()->showsImage(); }));
    const auto requests = server->requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.last().target.endsWith("slide_3.png"));
    // The address of a picture comes from the answer, so its download must not carry the session.
    // The reader was given the token "tok", and neither an Authorization header nor a cookie may
    // reach the server.
    EXPECT_TRUE(requests.last().header("Authorization").isEmpty());
    EXPECT_TRUE(requests.last().header("Cookie").isEmpty());

    view.ask()->click();
    ASSERT_EQ(r.asked.size(), 1u);
    // The scope names the chosen slide without the "of 12" that the picker adds.
    EXPECT_EQ(r.asked[0].scopeDetail, QStringLiteral("Slide 3"));

    // A picture that claims a size no one should decode is refused: the preview is unavailable.
    view.slidePicker()->setCurrentIndex(1);
    emit view.slidePicker()->activated(1);
    // The second slide's text is whitespace, which is treated like no text at all.
    EXPECT_EQ(view.slideText()->text(), QStringLiteral("No text returned for this slide."));
    ASSERT_TRUE(waitUntil([&] { return r.client.thumbnails.back().get<1>() == u"slide_2"; }));
    r.client.thumbnails.back().answer({base + standin::GoogleFilesModule::picturePath() + QStringLiteral("bomb.png")});
    flush();
    // The refusal has to end in the unavailable state and not in endless loading, so the test
    // waits for that label before it checks that no image is shown.
    ASSERT_TRUE(waitUntil([&] { return view.thumbnail()->unavailable()->isVisible(); }));
    EXPECT_FALSE(view.thumbnail()->showsImage());
}

TEST_F(GoogleFilesStandIn, DriveAgainstTheStandInListsPagesAndEntersFolders)
{
    APIClient api(baseUrl);
    GoogleFilesAPI files(api);
    const QString token = server->accounts().signIn(QStringLiteral("+15550188"));
    // The account is connected with the drive capability before the screen is built, so the first
    // listing already finds the connection.
    server->module<standin::ConnectionsModule>().setConnection(
        *server->accounts().userForToken(token), QStringLiteral("google"),
        QJsonObject{{"status", "connected"}, {"capabilities", QJsonArray{"drive"}}});
    ManualClock clock;
    clock.setAutoAdvance(true);
    std::unique_ptr<QWidget> root(
        makeGoogleFilesScreen({&files, &clock, token, {}, {}}, NativeGoogleFileKind::drive, 0));
    // The cast is unchecked and relies on makeGoogleFilesScreen() returning a page stack. The page
    // on top is looked up with qobject_cast, which gives null for another type and is asserted.
    auto* navigation = static_cast<MiniAppPageStack*>(root.get());
    root->resize(480, 700);
    root->show();
    auto* library = qobject_cast<GoogleFileLibraryView*>(navigation->top());
    ASSERT_TRUE(library);
    // The first page fits no screen: rows come in pages as the list is scrolled.
    ASSERT_TRUE(waitUntil([&] { return library->listModel()->rowCount() >= 52; }));
    // Rows include headings, such as Folders at index 0, so a page of 50 files takes more than 50
    // rows. That is why the test waits for 52 rows and, after the second page, for 102.
    EXPECT_EQ(library->listModel()->index(0).data().toString(), QStringLiteral("Folders"));
    EXPECT_TRUE(library->listModel()->index(1).data().toString().startsWith(QStringLiteral("Projects 1")));
    // Scrolling is what asks for the next page; the test makes no direct call for it.
    library->list()->scrollToBottom();
    ASSERT_TRUE(waitUntil([&] { return library->listModel()->rowCount() >= 102; }));

    // Index 1 is the first folder, since index 0 is the heading. Opening it pushes a second
    // library view, so the top of the stack has to be read again.
    library->open(1);
    auto* folder = qobject_cast<GoogleFileLibraryView*>(navigation->top());
    ASSERT_TRUE(folder);
    ASSERT_TRUE(waitUntil([&] { return folder->listModel()->rowCount() > 2; }));
    EXPECT_EQ(folder->title()->text(), QStringLiteral("Projects 1"));
    // The folder's name counts from 1 and its id from 0, so "Projects 1" is requested as folder-0.
    EXPECT_TRUE(server->requests().last().target.contains("folder=folder-0&kind=all"));
}

TEST_F(GoogleFilesStandIn, RepeatedAndEndlessTokensFromTheStandInNeverLoopOnTheirOwn)
{
    APIClient api(baseUrl);
    GoogleFilesAPI files(api);
    const QString token = server->accounts().signIn(QStringLiteral("+15550189"));
    server->module<standin::ConnectionsModule>().setConnection(
        *server->accounts().userForToken(token), QStringLiteral("google"),
        QJsonObject{{"status", "connected"}, {"capabilities", QJsonArray{"drive"}}});
    auto& module = server->module<standin::GoogleFilesModule>();
    // Makes the server hand out a token again that was already used. The first page of 50 rows and
    // one loadMore() still work, but following the token after that would fetch the same page over
    // and over, so the store has to drop it.
    module.repeatedToken = QStringLiteral("p50");
    ManualClock clock;
    clock.setAutoAdvance(true);
    GoogleFileLibraryStore library(files, clock, NativeGoogleFileKind::drive, token);
    library.appear();
    // Both conditions are needed: the row count shows that the page arrived, and loading() being
    // false shows that the store is ready for loadMore().
    ASSERT_TRUE(waitUntil([&] { return !library.loading() && library.rows().size() == 50; }));
    library.loadMore();
    ASSERT_TRUE(waitUntil([&] { return !library.loading() && library.rows().size() > 50; }));
    EXPECT_FALSE(library.moreToken()) << "the token came again: paging ends";

    // Tokens that never end are followed only as the user asks, one page each time.
    module.repeatedToken.reset();
    // The repeated token was cleared first, so this part tests endless paging by itself. Here each
    // page brings another token, and the store has to keep it without using it.
    module.endlessPages = true;
    library.refreshFiles();
    ASSERT_TRUE(waitUntil([&] { return !library.loading() && library.moreToken(); }));
    // Requests are counted once loading has finished with a token still in hand. If the store
    // followed tokens by itself, the flush() would let another request out and the count would
    // grow.
    const qsizetype sent = server->requests().size();
    flush();
    EXPECT_EQ(server->requests().size(), sent) << "nothing is fetched unasked";
}

} // namespace
} // namespace tessary::test
