#include "Tessary/api/FilesAPI.h"
#include "Tessary/features/files/FilesScreen.h"
#include "Tessary/features/files/FileDetailStore.h"
#include "Tessary/features/files/FileThumbnailStore.h"
#include "Tessary/features/files/FilesStore.h"
#include "Tessary/features/files/ui/NativeFileDetailView.h"
#include "Tessary/features/files/ui/NativeFileThumbnailView.h"
#include "Tessary/features/files/ui/NativeFilesView.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/TextCount.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/AppStateForTests.h"
#include "tests/support/HostileMedia.h"
#include "tests/support/ImageFixtures.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/FilesModule.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace tessary::test {
namespace {

using standin::FilesModule;

class NativeFilesTest : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550196"));
        user = *server->accounts().userForToken(token);
        app = std::make_unique<AppStateForTests>(token);
        files = std::make_unique<FilesAPI>(*client);
        library = &server->module<FilesModule>();
        library->files(user);
        // The token is read through the callback when needed, not copied here, so a later
        // setToken() reaches this store.
        model = std::make_unique<FilesStore>(
            *files, [this] { return app->get()->token(); }, clock);
    }
    void TearDown() override
    {
        // The store goes before the app state its token callback reads, and both before the base
        // closes down.
        model.reset();
        app.reset();
        APIClientFixture::TearDown();
    }
    int listRequests() const
    {
        int n = 0;
        // The question mark keeps requests for one file, such as its content, out of the count.
        for (const auto& r : server->requests())
            n += r.target.startsWith("/api/v1/files?") ? 1 : 0;
        return n;
    }
    // The stand-in's stored copy of a seeded file, by name (the library lists newest first).
    FilesModule::StoredFile& stored(const QString& name) { return library->fileNamed(user, name); }
    // A fresh copy on each call: a test may change it without touching what the server holds,
    // unlike stored(), which gives a reference.
    NativeRetainedFile seeded(const QString& name) { return json::decode<NativeRetainedFile>(stored(name).json); }
    QStringList names() const
    {
        QStringList out;
        for (const auto& f : model->visibleFiles())
            out << f.filename;
        return out;
    }

    QString token;
    QUuid user;
    ManualClock clock;
    std::unique_ptr<AppStateForTests> app;
    std::unique_ptr<FilesAPI> files;
    FilesModule* library = nullptr;
    std::unique_ptr<FilesStore> model;
};

TEST_F(NativeFilesTest, SearchesWaitForAPauseInTypingAndOnlyTheCurrentResultShows)
{
    model->appear();
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading(); }));
    EXPECT_EQ(names().size(), 3);
    EXPECT_EQ(model->header(), QStringLiteral("From your chats"));
    server->clearRequests();

    // Three changes within one pause. The old grid goes at once, and no request leaves until the
    // clock has moved 250 ms; then one goes out with the last text, rep.
    for (const QString& text : {QStringLiteral("r"), QStringLiteral("re"), QStringLiteral("rep")})
        model->setQuery(text);
    EXPECT_TRUE(model->visibleFiles().empty()) << "no grid of another search stays up";
    EXPECT_TRUE(model->loading());
    QCoreApplication::processEvents();
    EXPECT_EQ(listRequests(), 0);
    clock.advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading(); }));
    EXPECT_EQ(listRequests(), 1) << "one request for the whole text";
    EXPECT_EQ(server->requests().last().target, QByteArray("/api/v1/files?query=rep&kind="));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Quarterly report.pdf")});
    EXPECT_EQ(model->header(), QStringLiteral("Files"));

    // The clock is not moved here: clearing the text or choosing a filter loads without the typing
    // pause.
    model->setQuery(QString());
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading(); })) << "an empty search goes at once";
    model->setFilter(QStringLiteral("Images"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading(); }));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Harbour.png")});

    // The Images filter is still set, so this search runs within it.
    model->setQuery(QStringLiteral("nothing like it"));
    clock.advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading(); }));
    ASSERT_TRUE(model->emptyState());
    EXPECT_EQ(model->emptyState()->first, QStringLiteral("Your files will appear here"));
}

