/*
 * Tests how files get out of and into the chat page. Going out, openFile() downloads through the
 * real client from a server on this computer, writes a private copy and then shows a preview, a
 * sheet for sharing or saving, or fills the clipboard. Coming in, receiveDrop() or an offer from
 * the companion stages files in a folder that the page owns until the composer has taken them.
 * Both run in the background, so the tests start one, often change the account or session
 * meanwhile, and wait to see whether the result is still accepted. The fixture's fakes hold the
 * session, dictation, call and clipboard state.
 */
#include "tests/app/features/chat/ChatScreenFixture.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "Tessary/api/ConversationAPI.h"
#include "TessaryCore/base/PrivateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <sys/stat.h>

using namespace tessary;
using namespace tessary::test;

using Action = ConversationFileAction;
// An item without a URL: its type, its bytes and a suggested file name are all there is, so its
// content has to be written to a file first.
ConversationDropItem textItem(const QByteArray& text)
{
    return ConversationDropItem{std::nullopt, {QStringLiteral("text/plain")}, text, QStringLiteral("text.txt")};
}

// An item known by its URL alone; type, bytes and name stay empty.
ConversationDropItem fileItem(const QString& path)
{
    return ConversationDropItem{QUrl::fromLocalFile(path), {}, {}, {}};
}

namespace {

// Looks at the entry itself, so a link would not pass for the file it points to. A missing path
// gives 0, which matches none of the modes expected below.
int screenModeOf(const QString& path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 0777);
}

// Makes a real picture in memory. The sides differ by default, so a check for 4 by 3 would also
// notice swapped sides.
QByteArray png(int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A chat page whose files come from the stand-in backend over the real client.
class ChatScreenFiles : public ChatScreenFixture {
protected:
    void SetUp() override
    {
        ChatScreenFixture::SetUp();
        server = std::make_unique<standin::StandInServer>();
        // Port 0 lets the system pick a free one. The server must be listening before baseUrl() is
        // read for the client.
        ASSERT_NE(server->listenLoopback(0), 0);
        client = std::make_unique<APIClient>(server->baseUrl());
        api = std::make_unique<ConversationAPI>(*client);
        const QString token = server->accounts().signIn(QStringLiteral("+15550142"));
        user = *server->accounts().userForToken(token);
        // The page must hold a token this server issued, and user is the account it belongs to;
        // file() stores its files under that account.
        appState->setToken(token);
        network.downloadFile = [this](QUrl url, QString token, QUuid id) {
            // Counted when the request is made and not when it is answered, so a test can check
            // the number right after openFile().
            ++downloads;
            return api->downloadFile(std::move(url), std::move(token), id);
        };
    }
    void TearDown() override
    {
        // Some tests end with a preview still on disk and others have already let the page go. The
        // folder is asked for before the base fixture tears down.
        if (page)
            PrivateFiles::removeFolder(page->previewDirectory());
        ChatScreenFixture::TearDown();
    }

    ConversationFile file(const QString& name, const QByteArray& bytes,
                          const QString& type = QStringLiteral("application/pdf"))
    {
        ConversationFile f;
        f.filename = name;
        // The server stores the file under the last part of the name while the record keeps the
        // whole of it: reports/q3.pdf is stored as q3.pdf. The page therefore still has to deal
        // with the full name.
        f.url = server->module<standin::ConversationModule>().addFile(user, QStringLiteral("artifacts"),
                                                                      QFileInfo(name).fileName(), type, bytes);
        return f;
    }
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Members are destroyed in reverse order, so the API goes before the client it was made from,
    // and the server goes last.
    std::unique_ptr<standin::StandInServer> server;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ConversationAPI> api;
    QUuid user;
    int downloads = 0;
};

TEST_F(ChatScreenFiles, APreviewIsWrittenPrivatelyUnderItsLastNameAndOpensInTheApp)
{
    shown();
    page->openFile(file(QStringLiteral("reports/q3.pdf"), "%PDF-1.4 body"), Action::preview);
    // Set within openFile() itself, before any answer has come.
    EXPECT_TRUE(page->fileOpening().url) << "the timeline marks the file as opening";
    ASSERT_TRUE(waitUntil([&] { return page->previewPath().has_value(); }));
    const QString path = *page->previewPath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("q3.pdf"));
    EXPECT_TRUE(path.startsWith(page->previewDirectory()));
    EXPECT_EQ(screenModeOf(path), 0600);
    // Each copy has a folder of its own inside the preview folder, and both folders are closed to
    // other users.
    EXPECT_EQ(screenModeOf(QFileInfo(path).absolutePath()), 0700);
    EXPECT_EQ(screenModeOf(page->previewDirectory()), 0700);
    EXPECT_FALSE(page->fileOpening().url);
    EXPECT_FALSE(appState->isConversationVisible()) << "the preview covers the chat";

    // Closing keeps the copy; leaving the page removes the folder.
    page->closePreview();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(appState->isConversationVisible());
    page->disappear();
    EXPECT_FALSE(QFileInfo::exists(page->previewDirectory()));
}

