#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "Tessary/api/ConversationAPI.h"
#include "Tessary/features/chat/ConversationFileDrag.h"
#include "Tessary/features/chat/ConversationLibraryThumbnail.h"
#include "Tessary/features/chat/ConversationReplySound.h"
#include "Tessary/features/chat/ui/ConversationLibraryThumbnailView.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "tests/support/Wait.h"
#include "tests/support/HostileMedia.h"
#include "tests/support/ImageFixtures.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/TextCount.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessary;
using namespace tessary::test;

namespace {

using Kind = ConversationLibraryThumbnail::Kind;

QByteArray encoded(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return encoded(image);
}

// Gives the permission bits alone: for a regular file of mode 0100600 the mask leaves 0600. lstat
// describes a link itself, not its target. If the call fails, the zeroed struct gives 0, which is
// not equal to the mode the test expects.
int modeOf(const QString& path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 0777);
}

TEST(ConversationLibraryThumbnail, TheKindComesFromTheNameAndThePreviewFromTheBytes)
{
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {{"scan.PNG", Kind::image}, {"Report.PDF", Kind::pdf},  {"notes.TXT", Kind::text},
                          {"main.rs", Kind::text},   {"deck.docx", Kind::other}, {"a.zip", Kind::other}};
    for (const Case& c : cases)
        EXPECT_EQ(ConversationLibraryThumbnail::kindOf(QString::fromLatin1(c.name)), c.kind) << c.name;

    const QImage page = ConversationLibraryThumbnail::pdfThumbnail(ImageFixtures::pdf(2));
    ASSERT_FALSE(page.isNull());
    // The page is fitted into a box of 112 by 144 with its ratio kept. Both sides stay within the
    // box, and at least one of them touches it.
    EXPECT_LE(page.width(), 112);
    EXPECT_LE(page.height(), 144);
    EXPECT_TRUE(page.width() == 112 || page.height() == 144);
    EXPECT_TRUE(ConversationLibraryThumbnail::pdfThumbnail("<html>a page</html>").isNull());
    EXPECT_TRUE(ConversationLibraryThumbnail::pdfThumbnail("%PDF-1.7 broken").isNull());

    EXPECT_EQ(ConversationLibraryThumbnail::preview(Kind::text, "").snippet, QString());
    EXPECT_EQ(ConversationLibraryThumbnail::pageText(QString()), QStringLiteral("This file is empty."));
    EXPECT_EQ(ConversationLibraryThumbnail::preview(Kind::text, "   ").snippet, QStringLiteral("   "));
    // The length is given because the literal would otherwise end at the NUL. A NUL byte means the
    // content gets no snippet at all, whereas the blanks above are kept as they are.
    EXPECT_FALSE(ConversationLibraryThumbnail::preview(Kind::text, QByteArray("a\0b", 3)).snippet);
    // A snippet stops at 600 characters however long the file is.
    EXPECT_EQ(ConversationLibraryThumbnail::preview(Kind::text, QByteArray(5000, 'x')).snippet->size(), 600);
    EXPECT_TRUE(ConversationLibraryThumbnail::preview(Kind::image, "not a picture").image.isNull());
    // A tile's picture is decoded at the tile's size, a bomb not at all.
    const QSize tile = ConversationLibraryThumbnail::decodedSize(false, Kind::image);
    // Scaled to a width of 112 with the ratio kept: 112 · 800 / 1200 = 74.67, which comes out as
    // 74.
    EXPECT_EQ(ConversationLibraryThumbnail::preview(Kind::image, picture(1200, 800), tile).image.size(),
              QSize(112, 74));
    EXPECT_TRUE(ConversationLibraryThumbnail::preview(Kind::image, ImageFixtures::pngBomb(), tile).image.isNull());

    EXPECT_EQ(ConversationLibraryThumbnail::preview(Kind::image, picture(1200, 800), tile).pictureSize,
              QSize(1200, 800))
        << "the ratio comes from the picture, not from its decode";
    // A size that isn't valid falls back to 1.8. Valid sizes give width divided by height without
    // a limit, so 10 by 1 really gives 10.
    EXPECT_DOUBLE_EQ(ConversationLibraryThumbnail::aspectRatio(QSize()), 1.8);
    EXPECT_DOUBLE_EQ(ConversationLibraryThumbnail::aspectRatio(QSize(1200, 800)), 1.5);
    EXPECT_DOUBLE_EQ(ConversationLibraryThumbnail::aspectRatio(QSize(10, 1)), 10);
    EXPECT_EQ(ConversationLibraryThumbnail::cornerRadius(true, Kind::pdf), 10);
    EXPECT_EQ(ConversationLibraryThumbnail::cornerRadius(true, Kind::image), 18);
    EXPECT_EQ(ConversationLibraryThumbnail::inset(true, Kind::text), 4);
    EXPECT_EQ(ConversationLibraryThumbnail::placeholderSymbol(Kind::image), QStringLiteral("photo"));
    EXPECT_EQ(ConversationLibraryThumbnail::placeholderSymbol(Kind::other), QStringLiteral("doc.text"));
}