TEST_F(NativeFilesTest, PagesJoinWithoutRepeatsAndFailuresKeepWhatIsShown)
{
    // Three files at two a page: the first answer holds 2 and a cursor.
    library->pageSize = 2;
    model->appear();
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading(); }));
    ASSERT_EQ(names().size(), 2);
    ASSERT_TRUE(model->cursor());
    // The next page repeats a file already shown; it is not added twice.
    const QJsonObject again = library->files(user)[0].json;
    server->script(
        "GET", QStringLiteral("/api/v1/files"),
        standin::Scripted{200,
                          QJsonDocument(QJsonObject{{"files", QJsonArray{again, library->files(user)[2].json}},
                                                    {"next_cursor", QJsonValue::Null}})
                              .toJson(QJsonDocument::Compact),
                          {}});
    // The 2 files shown plus a page of 2, one of them a repeat, make 3. The null cursor ends the
    // paging.
    runTask(model->loadMore());
    EXPECT_EQ(names().size(), 3);
    EXPECT_FALSE(model->cursor());

    server->script("GET", QStringLiteral("/api/v1/files"), standin::Scripted{500, "{}", {}});
    // A failed refresh sets the error and the outcome but does not empty the list.
    runTask(model->refresh());
    EXPECT_EQ(model->error(), QString::fromUtf8(FilesStore::failure));
    EXPECT_EQ(names().size(), 3) << "previously loaded files remain available";
    EXPECT_EQ(model->outcome(), MiniAppLoadVisit::Outcome::error);
}

TEST_F(NativeFilesTest, AnotherAccountClearsTheListAndDropsThePageInFlight)
{
    model->appear();
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading(); }));
    model->setQuery(QStringLiteral("notes"));
    standin::Scripted slow;
    slow.delayMs = 200;
    server->script("GET", QStringLiteral("/api/v1/files"), slow);
    // Sends the search, whose answer takes 200 ms, so the account changes while it is on the way.
    clock.advance(std::chrono::milliseconds(250));
    QCoreApplication::processEvents();
    const QString other = server->accounts().signIn(QStringLiteral("+15550197"));
    library->addFile(*server->accounts().userForToken(other),
                     QJsonObject{{"filename", "Theirs.txt"}, {"source", "upload"}}, "theirs", "text/plain");
    // The new token has to be in place before the reset, which loads the list for the account then
    // current.
    app->get()->setToken(other);
    model->resetForAccount();
    EXPECT_TRUE(model->query().isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading() && !model->files().empty(); }));
    // Longer than the 200 ms delay: the first account's answer has had time to come, and must not
    // have been added.
    QTest::qWait(300);
    EXPECT_TRUE(names().contains(QStringLiteral("Theirs.txt")));
    EXPECT_FALSE(names().contains(QStringLiteral("Notes.txt")));
}

