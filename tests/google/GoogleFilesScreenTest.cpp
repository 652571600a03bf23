/*
 * Drives the Google files screen through its widgets, with a fake client and a hand-moved clock in
 * place of the network and real time. A load has steps the tests must feed in order: the typing
 * pause ends, a connection check is answered, and only then does a listing request appear to be
 * answered. The screen helper owns the client, the clock, the page stack and the records of
 * hand-offs, and looks up the view on the top page. The fake keeps requests in the order they were
 * made, so an index such as listings[1] counts from the start of the test. Widgets catch up
 * through the event loop, which is why answers are followed by flush() and often by a wait.
 */
#include "Tessary/features/google/GoogleFileScreens.h"
#include "Tessary/features/google/ui/files/GoogleFileLibraryView.h"
#include "Tessary/features/google/ui/files/GoogleFileReaders.h"
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "Tessary/features/google/ui/files/GoogleOpenLinkView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/TextPreviewView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/google/FakeGoogleFilesClient.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tessary::test {
namespace {

using Kind = NativeGoogleFileKind;
using namespace std::chrono_literals;

// The default for grant(). Leaving "drive" out, as the Docs test does, stops the library from
// sending a listing at all.
const std::vector<QString> everything{QStringLiteral("drive"), QStringLiteral("docs"), QStringLiteral("sheets"),
                                      QStringLiteral("slides")};

// The MIME type alone sets a folder apart from the other files here: the library groups such a row
// under "Folders" and opens it as a nested page.
NativeGoogleFile folder(QString id, QString name)
{
    return googleFile(std::move(id), QStringLiteral("application/vnd.google-apps.folder"), std::move(name));
}

// Members are destroyed in reverse order, so the widgets in root go first, while the client and
// clock they were given still exist. Keep root declared after both. The callbacks handed to the
// screen capture this, so a Screen has to stay where it was built.
struct Screen {
    FakeGoogleFilesClient client;
    ManualClock clock;
    int manages = 0;
    std::vector<QuibbHandoff> asked;
    std::unique_ptr<QWidget> root;
    // Points at the same object as root and does not own it.
    MiniAppPageStack* navigation = nullptr;

    explicit Screen(Kind kind)
    {
        // The two callbacks only record: a hand-off is appended to asked and a request to manage
        // the connection adds one to manages, so tests can check both without a surrounding app.
        GoogleFilesContext context{&client, &clock, QStringLiteral("tok"),
                                   [this](const QuibbHandoff& h) { asked.push_back(h); }, [this] { ++manages; }};
        root.reset(makeGoogleFilesScreen(std::move(context), kind, 0));
        // The factory returns a plain QWidget and this cast is not checked at run time, so the
        // helper depends on the page stack being the outermost widget.
        navigation = static_cast<MiniAppPageStack*>(root.get());
        root->resize(480, 700);
        // isVisible() is true only when the ancestors are shown too, so without this the
        // visibility checks in the tests would fail whatever the view decided.
        root->show();
    }
    // Follows the top page, so the result changes after a push or pop. With a folder open it is
    // the nested library; a test that needs the first one afterwards must have kept its pointer.
    GoogleFileLibraryView* library() const
    {
        QWidget* top = navigation->top();
        auto* view = qobject_cast<GoogleFileLibraryView*>(top);
        return view ? view : top->findChild<GoogleFileLibraryView*>();
    }
    // Matches the top page itself or a descendant of it, and gives null when neither is a T. The
    // link test uses that null to see that the sheet has gone.
    template <typename T>
    T* topAs() const
    {
        QWidget* top = navigation->top();
        auto* view = qobject_cast<T*>(top);
        return view ? view : top->findChild<T*>();
    }
    // Moves the clock by exactly the pause the store waits before a delayed load. Loads that start
    // at once, such as a retry or a next page, do not need it.
    void settle() { clock.advance(GoogleFileLibraryStore::debounce); }
    // Answers the newest connection check as connected, with the given words as the granted
    // services. The listing request follows from that answer, so listings must be read after this
    // call and not before.
    void grant(std::vector<QString> words = everything)
    {
        // A failed ASSERT returns from grant() only; the test body goes on with its next line.
        ASSERT_FALSE(client.checks.empty());
        client.checks.back().answer(googleConnection(QStringLiteral("connected"), std::move(words)));
        flush();
    }
    // Section headings are rows of the model too, so they appear in the result and count in the
    // row numbers given to open().
    QStringList listed() const
    {
        QStringList out;
        // Rows are read from the model and not from the view, so those scrolled out of sight are
        // included.
        const auto* model = library()->listModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r).data().toString().section(u'\n', 0, 0);
        return out;
    }
};