TEST_F(ChatScreenFiles, NamesThatWouldLeaveTheFolderAreWrittenUnderAFixedName)
{
    shown();
    // The first two and the empty name give "download", and "a/" gives "a". Three copies share one
    // name in this loop, which works because each lies in a separate folder.
    for (const QString& name : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/"), QString()}) {
        // Clears the last round's path; otherwise the wait below would end at once on the old
        // preview.
        page->closePreview();
        page->openFile(file(name, "data"), Action::preview);
        ASSERT_TRUE(waitUntil([&] { return page->previewPath().has_value(); })) << name.toStdString();
        const QString written = *page->previewPath();
        EXPECT_EQ(QFileInfo(written).fileName(), name == u"a/" ? QStringLiteral("a") : QStringLiteral("download"));
        EXPECT_EQ(QFileInfo(QFileInfo(written).absolutePath()).absolutePath(), page->previewDirectory())
            << "inside a folder of its own in the preview folder";
    }
}

TEST_F(ChatScreenFiles, TappingOneFileTwiceDownloadsOnceAndANewerFileReplacesTheFirst)
{
    shown();
    const ConversationFile first = file(QStringLiteral("a.pdf"), "%PDF-a");
    const ConversationFile second = file(QStringLiteral("b.pdf"), "%PDF-b");
    page->openFile(first, Action::preview);
    // The same file is already on its way, so this request is dropped, its different action
    // included: no share sheet may appear later.
    page->openFile(first, Action::share);
    EXPECT_EQ(downloads, 1);
    page->openFile(second, Action::preview);
    ASSERT_TRUE(waitUntil([&] { return page->previewPath().has_value() && !page->fileOpening().url; }));
    // A little longer, so that a late answer for the first file would have had a chance to replace
    // the second.
    settle(20);
    EXPECT_EQ(QFileInfo(*page->previewPath()).fileName(), QStringLiteral("b.pdf"));
    EXPECT_FALSE(page->fileActionSheet());
    EXPECT_FALSE(page->fileError());
}

TEST_F(ChatScreenFiles, SigningOutDuringADownloadShowsNothingAndWritesNothing)
{
    shown();
    const ConversationFile slow = file(QStringLiteral("slow.pdf"), "%PDF");
    // Holds the answer back for 100 ms, so the account is signed out while the download is still
    // under way.
    server->script("GET", QUrl(slow.url).path(), standin::Scripted{.delayMs = 100});
    page->openFile(slow, Action::preview);
    appState->setToken(std::nullopt);
    EXPECT_FALSE(page->fileOpening().url) << "no opening mark is left";
    settle(30);
    // The condition is never true, so this just runs the event loop for 300 ms, well past the
    // delayed answer. Checking sooner could pass merely because nothing had arrived yet.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(page->previewPath());
    EXPECT_FALSE(page->fileError());
    EXPECT_FALSE(QFileInfo::exists(page->previewDirectory()));
}