TEST_F(NativeFilesTest, PreviewsArePrivateCopiesThatGoWithTheScreen)
{
    NativeRetainedFile report = seeded(QStringLiteral("Quarterly report.pdf"));
    // A file's name may hold a path; the copy must still land inside the store's own folder.
    report.filename = QStringLiteral("../../report.pdf");
    FileDetailStore detail(report, *files, [this] { return app->get()->token(); });
    QString previewed;
    detail.onPreview = [&](const QString& path) { previewed = path; };
    // The task runs up to its first wait as soon as it is called, so the next call finds a
    // download under way. The single content request counted below shows that the second call
    // fetched nothing.
    auto opening = detail.openPreview();
    detail.openPreview(); // a second tap while downloading starts nothing
    runTask(std::move(opening));
    ASSERT_FALSE(previewed.isEmpty());
    EXPECT_EQ(QFileInfo(previewed).fileName(), QStringLiteral("report.pdf")) << "only the name's last component";
    EXPECT_EQ(QFileInfo(previewed).absolutePath(), QDir(detail.directory()).absolutePath());
    EXPECT_EQ(QFileInfo(detail.directory()).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(previewed).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QFile copy(previewed);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), FilesModule::samplePDF());
    int downloads = 0;
    for (const auto& r : server->requests())
        downloads += r.target.endsWith("/content") ? 1 : 0;
    EXPECT_EQ(downloads, 1);

    detail.cleanUp();
    EXPECT_FALSE(QFileInfo::exists(detail.directory()));

    // A folder someone else made readable under the screen's name is never written into.
    FileDetailStore squatted(report, *files, [this] { return app->get()->token(); });
    // The folder's path is known before the store makes it, so the test can put a readable one
    // there first. The store must then refuse, with its open error, no preview and nothing
    // written.
    ASSERT_TRUE(QDir().mkdir(squatted.directory()));
    ASSERT_TRUE(QFile::setPermissions(squatted.directory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                | QFile::ReadOther | QFile::ExeOther));
    previewed.clear();
    squatted.onPreview = [&](const QString& path) { previewed = path; };
    runTask(squatted.openPreview());
    EXPECT_TRUE(previewed.isEmpty());
    EXPECT_EQ(squatted.error(), QString::fromUtf8(FileDetailStore::openFailure));
    EXPECT_TRUE(QDir(squatted.directory()).isEmpty());
    squatted.cleanUp();
}

TEST_F(NativeFilesTest, AFailedDeletionKeepsTheScreenAndSaysSo)
{
    const NativeRetainedFile notes = seeded(QStringLiteral("Notes.txt"));
    FileDetailStore detail(notes, *files, [this] { return app->get()->token(); });
    int changed = 0, dismissed = 0;
    detail.onChanged = [&] { ++changed; };
    detail.onDismiss = [&] { ++dismissed; };

    server->script("DELETE", "/api/v1/files/" + notes.id, standin::Scripted{500, "{}", {}});
    // True deletes and false retries; each failure has its own text, and neither one calls
    // onChanged or onDismiss.
    runTask(detail.mutate(true));
    EXPECT_EQ(detail.error(), QString::fromUtf8(FileDetailStore::deleteFailure));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(dismissed, 0);
    EXPECT_FALSE(detail.mutating());

    server->script("POST", "/api/v1/files/" + notes.id + "/retry", standin::Scripted{500, "{}", {}});
    runTask(detail.mutate(false));
    EXPECT_EQ(detail.error(), QString::fromUtf8(FileDetailStore::retryFailure));

    runTask(detail.mutate(true));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(library->files(user).size(), 2u);

    // A change answered once the account changed, or once the screen was cleaned up, ends the
    // change without a word and neither reloads the list nor closes the screen.
    const NativeRetainedFile other = seeded(QStringLiteral("Quarterly report.pdf"));
    // Shares the counters with the first store, so they must stay at 1.
    FileDetailStore late(other, *files, [this] { return app->get()->token(); });
    late.onChanged = [&] { ++changed; };
    late.onDismiss = [&] { ++dismissed; };
    const std::function<void()> interruptions[] = {
        [&] { app->get()->setToken(server->accounts().signIn(QStringLiteral("+15550197"))); },
        [&] { late.cleanUp(); },
    };
    for (const auto& interrupt : interruptions) {
        // The 150 ms delay keeps the answer out until the interruption has happened. The answer is
        // a failure, yet no error may show.
        server->script("DELETE", "/api/v1/files/" + other.id, standin::Scripted{500, "{}", {}, 150});
        auto changing = late.mutate(true);
        EXPECT_TRUE(late.mutating());
        interrupt();
        runTask(std::move(changing));
        EXPECT_FALSE(late.mutating());
        EXPECT_FALSE(late.error());
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(dismissed, 1);
        // Puts the first account back, so the next round starts from the right one.
        app->get()->setToken(token);
    }

    QuibbHandoff asked;
    detail.onAsk = [&](const QuibbHandoff& h) { asked = h; };
    // Works from the file the store was given: the reference is still handed over after the
    // deletion above.
    detail.ask();
    EXPECT_EQ(asked.title, QStringLiteral("File: Notes.txt"));
    EXPECT_EQ(asked.behavior, QuibbHandoff::Behavior::attachToDraft);
    EXPECT_EQ(asked.file, notes.reference());
}