TEST(GoogleFilesScreen, DriveListsFoldersAndFilesFiltersSearchesAndPages)
{
    Screen s(Kind::drive);
    GoogleFileLibraryView* library = s.library();
    EXPECT_EQ(library->title()->text(), QStringLiteral("Google Drive"));
    // The placeholder is up before the pause has ended and before any answer has come.
    EXPECT_TRUE(library->skeleton()->isVisible());
    s.settle();
    s.grant();
    ASSERT_EQ(s.client.listings.size(), 1u);
    NativeGoogleFilePage page;
    // Folders and files are mixed on purpose, to show that the library regroups them: f1, a, f2, b
    // becomes f1, f2 under "Folders" and a, b under "Files". The name with tags must come through
    // as typed text.
    page.files = std::vector<NativeGoogleFile>{folder("f1", "Projects"), googleFile("a", "text/plain", "<b>Plans</b>"),
                                               folder("f2", "Travel"), googleFile("b")};
    page.files->at(1).modifiedTime = QStringLiteral("2025-03-04T12:00:00Z");
    page.nextPageToken = QStringLiteral("p1");
    s.client.listings[0].answer(page);
    flush();
    ASSERT_TRUE(waitUntil([&] { return library->list()->isVisible(); }));
    EXPECT_EQ(s.listed(), (QStringList{"Folders", "Projects", "Travel", "Files", "<b>Plans</b>", "Name of b"}));
    EXPECT_EQ(library->email()->text(), QStringLiteral("me@example.com"));
    EXPECT_FALSE(library->skeleton()->isVisible());
    EXPECT_FALSE(library->openLinkButton()->isVisible()) << "Drive has no open by link";

    // The end of the short list is on screen: the next page is asked for once, and its rows join.
    ASSERT_TRUE(waitUntil([&] { return s.client.checks.size() == 2; }));
    // No settle() is needed: a next page skips the typing pause but still passes through a
    // connection check of its own, here the second.
    s.grant();
    ASSERT_EQ(s.client.listings.size(), 2u);
    EXPECT_EQ(s.client.listings[1].get<2>(), QStringLiteral("p1"));
    // "b" was on the first page and must not be listed twice. The new folder joins the folder
    // section and not the end of the list, so there are two headings, three folders and three
    // files: the eight rows awaited below.
    s.client.listings[1].answer({std::vector<NativeGoogleFile>{googleFile("b"), folder("f3", "Zoo"), googleFile("c")},
                                 std::nullopt, std::nullopt, std::nullopt});
    flush();
    ASSERT_TRUE(waitUntil([&] { return s.listed().size() == 8; }));
    EXPECT_EQ(s.listed(),
              (QStringList{"Folders", "Projects", "Travel", "Zoo", "Files", "<b>Plans</b>", "Name of b", "Name of c"}));
    EXPECT_FALSE(library->loadingMore()->isVisible());

    // A type chip and then typing: one listing after the pause, for the final text.
    library->filters()->button(3)->click();
    // The old rows must be out of view at once, before any request. Either sign is accepted.
    EXPECT_TRUE(library->skeleton()->isVisible() || !library->list()->isVisible());
    QTest::keyClicks(library->search(), QStringLiteral("trip"));
    s.settle();
    // Two checks came from the first two pages, so five quick changes have added just one.
    ASSERT_EQ(s.client.checks.size(), 3u);
    s.grant();
    ASSERT_EQ(s.client.listings.size(), 3u);
    EXPECT_EQ(s.client.listings[2].get<1>(), QStringLiteral("trip"));
    EXPECT_EQ(s.client.listings[2].get<4>(), QStringLiteral("images"));
    s.client.listings[2].answer(filePage({}));
    flush();
    ASSERT_TRUE(waitUntil([&] { return library->empty()->isVisible(); }));
    EXPECT_EQ(library->empty()->titleView()->text(), QStringLiteral("No matching files"));
    // A search replaces the two sections with a single heading, which stays in the model even when
    // nothing matched.
    EXPECT_EQ(s.listed(), QStringList{"Search results"});
}