TEST_F(ChatScreenFiles, ShareAndSaveHandTheCopyToTheExportAndCopyImageFillsTheClipboard)
{
    shown();
    page->openFile(file(QStringLiteral("deck.pdf"), "%PDF"), Action::saveFile);
    ASSERT_TRUE(waitUntil([&] { return page->fileActionSheet().has_value(); }));
    EXPECT_EQ(page->fileActionSheet()->action, Action::saveFile);
    EXPECT_TRUE(QFileInfo::exists(page->fileActionSheet()->path));
    // Ends the sheet, as the host does when its dialog is finished, before the next file is
    // opened.
    page->finishFileActionSheet();

    page->openFile(file(QStringLiteral("photo.png"), png(), QStringLiteral("image/png")), Action::copyImage);
    ASSERT_TRUE(waitUntil([&] { return page->fileActionNotice().has_value(); }));
    EXPECT_EQ(*page->fileActionNotice(), QStringLiteral("Image copied."));
    EXPECT_EQ(copied.size(), QSize(4, 3));

    // Emptied so that the null check below can tell whether the failed request wrote anything.
    copied = QImage();
    // Name and declared type both say picture, but the bytes don't decode as one, and that
    // decides.
    page->openFile(file(QStringLiteral("fake.png"), "<html>not a picture</html>", QStringLiteral("image/png")),
                   Action::copyImage);
    ASSERT_TRUE(waitUntil([&] { return page->fileError().has_value(); }));
    EXPECT_EQ(*page->fileError(), QStringLiteral("Unable to open this file. Try again."));
    EXPECT_TRUE(copied.isNull()) << "the clipboard is left alone";
    EXPECT_FALSE(page->fileActionNotice()) << "a new request clears the last notice";
}

TEST_F(ChatScreenFiles, AFileOutsideTheBackendFailsWithTheOpenError)
{
    shown();
    ConversationFile elsewhere;
    elsewhere.filename = QStringLiteral("x.pdf");
    // Not an address handed out by the server, so the request has to end in an error and not in a
    // preview.
    elsewhere.url = QStringLiteral("https://files.example/x.pdf");
    page->openFile(elsewhere, Action::preview);
    ASSERT_TRUE(waitUntil([&] { return page->fileError().has_value(); }));
    EXPECT_FALSE(page->previewPath());
    const auto banner = page->statusRows().banner;
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title, QStringLiteral("File couldn’t open"));
}

TEST_F(ChatScreenFiles, ADropIsRefusedSilentlyWhileTheChatCantTakeIt)
{
    const QList<ConversationDropItem> one{textItem("hello")};
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // Each entry sets a single obstacle. The lambdas reach the page through the fixture, so they
    // act on the page made in the current round.
    const Case cases[] = {
        {"not editable", [&] { store.editable = false; }},
        {"sending", [&] { store.sending = true; }},
        {"cancelling", [&] { store.cancelling = true; }},
        {"dictating", [&] { dictation.current = ConversationScreenDictation::State::recording; }},
        {"launchpad", [&] { page->setLaunchpadOpen(true); }},
        {"call", [&] { voice.current = LiveVoice::State::connecting; }},
        {"files waiting", [&] { page->setDroppedFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))}); }},
    };
    for (const Case& c : cases) {
        shown();
        c.arrange();
        EXPECT_FALSE(page->receiveDrop(one)) << c.what;
        // The refusal shows no message, unlike the one for too many files.
        EXPECT_FALSE(page->fileError()) << c.what;
        EXPECT_FALSE(page->isLoadingFileDrop()) << c.what;
        // Undoes whatever the case changed, since the fakes outlive the page; left in place, one
        // obstacle would hide whether the next one works.
        store.editable = true;
        store.sending = store.cancelling = false;
        store.session = ConversationSession{QStringLiteral("sess_1"), QStringLiteral("in_progress")};
        dictation.current = ConversationScreenDictation::State::idle;
        voice.current = LiveVoice::State::idle;
        page.reset();
    }
}