TEST_F(NativeFilesTest, ThumbnailsDecodeByKindAndFetchNothingForPlainFiles)
{
    const auto thumbnail = [&](const NativeRetainedFile& file) {
        auto model = std::make_unique<FileThumbnailStore>(file, *files, [this] { return app->get()->token(); });
        runTask(model->load());
        return model;
    };
    auto picture = thumbnail(seeded(QStringLiteral("Harbour.png")));
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->size(), QSize(16, 12));
    auto text = thumbnail(seeded(QStringLiteral("Notes.txt")));
    ASSERT_TRUE(text->text());
    EXPECT_TRUE(text->text()->startsWith(QStringLiteral("Packing list")));
    auto pdf = thumbnail(seeded(QStringLiteral("Quarterly report.pdf")));
    ASSERT_TRUE(pdf->image()) << "the first page of a real PDF";
    EXPECT_LE(pdf->image()->width(), 224);

    server->clearRequests();
    NativeRetainedFile plain = seeded(QStringLiteral("Notes.txt"));
    // Without a thumbnail and with a .zip name, the store falls back to a symbol and sends no
    // request at all.
    plain.thumbnail.reset();
    plain.filename = QStringLiteral("archive.zip");
    auto none = thumbnail(plain);
    EXPECT_FALSE(none->image());
    EXPECT_EQ(none->symbol(), QStringLiteral("doc.text"));
    EXPECT_TRUE(server->requests().isEmpty());

    // The length is given because the text holds a zero byte, where a plain literal would end: 3 +
    // 1 + 4 = 8. Text with such a byte is not shown.
    stored(QStringLiteral("Notes.txt")).content = QByteArray("bad\0text", 8);
    auto nul = thumbnail(seeded(QStringLiteral("Notes.txt")));
    EXPECT_FALSE(nul->text());

    // A text file without a thumbnail of its own, 500 letters under 999 accents each: each letter
    // keeps as many as one may carry, and the card lays the text out when it comes.
    stored(QStringLiteral("Notes.txt")).content = HostileMedia::combiningMarks();
    NativeRetainedFile marked = seeded(QStringLiteral("Notes.txt"));
    marked.thumbnail.reset();
    NativeFileThumbnailView card(new FileThumbnailStore(marked, *files, [this] { return app->get()->token(); }));
    card.resize(160, 188);
    runTask(card.model().load());
    ASSERT_TRUE(card.model().text());
    // Each letter counts 1 and keeps maxClusterMarks of its 999 accents; the cut falls within
    // clusters, so 500 of them remain.
    EXPECT_EQ(card.model().text()->size(), 500 * (1 + maxClusterMarks));
    EXPECT_EQ(graphemeCount(*card.model().text()), 500);
    EXPECT_EQ(card.textLayout().text(), *card.model().text());
    EXPECT_GT(card.textLayout().lineCount(), 0);

    const QImage large = ImageFixtures::solid(1000, 400);
    // Fitted to 160 wide with its shape kept: 1000 by 400 times 0.16 gives 160 by 64.
    const auto scaled = FileThumbnailStore::thumbnailImage(ImageFixtures::encode(large, "png"));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(160, 64));
    EXPECT_FALSE(FileThumbnailStore::pdfThumbnail("not a pdf"));
}

// The grid drops its cards for a new width while their pictures are still coming: each card's load is called
// off as the card goes, and the card, half gone, hears nothing of it.
TEST_F(NativeFilesTest, ACardThatGoesWhileItsPictureLoadsHearsNothingOfTheCalledOffLoad)
{
    auto card = std::make_unique<NativeFileThumbnailView>(
        new FileThumbnailStore(seeded(QStringLiteral("Harbour.png")), *files, [this] { return app->get()->token(); }));
    card->resize(160, 188);
    // Starts at once and waits on the network; the task is held here so that its end can be seen
    // after the card is gone.
    QCoro::Task<> load = card->model().load();
    ASSERT_FALSE(load.isReady()) << "the picture is on its way";
    card.reset();
    // Ready without a turn of the event loop: the card's destruction itself ends the load.
    EXPECT_TRUE(load.isReady()) << "called off with the card";
}

