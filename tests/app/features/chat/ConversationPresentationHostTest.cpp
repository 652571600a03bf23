/*
 * Tests how downloaded files are presented: the preview window by itself, the host that keeps that
 * window in step with the chat page, and the save and share actions. The window tests write bytes
 * to a folder, open a window on them and wait for isContentReady(), since reading finishes later.
 * The host tests change the page first and then call sync(), which opens or drops the window to
 * match the page's preview path. Downloads are answered from memory, and links handed to the
 * desktop are caught by a handler in the test.
 */
#include "tests/app/features/chat/ChatScreenFixture.h"
#include "tests/support/HostileMedia.h"
#include "tests/support/ImageFixtures.h"

#include "Tessary/ui/miniapp/ConversationPdfPagesView.h"
#include "Tessary/features/chat/ui/ConversationPresentationHost.h"
#include "Tessary/ui/miniapp/ConversationPreviewWindow.h"
#include "Tessary/platform/media/TextPreview.h"
#include "TessaryCore/base/PrivateFiles.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QScrollBar>

#include <sys/stat.h>

using namespace tessary;
using namespace tessary::test;

namespace {

// Takes the bytes by value so that the coroutine's own frame holds them for as long as the task
// lives.
QCoro::Task<QByteArray> serve(QByteArray bytes)
{
    co_return bytes;
}

// Gives the permission bits alone, of the entry itself and not of a link's target. The struct
// starts zeroed, so a path that can't be read gives 0 and fails a comparison with 0600.
int hostModeOf(const QString& path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 0777);
}

// Takes the links the desktop would be asked to open.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    // The handler is set for the whole process and is called by slot name, which is why the class
    // needs Q_OBJECT and the moc include at the end. The destructor must unset it, or a later file
    // link would go to an object that is gone.
    DesktopOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DesktopOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Adds local files, a canned download and ready-made file records to the chat page fixture.
class ChatPresentations : public ChatScreenFixture {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // The file is flushed and closed when f goes out of scope on return, so the caller can
        // open the path at once.
        return path;
    }
    void serveFile(QByteArray bytes)
    {
        // Every download gets the same bytes, whatever its URL, token or id, so the address made
        // by remote() is never contacted through this function.
        network.downloadFile = [bytes](QUrl, QString, QUuid) { return serve(bytes); };
    }
    static ConversationFile remote(const QString& name)
    {
        ConversationFile f;
        f.filename = name;
        f.url = QStringLiteral("http://127.0.0.1:8000/api/v1/conversations/artifacts/") + name;
        return f;
    }
};

} // namespace

TEST_F(ChatPresentations, EachKindOfFileShowsInTheAppAndWhatCantBeReadShowsItsName)
{
    // 4096 bytes past the limit, so the end of the text has to be cut off.
    const QByteArray longText(ConversationPreviewWindow::maxTextBytes + 4096, 'a');
    struct Case {
        QString name;
        QByteArray bytes;
        ConversationPreviewWindow::Content content;
        QString shownText; // empty: not checked
    };
    // The bytes decide the kind, not the name: HTML called page.pdf is no PDF, and a picture that
    // isn't accepted falls back to showing its file name.
    const std::vector<Case> cases{
        {QStringLiteral("report.pdf"), ImageFixtures::pdf(3), ConversationPreviewWindow::Content::pdf, {}},
        {QStringLiteral("page.pdf"), "<html>not a pdf</html>", ConversationPreviewWindow::Content::other,
         QStringLiteral("page.pdf")},
        {QStringLiteral("photo.png"),
         ImageFixtures::encode(ImageFixtures::solid(300, 200), "png"),
         ConversationPreviewWindow::Content::image,
         {}},
        {QStringLiteral("bomb.png"), ImageFixtures::pngBomb(), ConversationPreviewWindow::Content::other,
         QStringLiteral("bomb.png")},
        {QStringLiteral("notes.txt"), "first line\nsecond", ConversationPreviewWindow::Content::text,
         QStringLiteral("first line\nsecond")},
        {QStringLiteral("archive.zip"), "PK\x03\x04", ConversationPreviewWindow::Content::other,
         QStringLiteral("archive.zip")},
    };
    QWidget app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Declared before the window, so the counter outlives the callback that refers to it.
        int closed = 0;
        ConversationPreviewWindow window(
            write(c.name, c.bytes), [&] { ++closed; }, &app);
        ASSERT_TRUE(waitUntil([&] { return window.isContentReady(); }, 60000)) << "read off the window's thread";
        EXPECT_EQ(window.content(), c.content);
        EXPECT_TRUE(window.isWindow()) << "its own window, owned by the application's";
        EXPECT_EQ(window.parentWidget(), &app);
        if (!c.shownText.isEmpty()) {
            EXPECT_EQ(window.shownText(), c.shownText);
        }
        if (c.content == ConversationPreviewWindow::Content::pdf) {
            EXPECT_EQ(window.pageCount(), 3);
        }
        window.show();
        window.close();
        // A second close must not run the callback again.
        window.close();
        EXPECT_EQ(closed, 1);
    }

    // A long text shows its start only, its one line in marked pieces.
    ConversationPreviewWindow text(write(QStringLiteral("long.log"), longText), {}, &app);
    ASSERT_TRUE(waitUntil([&] { return text.isContentReady(); }, 60000));
    QString shown = text.shownText();
    EXPECT_GT(shown.count(u'\n'), 1000);
    // Each break inside the long line is a newline, the continuation mark and a space. Taking
    // these out must give back exactly the first maxTextBytes letters; one letter is one byte
    // here, so the sizes compare directly.
    shown.replace(u'\n' + QString(TextPreview::continuation) + u' ', QString());
    EXPECT_EQ(shown.size(), ConversationPreviewWindow::maxTextBytes);
}