TEST_F(ChatScreenFiles, TooManyFilesForTheComposerSayWhy)
{
    shown();
    // Three images are already attached, so two more would make five and are refused, while one
    // more makes exactly four and is taken.
    page->setPreparedImages({{}, {}, {}});
    EXPECT_FALSE(page->receiveDrop({textItem("a"), textItem("b")}));
    EXPECT_EQ(page->fileError(), QStringLiteral("You can attach up to four images."));
    page->dismissFileError();
    // True means the drop was accepted, not that it is finished: the copying goes on until
    // isLoadingFileDrop() turns false.
    EXPECT_TRUE(page->receiveDrop({textItem("a")}));
    EXPECT_TRUE(page->isLoadingFileDrop());
    EXPECT_FALSE(page->receiveDrop({textItem("b")})) << "one drop at a time";
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingFileDrop(); }));
    ASSERT_EQ(page->droppedFiles().size(), 1);
    // The files are tied to the account they were dropped under.
    EXPECT_EQ(page->droppedFilesToken(), appState->token());
    // Read now, because the staged drop is forgotten once the files are handed over.
    const QString folder = page->stagedDrop()->directory;
    EXPECT_EQ(screenModeOf(folder), 0700);
    EXPECT_EQ(screenModeOf(page->droppedFiles()[0].toLocalFile()), 0600);

    // The composer took the files: the staging folder goes.
    page->setDroppedFiles({});
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(page->stagedDrop());
    EXPECT_FALSE(page->droppedFilesToken());
}

TEST_F(ChatScreenFiles, ADropThatLosesItsChatWhileCopyingIsDiscarded)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool message;
    };
    // The session and the dictation state are set directly, with no change signal sent from here,
    // so the drop has to be found out of date when its copying is done.
    const Case cases[] = {
        {"signed out", [&] { appState->setToken(std::nullopt); }, false},
        {"another session", [&] { store.session->id = QStringLiteral("sess_2"); }, false},
        {"dictation started", [&] { dictation.current = ConversationScreenDictation::State::recording; }, false},
    };
    // A file of the computer enters by its own URL; pasted words are copied into the batch.
    const QString source = localFile(QStringLiteral("notes.txt"), "some notes");
    const ConversationDropItem words{
        std::nullopt, {QStringLiteral("text/plain")}, "words", QStringLiteral("discarded-words.txt")};
    for (const Case& c : cases) {
        shown();
        // The signed-out case leaves no token behind, so each round signs in again before
        // dropping.
        appState->setToken(QStringLiteral("token-a"));
        settle();
        // Two kinds at once: one file that must survive being discarded and one pasted text whose
        // copy must not.
        ASSERT_TRUE(page->receiveDrop({fileItem(source), words})) << c.what;
        c.change();
        ASSERT_TRUE(waitUntil([&] { return !page->isLoadingFileDrop(); })) << c.what;
        EXPECT_TRUE(page->droppedFiles().isEmpty()) << c.what;
        EXPECT_FALSE(page->stagedDrop()) << c.what;
        EXPECT_EQ(page->fileError().has_value(), c.message) << c.what;
        EXPECT_TRUE(QFileInfo::exists(source)) << c.what << ": the computer's own file stays";
        // Looks through the staging folders in the shared temporary folder. The file name belongs
        // to this test alone, so folders left by others don't disturb the result.
        const QStringList left = QDir::temp().entryList({QStringLiteral("quibb-drop-*")}, QDir::Dirs);
        for (const QString& name : left) {
            const QDir batch(QDir::temp().filePath(name));
            for (const QString& copy : batch.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                EXPECT_FALSE(batch.exists(copy + QStringLiteral("/discarded-words.txt"))) << c.what;
        }
        store.session = ConversationSession{QStringLiteral("sess_1"), QStringLiteral("in_progress")};
        dictation.current = ConversationScreenDictation::State::idle;
        page.reset();
    }
}

TEST_F(ChatScreenFiles, AnItemThatCantBeLoadedSaysSoUnlessTheAccountChanged)
{
    shown();
    // A web address is no file of this computer, so loading it fails after the drop has been
    // accepted.
    const ConversationDropItem web{QUrl(QStringLiteral("https://example.com/a.txt")), {}, {}, {}};
    ASSERT_TRUE(page->receiveDrop({web}));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingFileDrop(); }));
    EXPECT_EQ(page->fileError(), QStringLiteral("That file couldn’t be added. Try Attach File instead."));

    page->dismissFileError();
    ASSERT_TRUE(page->receiveDrop({web}));
    // Changed while the item is still loading, so the failure belongs to an account that is no
    // longer shown.
    appState->setToken(QStringLiteral("token-b"));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingFileDrop(); }));
    EXPECT_FALSE(page->fileError()) << "a failure under the account before says nothing";
}