// Gives each test a signed-in account, one file on the server and a temporary folder that is empty
// at the start.
class ConversationFileDragOut : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        // Drag folders go to the temporary folder, which tests running beside this one use as well.
        ASSERT_TRUE(temp.isValid());
        savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        client = std::make_unique<APIClient>(baseUrl);
        api = std::make_unique<ConversationAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        // The name climbs two folders up on purpose, while the URL points to a proper file. The
        // exported copy must use only the last part of the name.
        file.filename = QStringLiteral("../../x.txt");
        file.url = server->module<standin::ConversationModule>().addFile(
            *server->accounts().userForToken(token), QStringLiteral("artifacts"), QStringLiteral("x.txt"),
            QStringLiteral("text/plain"), "contents");
        download = [this](QUrl url, QString token, QUuid id) {
            return api->downloadFile(std::move(url), std::move(token), id);
        };
    }
    void TearDown() override
    {
        if (savedTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemp);
        StandInFixture::TearDown();
    }
    // Asks for the temporary folder on each call, so it looks into the fixture's own folder once
    // SetUp has set TMPDIR.
    QStringList dragFolders() const { return QDir::temp().entryList({QStringLiteral("quibb-drag-*")}, QDir::Dirs); }

    QTemporaryDir temp;
    QByteArray savedTemp;

    // The API object works on this client by reference, so the client is declared first and
    // destroyed after it.
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ConversationAPI> api;
    QString token;
    ConversationFile file;
    ConversationFileDrag::Download download;
};

TEST_F(ConversationFileDragOut, TheReceiverGetsAPrivateCopyUnderTheLastPartOfTheName)
{
    ConversationFileDrag drag{file, std::make_shared<ConversationDragScope>(), token};
    const QString first = runTask(drag.exportFile(download));
    const QString second = runTask(drag.exportFile(download));
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("x.txt"));
    EXPECT_TRUE(QFileInfo(first).absolutePath().startsWith(QDir::temp().filePath(QStringLiteral("quibb-drag-"))));
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath()) << "two drops, two folders";
    EXPECT_EQ(modeOf(first), 0600);
    QFile read(first);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("contents"));
    // An export leaves its folder in place for the receiver, so the test removes both itself.
    PrivateFiles::removeFolder(QFileInfo(first).absolutePath());
    PrivateFiles::removeFolder(QFileInfo(second).absolutePath());
}

TEST_F(ConversationFileDragOut, AWithdrawnOrSignedOutDragGivesNothingAndLeavesNothing)
{
    const QStringList before = dragFolders();
    ConversationFileDrag signedOut{file, std::make_shared<ConversationDragScope>(), std::nullopt};
    EXPECT_THROW(runTask(signedOut.exportFile(download)), ConversationFileDrag::Cancelled);

    // The view left the screen (or the account changed) while the file was downloading.
    auto scope = std::make_shared<ConversationDragScope>();
    ConversationFileDrag withdrawn{file, scope, token};
    // The answer is held back for 50 ms, so the download cannot have finished when the scope is
    // deactivated on the lines below.
    server->script("GET", QUrl(file.url).path(), standin::Scripted{.delayMs = 50});
    auto exporting = withdrawn.exportFile(download);
    scope->deactivate();
    EXPECT_THROW(runTask(std::move(exporting)), ConversationFileDrag::Cancelled);
    // Covers both drags above. The whole list is compared, so even an empty folder left behind
    // would show.
    EXPECT_EQ(dragFolders(), before);
}

TEST(ConversationReplySound, AShortSoundThatNeedsNoDevice)
{
    const QByteArray pcm = ConversationReplySound::samples();
    // A sample takes two bytes, so the size is halved before it is divided by the rate. At 48000
    // samples a second, for example, 7200 bytes are 3600 samples, or 0.075 s.
    const double seconds = double(pcm.size()) / 2 / ConversationReplySound::sampleRate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 0.1);
    ConversationReplySound sound;
    sound.play(); // without an output device it does nothing, and never throws
    sound.play();
}

} // namespace