TEST_F(ChatPresentations, AHundredThousandPagesOpenAtOnceAndOnlyPagesInViewAreRendered)
{
    QWidget app;
    ConversationPreviewWindow window(write(QStringLiteral("huge.pdf"), HostileMedia::pdf(100000)), {}, &app);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isContentReady(); }, 60000));
    ASSERT_EQ(window.content(), ConversationPreviewWindow::Content::pdf);
    EXPECT_EQ(window.pageCount(), 100000);
    auto* pages = window.findChild<ConversationPdfPagesView*>();
    ASSERT_TRUE(pages);
    // Both ends are included: last is still in view and last + 1 is the first page below it.
    const auto [first, last] = pages->pagesInView();
    EXPECT_EQ(first, 0);
    ASSERT_TRUE(waitUntil([&] { return pages->isPageShown(first); }, 60000));
    EXPECT_FALSE(pages->isPageShown(last + 1)) << "nothing is rendered ahead of view";

    // Far down, the pages there are rendered and the first ones are let go.
    pages->verticalScrollBar()->setValue(pages->verticalScrollBar()->maximum() / 2);
    const auto [middle, middleLast] = pages->pagesInView();
    // Half of the scroll range lies near page 50,000; the bound leaves room for margins and page
    // heights.
    EXPECT_GT(middle, 40000);
    // Paints now instead of on a later turn of the event loop, so the new position has been drawn
    // before the wait begins.
    pages->viewport()->repaint();
    ASSERT_TRUE(waitUntil([&, middle = middle] { return pages->isPageShown(middle); }, 60000));
    EXPECT_FALSE(pages->isPageShown(first));
    // No more pages may be waiting than are in view: with pages 50,000 to 50,001 showing, at most
    // two. Requests for pages scrolled past must not pile up.
    EXPECT_LE(pages->pendingPages(), middleLast - middle + 1);
}

TEST_F(ChatPresentations, APreviewIsAWindowOfTheAppThatClosingOrAnotherAccountTakesAway)
{
    serveFile(ImageFixtures::pdf(1));
    ConversationScreen& page = shown();
    QWidget app;
    ConversationPresentationHost host(&app, &page, {});

    page.openFile(remote(QStringLiteral("q3.pdf")), ConversationFileAction::preview);
    ASSERT_TRUE(waitUntil([&] { return page.previewPath().has_value(); }));
    // The host is given no callback here, so the test calls sync() itself after each change to the
    // page.
    host.sync();
    ASSERT_TRUE(host.preview());
    EXPECT_EQ(host.preview()->parentWidget(), &app);
    EXPECT_EQ(host.preview()->content(), ConversationPreviewWindow::Content::pdf);
    // Kept now because closing the window clears the page's preview path.
    const QString copy = *page.previewPath();

    host.preview()->close();
    EXPECT_FALSE(page.previewPath()) << "closing the window closes the preview";
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the copy stays until the page goes";
    host.sync();
    EXPECT_FALSE(host.preview());

    // Opened again, then the account changes: the window goes with the folder.
    page.openFile(remote(QStringLiteral("q3.pdf")), ConversationFileAction::preview);
    ASSERT_TRUE(waitUntil([&] { return page.previewPath().has_value(); }));
    host.sync();
    // Turns null when the window is destroyed, which lets the test look at it after the host has
    // let go.
    QPointer<ConversationPreviewWindow> window = host.preview();
    ASSERT_TRUE(window);
    appState->setToken(QStringLiteral("token-b"));
    host.sync();
    EXPECT_FALSE(host.preview());
    settle();
    // Deferred deletions can stay posted while ordinary events are handled, so they are delivered
    // here by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "the old account's window is destroyed";
    EXPECT_FALSE(QFileInfo::exists(page.previewDirectory()));
}

TEST_F(ChatPresentations, SaveIsASaveDialogAndShareHandsTheCopyToTheDesktop)
{
    QWidget app;
    const QString source = write(QStringLiteral("q3.pdf"), "%PDF-1.4 body");

    // Save: the chosen place gets a private copy; `finished` runs once when the dialog ends.
    int finished = 0;
    // Saving returns the dialog to the caller; sharing, further down, returns null because it has
    // none.
    QFileDialog* dialog = ConversationPresentationHost::runFileAction(
        &app, ConversationFileActionPresentation{QUuid::createUuid(), source, ConversationFileAction::saveFile},
        [&] { ++finished; });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("q3.pdf"));
    const QString target = dir.filePath(QStringLiteral("saved.pdf"));
    // Sent by hand in place of a user's choice. The copy is written in answer to this signal,
    // before the dialog is told to end.
    emit dialog->fileSelected(target);
    dialog->reject(); // the dialog ends; what it chose was already written
    settle();
    EXPECT_EQ(finished, 1);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.4 body"));
    // The new file is readable and writable by its owner alone, although the user chose the place.
    EXPECT_EQ(hostModeOf(target), 0600);

    // Share: the desktop's application for the file opens it; no dialog.
    DesktopOpener desktop;
    finished = 0;
    EXPECT_FALSE(ConversationPresentationHost::runFileAction(
        &app, ConversationFileActionPresentation{QUuid::createUuid(), source, ConversationFileAction::share},
        [&] { ++finished; }));
    settle();
    // The link points to the very file passed in, not to another copy of it.
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(source)});
    EXPECT_EQ(finished, 1);
}

#include "ConversationPresentationHostTest.moc"