TEST(GoogleFilesScreen, ANewListingOpensAtItsTopAndAsksForNoPageUntilItsEndIsReached)
{
    Screen s(Kind::drive);
    s.settle();
    s.grant();
    std::vector<NativeGoogleFile> files;
    // Enough rows to overflow the 700 pixel high window; without a scroll range neither the end of
    // the list nor the return to the top could be tested.
    for (int i = 0; i < 40; ++i)
        files.push_back(googleFile(QStringLiteral("f%1").arg(i)));
    NativeGoogleFilePage page;
    page.files = files;
    s.client.listings[0].answer(page);
    flush();
    GoogleFileLibraryView* library = s.library();
    QScrollBar* bar = library->list()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return library->list()->isVisible() && bar->maximum() > 0; }));
    // Leaves the list at its end. If the next listing kept this position, its end would be in view
    // and a further page would be requested at once. This first page has no token, so reaching its
    // end asks for nothing.
    bar->setValue(bar->maximum());

    // Another type, with more pages behind it: the list shows its first rows and waits.
    library->filters()->button(2)->click();
    s.settle();
    s.grant();
    ASSERT_EQ(s.client.listings.size(), 2u);
    page.nextPageToken = QStringLiteral("p2");
    s.client.listings[1].answer(page);
    flush();
    ASSERT_TRUE(waitUntil([&] { return library->list()->isVisible() && bar->maximum() > 0; }));
    // One more turn of the event loop gives an unwanted next-page request the chance to show up
    // before the count is checked.
    flush();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(s.client.checks.size(), 2u) << "no next page before the end of the list is in view";
    EXPECT_FALSE(library->list()->horizontalScrollBar()->isVisible()) << "rows take the list's width";
}

TEST(GoogleFilesScreen, AFolderOpensFilteredAndGoingBackKeepsTheListingWithoutARequest)
{
    Screen s(Kind::drive);
    // The filter is set before the first load, so that load already carries it and the folder
    // opened later can be seen to inherit it.
    s.library()->filters()->button(3)->click();
    s.settle();
    s.grant();
    NativeGoogleFilePage page;
    page.files = std::vector<NativeGoogleFile>{folder("f1", "Holiday")};
    s.client.listings.back().answer(page);
    flush();
    ASSERT_TRUE(waitUntil([&] { return s.library()->listModel()->rowCount() == 3; }));
    EXPECT_EQ(s.listed(), (QStringList{"Folders", "Holiday", "Files"})) << "the files section stays, empty";
    EXPECT_FALSE(s.library()->empty()->isVisible());

    // Row 0 is the "Folders" heading, so row 1 is the folder.
    s.library()->open(1);
    ASSERT_EQ(s.navigation->depth(), 2);
    GoogleFileLibraryView* nested = s.library();
    EXPECT_EQ(nested->title()->text(), QStringLiteral("Holiday"));
    EXPECT_EQ(s.navigation->title(), QStringLiteral("Holiday")) << "the stack's bar names the folder";
    // The type filter is carried into the folder, as the request below shows, but the search text
    // is not.
    EXPECT_TRUE(nested->search()->text().isEmpty());
    s.settle();
    s.grant();
    ASSERT_EQ(s.client.listings.size(), 2u);
    EXPECT_EQ(s.client.listings[1].get<3>(), QStringLiteral("f1"));
    EXPECT_EQ(s.client.listings[1].get<4>(), QStringLiteral("images"));
    s.client.listings[1].answer(filePage({"inside"}));
    flush();
    // "Holiday" is the heading inside the folder here, not the folder's own row as on the page
    // beneath.
    ASSERT_TRUE(waitUntil([&] { return s.listed().contains(QStringLiteral("Holiday")); })) << "headed by the folder";

    s.navigation->pop();
    ASSERT_EQ(s.navigation->depth(), 1);
    // If going back had scheduled a load, ending the pause and running the event loop would make
    // its check appear, so an unchanged count means that none was planned.
    s.settle();
    QTest::qWait(0);
    EXPECT_EQ(s.client.checks.size(), 2u) << "a clean listing is not fetched again";
    EXPECT_EQ(s.listed(), (QStringList{"Folders", "Holiday", "Files"}));
}