TEST_F(NativeFilesTest, TheLibraryScreenShowsTilesAndOpensADetail)
{
    const std::unique_ptr<NativeFilesView> screen(FilesScreen::make(
        *files, app->get(), [](const QuibbHandoff&) {}, clock));
    NativeFilesView& view = *screen;
    view.resize(800, 700);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.tiles().size() == 3; }));
    EXPECT_EQ(view.headerLabel()->text(), QStringLiteral("From your chats"));
    EXPECT_FALSE(view.emptyState());
    // All three files fit on the first page, so there is no more to load.
    EXPECT_FALSE(view.loadMoreAction()->isVisibleTo(&view));
    view.filterChip(QStringLiteral("Images"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return view.tiles().size() == 1; }));

    view.openDetail(seeded(QStringLiteral("Notes.txt")));
    ASSERT_TRUE(view.detail());
    EXPECT_EQ(view.detail()->originLabel()->text(), QStringLiteral("Uploaded by you"));
    view.detail()->deleteButton()->click();
    ASSERT_TRUE(view.detail()->confirmation());
    view.detail()->confirmation()->reject();
    EXPECT_EQ(library->files(user).size(), 3u) << "cancelling sends nothing";

    // No token means signed out; one turn of the event loop is enough to close the page.
    app->get()->setToken(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.detail()) << "a change of account closes the detail";
}

// Under the window's bar a file's page has the bar's one back control, named for the library, the bar names
// the page "File", and the page stands in the reader's column; back shows the library again.
TEST_F(NativeFilesTest, AFilesPageGoesBackWithTheBarsOneBackAndReadsInTheColumn)
{
    NativeFilesView* view = FilesScreen::make(
        *files, app->get(), [](const QuibbHandoff&) {}, clock);
    // Declared before the stack, its child, so that the stack is destroyed first and the host does
    // not delete it again.
    QWidget host;
    NavigationStack stack(view, {}, NavigationStack::Bar::always, &host);
    host.resize(1280, 800);
    stack.resize(1280, 800);
    host.show();
    ASSERT_TRUE(processEventsUntil([&] { return view->tiles().size() == 3; }));
    EXPECT_EQ(stack.title(), QStringLiteral("Files"));
    EXPECT_FALSE(stack.backButton()->isVisibleTo(&host));

    view->openDetail(seeded(QStringLiteral("Notes.txt")));
    ASSERT_TRUE(view->detail());
    // Lets the bar take up the new page before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(stack.title(), QStringLiteral("File"));
    EXPECT_TRUE(stack.backButton()->isVisibleTo(&host));
    EXPECT_EQ(stack.backButton()->text(), QStringLiteral("Files"));
    EXPECT_EQ(stack.backButton()->accessibleDescription(), QStringLiteral("Files"));
    // Searches the whole view, not just the detail, for a visible button named Back.
    for (const QAbstractButton* button : view->findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->isVisibleTo(&host) && button->accessibleName() == QStringLiteral("Back"))
            << "no second back on the page";
    // Measured in the host's coordinates. Half of 1280 is 640; a page 760 wide at 260 ends at
    // 1019, and QRect puts its centre at 639, which the tolerance of 1 lets pass.
    const QRect shown(view->detail()->mapTo(&host, QPoint()), view->detail()->size());
    EXPECT_LE(shown.width(), 760) << "in the reader's width";
    EXPECT_LE(std::abs(shown.center().x() - 640), 1) << "centred";

    stack.goBack();
    EXPECT_FALSE(view->detail());
    EXPECT_EQ(stack.title(), QStringLiteral("Files"));
    EXPECT_FALSE(stack.backButton()->isVisibleTo(&host));
}

} // namespace
} // namespace tessary::test