namespace {

// Adds an app state signed in with the server's token, so that tiles can follow the session. The
// services are passed as plain pointers; the keychain and the settings are declared before the app
// state and so outlive it.
class ThumbnailTile : public ConversationFileDragOut {
protected:
    void SetUp() override
    {
        ConversationFileDragOut::SetUp();
        defaults = std::make_unique<QSettings>(dir.filePath(QStringLiteral("d.ini")), QSettings::IniFormat);
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = defaults.get();
        appState = std::make_unique<AppState>(services);
        appState->setToken(token);
    }
    // Uploads the bytes under a type that says nothing about them. What a tile shows therefore
    // follows from the name and the content.
    ConversationLibraryItem item(const QString& name, const QByteArray& bytes)
    {
        ConversationFile f;
        f.filename = name;
        f.url = server->module<standin::ConversationModule>().addFile(
            *server->accounts().userForToken(token), QStringLiteral("uploads"), name,
            QStringLiteral("application/octet-stream"), bytes);
        return ConversationLibraryItem{f, true};
    }
    std::unique_ptr<ConversationLibraryThumbnailView> tile(const ConversationLibraryItem& item, bool natural = false)
    {
        // The store hands back a bare pointer, which is owned here from then on. The callback
        // counts into the fixture, so a tile must not outlive the test that made it.
        std::unique_ptr<ConversationLibraryThumbnailView> view(ConversationLibraryThumbnailStore::tile(
            item, natural, [this] { ++ready; }, appState.get(), ConversationLibraryThumbnailView::Fetch{download, {}}));
        view->show();
        return view;
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> defaults;
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> appState;
    int ready = 0;
};

TEST_F(ThumbnailTile, APictureLoadsUnderTheSessionAndGoesWithIt)
{
    auto view = tile(item(QStringLiteral("scan.png"), picture(1200, 800)), true);
    ASSERT_TRUE(waitUntil([&] { return view->showsImage(); }));
    EXPECT_EQ(ready, 1);
    // The decode is 400 wide, and 400 · 800 / 1200 = 266.67 is cut to 266. A ratio taken from that
    // would be slightly above 1.5.
    EXPECT_DOUBLE_EQ(view->aspectRatio(), 1.5) << "the picture's own ratio, not the 400 × 266 decode's";

    appState->setToken(std::nullopt);
    EXPECT_FALSE(view->showsImage()) << "nothing of the old session shows";
    EXPECT_EQ(view->placeholderSymbol(), QStringLiteral("photo"));
    appState->setToken(token);
    ASSERT_TRUE(waitUntil([&] { return view->showsImage(); }));
    // The same token again means a new load: the picture was dropped at sign-out and not kept for
    // later, so the callback runs a second time.
    EXPECT_EQ(ready, 2);
}

TEST_F(ThumbnailTile, TextFilesShowAMiniaturePageAndFailuresThePlaceholder)
{
    auto empty = tile(item(QStringLiteral("notes.TXT"), QByteArray()));
    ASSERT_TRUE(waitUntil([&] { return empty->shownPageText().has_value(); }));
    EXPECT_EQ(*empty->shownPageText(), QStringLiteral("This file is empty."));
    EXPECT_EQ(empty->size(), QSize(56, 48));

    auto broken = tile(item(QStringLiteral("scan.png"), "not a picture"));
    auto nul = tile(item(QStringLiteral("a.txt"), QByteArray("a\0b", 3)));
    ConversationLibraryItem missing = item(QStringLiteral("gone.pdf"), "%PDF");
    // Points to a file the server does not have, so this download fails, while the other two tiles
    // get bytes they cannot show.
    missing.file.url += QStringLiteral("-missing");
    auto absent = tile(missing);
    // A failure gives no signal to wait for. The condition is never true, so this lets 300 ms of
    // events pass and the checks then see what the tiles have settled on.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(broken->showsImage());
    EXPECT_FALSE(nul->shownPageText());
    EXPECT_FALSE(absent->showsImage());
    // The text tile above did load, so the count of 0 also shows that text does not run the
    // callback.
    EXPECT_EQ(ready, 0) << "no picture, no callback";
    EXPECT_EQ(absent->placeholderSymbol(), QStringLiteral("doc.text"));
}

TEST_F(ThumbnailTile, ATextOfEndlessMarksShowsItsLettersLaidOutOnceAsFarAsThePageShows)
{
    // 500 letters under 999 accents each: each letter keeps as many as one may carry.
    auto marked = tile(item(QStringLiteral("marks.txt"), HostileMedia::combiningMarks()));
    ASSERT_TRUE(waitUntil([&] { return marked->shownPageText().has_value(); }));
    const QString text = *marked->shownPageText();
    // Each letter keeps itself and up to maxClusterMarks accents, so the text shrinks from 500 ·
    // 1000 characters to this length. The count of 500 clusters below shows that no letter was
    // lost or split.
    EXPECT_EQ(text.size(), 500 * (1 + maxClusterMarks));
    EXPECT_EQ(graphemeCount(text), 500);
    // Laid out when it came, and only the lines the miniature page shows.
    const PreviewTextLayout& page = marked->pageLayout();
    EXPECT_EQ(page.text(), text);
    EXPECT_GT(page.lineCount(), 0);
    // Less was laid out than the text holds, so the cost depends on the height of the page and not
    // on the length of the file.
    EXPECT_LT(page.laidLength(), text.size());
    marked->repaint();
    EXPECT_EQ(page.text(), text);
}

} // namespace