TEST(GoogleFilesScreen, DocsWithoutDriveOffersOnlyTheLinkWhichOpensTheReader)
{
    Screen s(Kind::docs);
    s.settle();
    s.grant({QStringLiteral("docs")});
    GoogleFileLibraryView* library = s.library();
    ASSERT_TRUE(waitUntil([&] { return library->missingDrive()->isVisible(); }));
    EXPECT_EQ(library->missingDrive()->text(),
              QStringLiteral("Browsing files needs Google Drive access. You can still open a link."));
    // Without Drive access the flow ends after the check, and the message takes the place of the
    // empty state.
    EXPECT_TRUE(s.client.listings.empty());
    EXPECT_FALSE(library->empty()->isVisible());
    ASSERT_TRUE(library->openLinkButton()->isVisible());

    library->openLinkButton()->click();
    auto* sheet = s.topAs<GoogleOpenLinkView>();
    ASSERT_TRUE(sheet);
    // A well-formed link to another kind of file is refused: the Docs screen takes document links
    // only.
    sheet->field()->setText(QStringLiteral("https://docs.google.com/spreadsheets/d/abc/edit"));
    sheet->openButton()->click();
    EXPECT_TRUE(sheet->error()->isVisible());
    EXPECT_EQ(sheet->error()->text(), QStringLiteral("Enter a valid Google Docs link or file ID."));
    // The ID is the part after /d/ and before the next slash, so this gives doc_1-x and drops the
    // query and the fragment.
    sheet->field()->setText(QStringLiteral("https://docs.google.com/document/d/doc_1-x/edit?tab=t.0#heading"));
    EXPECT_TRUE(sheet->error()->isVisible()) << "editing does not clear the message";
    sheet->openButton()->click();
    // The sheet leaves and the reader comes in its place, so the depth stays at 2 and one step
    // back reaches the library.
    ASSERT_TRUE(waitUntil([&] { return !s.topAs<GoogleOpenLinkView>(); }));
    EXPECT_EQ(library->model().selection(), QStringLiteral("doc_1-x"));
    EXPECT_FALSE(library->model().openLink());
    EXPECT_EQ(s.navigation->depth(), 2) << "the reader replaced the sheet";
    // Escape on the reader goes back one page, to the library, and leaves the file.
    QTest::keyClick(s.navigation->top(), Qt::Key_Escape);
    EXPECT_EQ(s.navigation->depth(), 1);
    EXPECT_FALSE(library->model().selection());

    // Access lost while a reader is open closes it with the selection.
    library->model().openByLink(QStringLiteral("doc_2"));
    ASSERT_TRUE(waitUntil([&] { return s.navigation->depth() == 2; }));
    // The first load succeeds with the reader open; the second has its check refused with 403.
    // Only the refusal may close the reader.
    library->model().load(QString());
    s.grant({QStringLiteral("docs")});
    library->model().load(QString());
    s.client.checks.back().fail(APIError::httpError(403, QString()));
    flush();
    EXPECT_FALSE(library->model().selection());
    EXPECT_EQ(s.navigation->depth(), 1);
}