TEST_F(ChatScreenFiles, WhatTheCompanionTookGoesToTheComposerLinksIntoTheDraft)
{
    shown();
    dictation.text = QStringLiteral("see");
    const QString folder = PrivateFiles::newTemporaryFolder(QStringLiteral("quibb-test-companion-"));
    const QString copy = folder + QStringLiteral("/a.pdf");
    ASSERT_TRUE(PrivateFiles::write(copy, "%PDF"));
    // The offer hands over the folder along with its URLs; from here the page has to remove it.
    companion.offer({{QUrl(QStringLiteral("https://example.com/x")), QUrl::fromLocalFile(copy)}, folder});
    ASSERT_TRUE(waitUntil([&] { return !page->droppedFiles().isEmpty(); }));
    // The web link goes on a line of its own after the draft, and the local file alone becomes a
    // dropped file.
    EXPECT_EQ(dictation.text, QStringLiteral("see\nhttps://example.com/x"));
    EXPECT_EQ(page->droppedFiles(), QList<QUrl>{QUrl::fromLocalFile(copy)});
    EXPECT_TRUE(page->composerIsFocused());
    page->setDroppedFiles({});
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Too many files: the folder goes and the limit is named.
    page->setPreparedImages({{}, {}, {}, {}});
    const QString second = PrivateFiles::newTemporaryFolder(QStringLiteral("quibb-test-companion-"));
    ASSERT_TRUE(PrivateFiles::write(second + QStringLiteral("/b.pdf"), "%PDF"));
    companion.offer({{QUrl::fromLocalFile(second + QStringLiteral("/b.pdf"))}, second});
    ASSERT_TRUE(waitUntil([&] { return page->fileError().has_value(); }));
    EXPECT_EQ(page->fileError(), QStringLiteral("You can attach up to four images."));
    EXPECT_FALSE(QFileInfo::exists(second));
}

} // namespace

namespace {

// The companion's drop usually comes while the window is away or the launcher is open: it waits, and the
// chat takes it as soon as it can.
TEST_F(ChatScreenFiles, ACompanionDropThatComesWhileTheChatIsAwayWaitsForIt)
{
    using Phase = ConversationScreen::ScenePhase;
    shown();
    const QString folder = PrivateFiles::newTemporaryFolder(QStringLiteral("quibb-test-companion-"));
    const QString copy = folder + QStringLiteral("/a.pdf");
    ASSERT_TRUE(PrivateFiles::write(copy, "%PDF"));
    // Each pair is a way for the chat to be away and the step that brings it back.
    for (const auto& away : std::vector<std::pair<std::function<void()>, std::function<void()>>>{
             {[&] { page->setScenePhase(Phase::inactive); }, [&] { page->setScenePhase(Phase::active); }},
             {[&] { page->setLaunchpadOpen(true); }, [&] { page->setLaunchpadOpen(false); }}}) {
        away.first();
        companion.offer({{QUrl::fromLocalFile(copy)}, folder});
        settle();
        EXPECT_TRUE(page->droppedFiles().isEmpty()) << "not while away";
        // The offer stays with the companion while the chat is away, so it isn't lost and can be
        // taken later.
        EXPECT_TRUE(companion.pending);
        away.second();
        ASSERT_TRUE(waitUntil([&] { return !page->droppedFiles().isEmpty(); }));
        EXPECT_FALSE(companion.pending);
        page->setDroppedFiles({});
        // Handing over the files removed the folder, so it is made again with the same file for
        // the next round.
        ASSERT_TRUE(PrivateFiles::makeFolder(folder));
        ASSERT_TRUE(PrivateFiles::write(copy, "%PDF"));
    }
    // The last round made the folder once more and nobody has taken that one, so the test removes
    // it.
    PrivateFiles::removeFolder(folder);
}

} // namespace