TEST(GoogleFilesScreen, FailuresShowTheBlockAndAccessLossTheReconnectBlock)
{
    Screen s(Kind::sheets);
    s.settle();
    s.grant();
    GoogleFileLibraryView* library = s.library();
    // A 500 counts as a passing failure and offers a retry, while the 403 further down is taken as
    // lost access and swaps the block for the reconnect one.
    s.client.listings.back().failStatus(500);
    flush();
    ASSERT_TRUE(waitUntil([&] { return library->failure()->isVisible(); }));
    EXPECT_EQ(library->failure()->notice()->messageView()->text(), QStringLiteral("Couldn’t load files. Try again."));
    library->failure()->manageAction()->click();
    EXPECT_EQ(s.manages, 1);
    // Retry starts a check at once, which is why grant() follows with no settle().
    library->failure()->retryAction()->click();
    s.grant();
    s.client.listings.back().fail(APIError::httpError(403, QStringLiteral("{\"detail\":\"scope\"}")));
    flush();
    ASSERT_TRUE(waitUntil([&] { return library->connectBlock()->isVisible(); }));
    EXPECT_EQ(library->connectBlock()->titleView()->text(), QStringLiteral("Reconnect Google Sheets"));
    EXPECT_FALSE(library->failure()->isVisible());

    // The Refresh key loads again at once, with no pause.
    const auto checks = s.client.checks.size();
    QTest::keyClick(library, Qt::Key_F5);
    EXPECT_EQ(s.client.checks.size(), checks + 1);
}

TEST(GoogleFilesScreen, TheDriveReaderShowsDetailsAndTheCutPreview)
{
    Screen s(Kind::drive);
    s.settle();
    s.grant();
    NativeGoogleFile text = googleFile("t1", "text/plain", "notes.txt");
    // A size written with a leading plus sign still counts as a number: the size fact is shown
    // below.
    text.size = QStringLiteral("+12345");
    text.webViewLink = QStringLiteral("ftp://drive.example/t1");
    NativeGoogleFilePage page;
    page.files = std::vector<NativeGoogleFile>{text};
    s.client.listings.back().answer(page);
    flush();
    // With no folders there is no "Folders" heading: row 0 is "Files" and row 1 the file. The
    // opposite case differs, since an empty "Files" section stays.
    ASSERT_TRUE(waitUntil([&] { return s.library()->listModel()->rowCount() == 2; }));
    s.library()->open(1);
    auto* reader = s.topAs<DriveFileReaderView>();
    ASSERT_TRUE(reader);
    ASSERT_EQ(s.client.details.size(), 1u);
    EXPECT_EQ(s.client.details[0].get<0>(), QStringLiteral("t1"));
    EXPECT_TRUE(reader->skeleton()->isVisible());
    // The preview is requested only once the details have been answered, so previews[0] does not
    // exist before this.
    s.client.details[0].answer(text);
    flush();
    ASSERT_EQ(s.client.previews.size(), 1u);
    EXPECT_TRUE(reader->loadingPreview()->isVisible());
    // 150000 characters arrive and 100000 are shown, with a note that the text was cut.
    s.client.previews[0].answer({QString(150000, u'x'), std::nullopt, 150000, false});
    flush();
    ASSERT_TRUE(waitUntil([&] { return reader->previewText()->isComplete() && !reader->model().loading(); }));
    EXPECT_EQ(reader->previewText()->previewText().size(), 100000);
    EXPECT_TRUE(reader->truncatedNote()->isVisible());
    EXPECT_FALSE(reader->coverage()->isVisible());
    EXPECT_FALSE(reader->openInDrive()->isVisible()) << "an ftp link is not offered";
    EXPECT_TRUE(reader->sizeFact()->isVisible());
    EXPECT_EQ(reader->accessFact()->text(), QStringLiteral("Access: Not provided"));
    reader->ask()->click();
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].question, QStringLiteral("Help me with this file."));

    // A refresh that loses access clears the details and says so.
    reader->refresh();
    // The reader had content before this refresh. Losing access must hide it, and not leave the
    // old details under an error.
    s.client.details[1].fail(APIError::httpError(403, QString()));
    flush();
    ASSERT_TRUE(waitUntil([&] { return reader->failure()->isVisible(); }));
    EXPECT_FALSE(reader->sections()->isVisible());
    EXPECT_EQ(reader->failure()->notice()->messageView()->text(),
              QStringLiteral("Couldn’t open this file. Check access and try again."));
}

} // namespace
} // namespace tessary::test
