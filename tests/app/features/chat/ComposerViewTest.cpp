/*
 * Tests the composer widget against a recording page and a fake dictation, without a server. Most
 * tests change the shared ComposerState, the flags or the dictation, then compare the widgets and
 * the computed presentation; others act as a user would, with keys, pastes, drops, menu items and
 * file dialogs, and read what reached the page. Attachment work runs as tasks, so those tests wait
 * for its end before they count. One test puts two composers in a window to check where the menu
 * bar sends its commands, and the last two cover the dictation bar by itself.
 */
#include "TessaryCore/conversation/ConversationComposerRules.h"
#include "Tessary/app/AppDelegate.h"
#include "Tessary/features/chat/composer/ui/ComposerAttachmentStrip.h"
#include "Tessary/features/chat/composer/ui/ComposerControls.h"
#include "Tessary/features/chat/composer/ui/ComposerDictationBar.h"
#include "Tessary/features/chat/composer/ui/ComposerTextEdit.h"
#include "Tessary/features/chat/composer/ui/ComposerView.h"
#include "Tessary/features/chat/composer/ComposerStyle.h"
#include "Tessary/features/chat/composer/ui/ConversationCameraPicker.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/navigation/DesktopMenuTarget.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/chat/ComposerTestSupport.h"
#include "tests/support/FileDialogs.h"
#include "tests/support/ImageFixtures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using State = ConversationDictation::State;
using Command = DesktopMenuCommand;

// The composer is declared last and so destroyed first, since it points to the state, the delegate
// and the dictation above it.
class ComposerViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.setFlags(readyFlags());
        composer = std::make_unique<ComposerView>(&state, &delegate, &dictation);
        composer->resize(640, 200);
        composer->show();
        // Qt gives keyboard focus to a widget in the active window, and several tests depend on
        // the text field having it.
        QApplication::setActiveWindow(composer.get());
    }

    ComposerPresentation shown() const { return composer->presentation(); }
    // The state takes its flags as a whole, so this changes a copy and puts it back; flags that
    // the test doesn't mention keep their values.
    void flags(std::function<void(ComposerFlags&)> change)
    {
        ComposerFlags f = state.flags();
        change(f);
        state.setFlags(f);
    }
    // A document-like attachment of one byte, with zero width and height. The new id matters,
    // because attachments are removed by id.
    static ConversationPreparedImage attachment(QString name = QStringLiteral("a.txt"))
    {
        return ConversationPreparedImage{QUuid::createUuid(), "x", QStringLiteral("text/plain"), std::move(name), 0, 0};
    }
    // The file is closed when this function returns, so the bytes are on disk before the caller
    // uses the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // Runs the import to its end, so the caller can look at the attachments and the error at once.
    void import(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        runTask(composer->attachments().importFiles(urls, std::nullopt));
    }

    QTemporaryDir dir;
    ComposerState state;
    RecordingComposerDelegate delegate;
    FakeComposerDictation dictation;
    std::unique_ptr<ComposerView> composer;
};

TEST_F(ComposerViewTest, TypingAndReturnSendsTheTrimmedDraftOnce)
{
    composer->textEdit()->setFocus();
    QTest::keyClicks(composer->textEdit(), QStringLiteral("  hello there "));
    // The draft keeps the spaces as typed; trimming belongs to sending.
    EXPECT_EQ(state.draft(), QStringLiteral("  hello there "));
    EXPECT_EQ(composer->textEdit()->placeholderText(), QStringLiteral("Message Ada"));
    QTest::keyClick(composer->textEdit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(state.draft(), QStringLiteral("  hello there \n")) << "Shift+Return starts a new line";
    QTest::keyClick(composer->textEdit(), Qt::Key_Return);
    ASSERT_EQ(delegate.sent.size(), 1u);
    // The draft was "  hello there \n": the spaces at both ends and the new line are gone from
    // what is sent.
    EXPECT_EQ(delegate.sent[0].text, QStringLiteral("hello there"));
    EXPECT_TRUE(state.draft().isEmpty());
    EXPECT_TRUE(composer->textEdit()->toPlainText().isEmpty());
    QTest::keyClick(composer->textEdit(), Qt::Key_Return);
    // The first send emptied the draft, so the second Return finds nothing.
    EXPECT_EQ(delegate.sent.size(), 1u) << "nothing to send, nothing sent";

    // White space with one attachment sends the attachment alone and clears the draft.
    state.setDraft(QStringLiteral(" \n "));
    // Two different questions are asked of the same draft: sending looks at the trimmed text,
    // which is empty, while the dictate button looks at the text as it stands, which is not.
    EXPECT_FALSE(shown().canSend);
    EXPECT_FALSE(shown().showsDictate) << "the draft is not empty";
    state.setAttachments({attachment()});
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    ASSERT_EQ(delegate.sent.size(), 2u);
    // No text at all is passed, rather than an empty string.
    EXPECT_FALSE(delegate.sent[1].text);
    EXPECT_EQ(delegate.sent[1].attachments.size(), 1u);
    EXPECT_TRUE(state.draft().isEmpty());
    EXPECT_TRUE(state.attachments().empty());
}

TEST_F(ComposerViewTest, TheFieldGrowsToItsLineCountAndThenScrollsShowingNoMore)
{
    ComposerTextEdit* field = composer->textEdit();
    field->setFocus();
    // Lines of which at least half shows.
    const auto shownLines = [field] {
        int shown = 0;
        // Counts text blocks, so it relies on Shift+Return starting a new block and on the lines
        // being too short to wrap. cursorRect gives positions within the viewport, so lines
        // scrolled out fall outside its rectangle.
        for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
            const QRect line = field->cursorRect(QTextCursor(block));
            shown += 2 * line.intersected(field->viewport()->rect()).height() >= line.height();
        }
        return shown;
    };
    for (const bool accessibilitySize : {false, true}) {
        SCOPED_TRACE(accessibilitySize ? "accessibility size" : "regular size");
        composer->setAccessibilitySize(accessibilitySize);
        const int most = accessibilitySize ? ComposerStyle::visibleLinesLarge : ComposerStyle::visibleLines;
        // Returns to a single line, so that lastHeight starts from the smallest field at both text
        // sizes.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("a"));
        int lastHeight = field->height();
        for (int lines = 2; lines <= most + 2; ++lines) {
            QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(field, QStringLiteral("a"));
            EXPECT_EQ(field->height() > lastHeight, lines <= most) << lines << " lines";
            // Typing leaves the cursor on the last line, so the field has scrolled to the end and
            // the final lines are the ones counted.
            EXPECT_EQ(shownLines(), std::min(lines, most)) << lines << " lines, scrolled to the end";
            lastHeight = field->height();
        }
        // Measured again from the other end: a wrong height or offset could show the right number
        // of lines at the end and one too many here.
        field->moveCursor(QTextCursor::Start);
        EXPECT_EQ(shownLines(), most) << "at the start";
        EXPECT_TRUE(field->verticalScrollBar()->isVisible());
    }
}

TEST_F(ComposerViewTest, TheLengthLimitHoldsForTypingPastingAndSending)
{
    composer->textEdit()->setFocus();
    QApplication::clipboard()->setText(QString(5000, u'p'));
    composer->textEdit()->paste();
    // The paste is cut to the room left, 4000 of 5000 characters. The draft is then exactly at the
    // limit, which can still be sent and shows no notice.
    EXPECT_EQ(state.draft().size(), 4000);
    EXPECT_TRUE(shown().canSend);
    EXPECT_FALSE(composer->noticeRow()->isVisibleTo(composer.get()));

    // Setting the draft directly isn't cut, which is how a text over the limit comes about.
    state.setDraft(QString(4001, u'o'));
    EXPECT_FALSE(shown().canSend);
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    EXPECT_TRUE(composer->noticeRow()->isVisibleTo(composer.get()));
    EXPECT_EQ(composer->noticeLabel()->text(), QString::fromUtf8(ConversationComposerRules::lengthNotice));
    // The menu command goes past the disabled button, so it has to refuse by itself.
    composer->perform(Command::send);
    EXPECT_TRUE(delegate.sent.empty());
    // Cutting here would delete words that the user already had, so 4001 characters become 4003.
    QTest::keyClicks(composer->textEdit(), QStringLiteral("xy"));
    EXPECT_EQ(state.draft().size(), 4003) << "a draft already over the limit keeps what is typed";

    // A dismissed notice stays away until the dictation state changes.
    composer->dismissNotice();
    EXPECT_FALSE(composer->noticeRow()->isVisibleTo(composer.get()));
    // The draft is as long as before; the change of state alone brings the notice back.
    dictation.set(State::review);
    EXPECT_TRUE(composer->noticeRow()->isVisibleTo(composer.get()));
}

TEST_F(ComposerViewTest, ControlsFollowTheChatAndTheDictation)
{
    // extraStop is a stop button next to Send; lastIsStop means that Stop has taken Send's place.
    struct Case {
        const char* name;
        bool working, sending, cancelling;
        QString draft;
        bool extraStop, lastIsStop, busy;
        const char* label;
    };
    // While the assistant works, an empty draft leaves nothing to send, so Stop replaces Send;
    // once something is typed, both show. During sending and cancelling, no stop button shows and
    // Send stays in place, marked busy, with a label that says what is going on.
    const Case cases[] = {
        {"idle and empty", false, false, false, QString(), false, false, false, "Send message"},
        {"working, empty", true, false, false, QString(), false, true, false, "Send message"},
        {"working, typing", true, false, false, QStringLiteral("a"), true, false, false, "Send message"},
        {"sending", true, true, false, QStringLiteral("a"), false, false, true, "Sending message"},
        {"cancelling", true, false, true, QString(), false, false, true, "Stopping work"},
    };
    // Each row sets the draft and the three flags anew, so the rows don't depend on their order.
    for (const Case& c : cases) {
        state.setDraft(c.draft);
        flags([&](ComposerFlags& f) {
            f.working = c.working;
            f.sending = c.sending;
            f.cancelling = c.cancelling;
        });
        EXPECT_EQ(composer->extraStopButton()->isVisibleTo(composer.get()), c.extraStop) << c.name;
        EXPECT_EQ(composer->stopButton()->isVisibleTo(composer.get()), c.lastIsStop) << c.name;
        EXPECT_EQ(composer->sendButton()->isVisibleTo(composer.get()), !c.lastIsStop) << c.name;
        EXPECT_EQ(composer->sendButton()->busy(), c.busy) << c.name;
        EXPECT_EQ(composer->sendButton()->accessibleName(), QString::fromLatin1(c.label)) << c.name;
    }
    // The last row left cancelling on, which hides the stop button, so the working state has to be
    // set up again before the click.
    state.setDraft(QString());
    flags([](ComposerFlags& f) {
        f.working = true;
        f.sending = false;
        f.cancelling = false;
    });
    QTest::mouseClick(composer->stopButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.stops, 1);

    // A dictation-bar state replaces the controls and the text field.
    dictation.set(State::transcribing);
    EXPECT_TRUE(composer->dictationBar()->isVisibleTo(composer.get()));
    EXPECT_FALSE(composer->textEdit()->isVisibleTo(composer.get()));
    EXPECT_FALSE(composer->attachButton()->isVisibleTo(composer.get()));
    EXPECT_EQ(composer->dictationBar()->statusLabel()->text(), QStringLiteral("Transcribing\u2026"));
    dictation.set(State::idle);
    // At the accessibility size the text has a row of its own. That layout must show the field
    // when idle and hide it while recording, just like the ordinary one.
    composer->setAccessibilitySize(true);
    EXPECT_TRUE(composer->textEdit()->isVisibleTo(composer.get()));
    EXPECT_TRUE(shown().textOnOwnRow);
    dictation.set(State::recording);
    EXPECT_FALSE(composer->textEdit()->isVisibleTo(composer.get()));
}

TEST_F(ComposerViewTest, ReviewKeepsTheDraftAndBlockedNoticesClearTheBlock)
{
    dictation.set(State::review);
    state.setDraft(QStringLiteral("dictated words"));
    state.setAttachments({attachment()});
    composer->send();
    // The message went out, yet the draft and the attachment stay. In review they aren't cleared
    // by the send itself, unlike in the idle state, where sending empties both.
    ASSERT_EQ(delegate.sent.size(), 1u);
    EXPECT_EQ(state.draft(), QStringLiteral("dictated words"));
    EXPECT_EQ(state.attachments().size(), 1u);

    dictation.set(State::blocked);
    state.setDraft(QString());
    EXPECT_EQ(composer->noticeLabel()->text(), QString::fromUtf8(ConversationComposerRules::blockedNotice));
    // For a blocked dictation, dismissing does more than hide the notice: it also asks the model
    // to clear the block. The fake then goes to idle, as the check below expects.
    composer->dismissNotice();
    EXPECT_TRUE(dictation.calls.contains(QStringLiteral("clearBlocked")));
    EXPECT_EQ(dictation.state(), State::idle);
}

TEST_F(ComposerViewTest, MenuCommandsAreOfferedAsTheComposerAllows)
{
    // Send needs both the focus and something to send; this check and the next one on Send each
    // lack one of them.
    EXPECT_FALSE(shown().commands.contains(Command::send)) << "the field has no focus";
    EXPECT_TRUE(shown().commands.contains(Command::focus));
    EXPECT_TRUE(shown().commands.contains(Command::attach));
    EXPECT_TRUE(shown().commands.contains(Command::dictation));
    EXPECT_FALSE(shown().commands.contains(Command::live)) << "no voice action supplied";
    delegate.canStartVoice = true;
    state.setFocused(true);
    // Offered only where they would do something.
    EXPECT_FALSE(shown().commands.contains(Command::send)) << "nothing to send";
    EXPECT_FALSE(shown().commands.contains(Command::focus)) << "the field has the focus already";
    EXPECT_TRUE(shown().commands.contains(Command::live));
    // The menu reads the same set that the presentation computes, so one set of checks covers
    // both.
    EXPECT_EQ(composer->menuTarget()->enabledCommands(), shown().commands);
    state.setDraft(QStringLiteral("Hello"));
    EXPECT_TRUE(shown().commands.contains(Command::send));
    // A draft with text hides dictation, so it has to be emptied before the dictation command is
    // tried.
    state.setDraft(QString());

    composer->menuTarget()->perform(Command::live);
    EXPECT_EQ(delegate.voiceStarts, 1);
    composer->menuTarget()->perform(Command::dictation);
    EXPECT_EQ(dictation.calls.last(), QStringLiteral("start"));
    // Starting a dictation gives up the text field's focus.
    EXPECT_FALSE(state.focused());
    dictation.set(State::recording);
    // While recording, dictation is the single command left, and performing it again stops the
    // take without sending it.
    EXPECT_EQ(shown().commands, DesktopMenuCommandSet{Command::dictation});
    composer->menuTarget()->perform(Command::dictation);
    EXPECT_EQ(dictation.calls.last(), QStringLiteral("stop(0)"));

    dictation.set(State::idle);
    // Four is the limit, so there is no room for a fifth and both ways of choosing files are
    // closed.
    state.setAttachments({attachment(), attachment(), attachment(), attachment()});
    EXPECT_FALSE(shown().commands.contains(Command::attach)) << "four attachments already";
    EXPECT_FALSE(composer->filesAction()->isEnabled());

    // This flag empties the menu's set as a whole, whatever the composer could do otherwise.
    flags([](ComposerFlags& f) { f.desktopCommandsEnabled = false; });
    EXPECT_TRUE(composer->menuTarget()->enabledCommands().isEmpty());
}

// Two chats in one window, as when a side chat is open over the main one kept alive behind it:
// the menu bar's items and their shortcuts reach only the composer of the chat in view.
TEST(ComposerMenuCommands, MenuItemsWithShortcutsReachTheComposerOfTheChatInView)
{
    // One chat with its own state, page and fakes, so that a command that goes to the wrong
    // composer shows up in the wrong record.
    struct Chat {
        ComposerState state;
        RecordingComposerDelegate delegate;
        FakeComposerDictation dictation;
        QWidget* page = nullptr;
        ComposerView* composer = nullptr;
    };
    QMainWindow window;
    auto* pages = new QWidget(&window);
    auto* layout = new QVBoxLayout(pages);
    window.setCentralWidget(pages);
    Chat main, side;
    for (Chat* chat : {&main, &side}) {
        chat->state.setFlags(readyFlags());
        chat->page = new QWidget(pages);
        auto* column = new QVBoxLayout(chat->page);
        chat->composer = new ComposerView(&chat->state, &chat->delegate, &chat->dictation, chat->page);
        column->addWidget(chat->composer);
        layout->addWidget(chat->page);
    }
    // The text is there from the start, so Send lacks only the focus.
    side.state.setDraft(QStringLiteral("for the side chat"));
    // Hidden, not deleted: the main composer is still there to catch a command by mistake.
    main.page->hide();
    AppDelegate app({}, {});
    app.buildMenu(window.menuBar());
    window.resize(640, 480);
    window.show();
    // Focus and shortcuts work in the active window. Some platforms don't let a program activate
    // one, and there the test would prove nothing, so it is skipped.
    QApplication::setActiveWindow(&window);
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform does not activate windows";

    // Looks through the menus one level deep for an item by its text. A title that isn't found
    // gives null, which the assertion below reports before a pointer is used.
    const auto item = [&](const QString& title) -> QAction* {
        for (QAction* menu : window.menuBar()->actions())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == title)
                    return a;
        return nullptr;
    };
    QAction* attach = item(QStringLiteral("Attach File…"));
    QAction* sendItem = item(QStringLiteral("Send Message"));
    QAction* focus = item(QStringLiteral("Focus Message"));
    QAction* dictate = item(QStringLiteral("Start/Stop Dictation"));
    ASSERT_TRUE(attach && sendItem && focus && dictate);
    // Qt maps its Ctrl modifier to the Command key on macOS, so one sequence serves the platforms.
    EXPECT_EQ(attach->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(sendItem->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}));
    EXPECT_EQ(focus->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(dictate->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D));

    EXPECT_FALSE(sendItem->isEnabled()) << "no message field has focus";
    focus->trigger();
    EXPECT_TRUE(side.state.focused());
    EXPECT_FALSE(main.state.focused());
    // The items keep their enabled state until the menu is refreshed, and the focus has just
    // changed what Send may do.
    app.refreshMenu();
    ASSERT_TRUE(sendItem->isEnabled());
    // Opening the File menu takes the keyboard from the field for as long as it shows: Send is still offered.
    auto* file = qobject_cast<QMenu*>(sendItem->parent());
    ASSERT_NE(file, nullptr);
    side.composer->textEdit()->setFocus();
    // popup returns at once, where exec would block the test until the menu closes.
    file->popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == file; }));
    // The composer must not count a popup as a loss of focus. If it did, Send would turn grey at
    // the moment the user opens the menu to choose it.
    EXPECT_TRUE(side.state.focused());
    EXPECT_TRUE(sendItem->isEnabled());
    file->close();
    sendItem->trigger();
    ASSERT_EQ(side.delegate.sent.size(), 1u);
    EXPECT_EQ(side.delegate.sent[0].text, QStringLiteral("for the side chat"));
    EXPECT_TRUE(main.delegate.sent.empty());

    // Back to the main chat: the commands follow it.
    side.page->hide();
    main.page->show();
    // The side chat has gone out of view, so the items have to be worked out again for the main
    // one.
    app.refreshMenu();
    dictate->trigger(); // an empty draft offers dictation
    EXPECT_EQ(main.dictation.calls, QStringList{QStringLiteral("start")});
    EXPECT_TRUE(side.dictation.calls.isEmpty());
    attach->trigger();
    // The file dialog is a child of the composer that opened it, so finding it by name under one
    // and not the other shows which of them got the command.
    EXPECT_TRUE(main.composer->findChild<QFileDialog*>(QStringLiteral("composer-files")));
    EXPECT_FALSE(side.composer->findChild<QFileDialog*>(QStringLiteral("composer-files")));
}

TEST_F(ComposerViewTest, PastedPicturesReachThePageTogetherWhileTextIsTyped)
{
    composer->textEdit()->setFocus();
    // The clipboard takes ownership of the data, so the test doesn't delete it.
    auto* picture = new QMimeData;
    // A picture with text takes both ways: the text goes into the field and the picture to the
    // page.
    picture->setImageData(ImageFixtures::solid(8, 8));
    picture->setText(QStringLiteral("caption"));
    QApplication::clipboard()->setMimeData(picture);
    // Two pastes with no event loop between them, so both pictures are waiting when it next turns.
    composer->textEdit()->paste();
    composer->textEdit()->paste();
    EXPECT_TRUE(delegate.received.empty()) << "delivered once the event loop turns";
    QCoreApplication::processEvents();
    ASSERT_EQ(delegate.received.size(), 1u) << "pictures of back-to-back pastes arrive in one hand-over";
    EXPECT_EQ(delegate.received[0].size(), 2);
    EXPECT_TRUE(delegate.received[0][0].isImage());
    // The text went in once for each paste and didn't wait for the pictures to be delivered.
    EXPECT_EQ(state.draft(), QStringLiteral("captioncaption"));

    QApplication::clipboard()->setText(QStringLiteral(" plain"));
    composer->textEdit()->paste();
    QCoreApplication::processEvents();
    // Still the one hand-over from before: a paste of plain text doesn't send the page an empty
    // list.
    EXPECT_EQ(delegate.received.size(), 1u);
    EXPECT_EQ(state.draft(), QStringLiteral("captioncaption plain"));

    // A disabled host swallows pictures: nothing inserted, nothing delivered.
    flags([](ComposerFlags& f) { f.enabled = false; });
    // A new object is needed, since the clipboard replaced and deleted the earlier one when the
    // plain text was set.
    auto* again = new QMimeData;
    again->setImageData(ImageFixtures::solid(8, 8));
    QApplication::clipboard()->setMimeData(again);
    composer->textEdit()->paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.received.size(), 1u);
    EXPECT_EQ(state.draft(), QStringLiteral("captioncaption plain"));
}

TEST_F(ComposerViewTest, DropsOfFilesAndPicturesAreTakenWholeAndTextAloneIsRefused)
{
    // Qt delivers the drag events of a scrolling text field to its viewport, so they are sent
    // there and not to the field.
    QWidget* target = composer->textEdit()->viewport();
    const QPoint at = target->rect().center();
    // Answers whether the drag would be welcome. In a real drag the drop depends on that answer,
    // so refusing here is enough to keep a drop out.
    const auto enter = [&](const QMimeData& mime) {
        QDragEnterEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    QMimeData text;
    text.setText(QStringLiteral("words"));
    EXPECT_FALSE(enter(text));
    QMimeData files;
    // The files needn't exist, because the items are handed to the recording page without being
    // opened.
    files.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.zip"))});
    EXPECT_TRUE(enter(files));
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_EQ(delegate.received.size(), 1u);
    EXPECT_EQ(delegate.received[0].size(), 2) << "every item goes; the page filters";

    // The same files that were welcome a moment ago are refused while a message is on its way.
    flags([](ComposerFlags& f) { f.sending = true; });
    EXPECT_FALSE(enter(files));
}

// Picked photos join one by one after what is attached, up to the room left; a camera shot
// joins last, and past the limit it is refused with the limit's sentence.
TEST_F(ComposerViewTest, PickedAndCapturedPhotosJoinAfterWhatIsAttached)
{
    const QString png = writeFile(QStringLiteral("p.png"), ImageFixtures::encode(ImageFixtures::solid(30, 20), "png"));
    const QByteArray shot = ImageFixtures::encode(ImageFixtures::solid(40, 30), "jpeg");
    state.setAttachments({attachment(QStringLiteral("first.txt"))});
    // The same file twice gives two attachments; duplicates aren't merged. One attached text file
    // and two photos make three.
    runTask(composer->attachments().addPickedPhotos({QUrl::fromLocalFile(png), QUrl::fromLocalFile(png)}));
    ASSERT_EQ(state.attachments().size(), 3u);
    EXPECT_EQ(state.attachments()[0].filename, QStringLiteral("first.txt"));
    // The PNG comes out as a JPEG: pictures are converted on the way in.
    EXPECT_EQ(state.attachments()[1].mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(state.attachments()[2].mimeType, QStringLiteral("image/jpeg"));
    runTask(composer->attachments().addCapturedPhoto(shot));
    ASSERT_EQ(state.attachments().size(), 4u);
    // The camera shot is 40 pixels wide and the picked photos 30, so the width proves that the
    // shot is in the last place.
    EXPECT_EQ(state.attachments()[3].pixelWidth, 40);
    EXPECT_FALSE(composer->attachments().preparing());
    EXPECT_FALSE(composer->attachments().error());

    // Four are attached already, so this fifth one must leave the list as it is and set the error.
    runTask(composer->attachments().addCapturedPhoto(shot));
    EXPECT_EQ(state.attachments().size(), 4u);
    EXPECT_EQ(composer->attachments().error(), QStringLiteral("You can attach up to four images."));
    runTask(composer->attachments().addPickedPhotos({QUrl::fromLocalFile(png)}));
    EXPECT_EQ(state.attachments().size(), 4u) << "no room, nothing joins";
    // A refusal has to end the preparing state as well, or the composer would look busy for good.
    EXPECT_FALSE(composer->attachments().preparing());
}

TEST_F(ComposerViewTest, ImportsAreAllOrNothingWithinTheLimits)
{
    const QString png = writeFile(QStringLiteral("p.png"), ImageFixtures::encode(ImageFixtures::solid(30, 20), "png"));
    const QString pdf = writeFile(QStringLiteral("d.pdf"), "%PDF-1.4\n%%EOF\n");
    // The bytes C3 A9 are an é in UTF-8, so this text passes the encoding check that the old CSV
    // below fails.
    const QString txt = writeFile(QStringLiteral("n.txt"), "caf\xC3\xA9\n");
    import({png, pdf, txt});
    ASSERT_EQ(state.attachments().size(), 3u);
    EXPECT_EQ(state.attachments()[0].mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(state.attachments()[1].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(state.attachments()[1].filename, QStringLiteral("d.pdf"));
    EXPECT_EQ(state.attachments()[2].mimeType, QStringLiteral("text/plain"));
    // Documents have no pixel size; zero stands for that.
    EXPECT_EQ(state.attachments()[2].pixelWidth, 0);
    EXPECT_EQ(composer->strip()->itemCount(), 3);

    struct Case {
        const char* name;
        QStringList paths;
        const char* error;
    };
    // Three files are attached, so there is room for one. Two more text files would make five, and
    // neither joins. 3145729 bytes is 3 × 1024 × 1024 + 1, one byte too many. In the old CSV, EF
    // and E9 stand alone as in a one-byte encoding, which isn't valid UTF-8.
    const Case cases[] = {
        {"two more than room", {txt, txt}, "You can attach up to four images."},
        {"a document over 3 MiB",
         {writeFile(QStringLiteral("big.pdf"), QByteArray(3145729, 'a'))},
         "That image couldn't be made small enough to send."},
        {"CSV in a legacy encoding",
         {writeFile(QStringLiteral("old.csv"), "na\xEFve,caf\xE9\n")},
         "That image couldn't be opened."},
        {"not a picture or document",
         {writeFile(QStringLiteral("a.zip"), "PK\x03\x04")},
         "Choose an image, PDF, plain text, or CSV file."},
    };
    // The cases can share one list because a failed import adds nothing: each starts with the same
    // three attachments.
    for (const Case& c : cases) {
        import(c.paths);
        EXPECT_EQ(composer->attachments().error(), QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(state.attachments().size(), 3u) << c.name;
        EXPECT_TRUE(composer->errorLabel()->isVisibleTo(composer.get())) << c.name;
        EXPECT_FALSE(composer->attachments().preparing()) << c.name;
    }
    import({writeFile(QStringLiteral("exact.csv"), QByteArray(3145728, 'a'))});
    // 3145728 bytes is exactly 3 × 1024 × 1024. With the case one byte larger, this shows that the
    // limit itself is still allowed.
    EXPECT_EQ(state.attachments().size(), 4u) << "a file of exactly the limit joins";
    EXPECT_EQ(state.attachments()[3].mimeType, QStringLiteral("text/csv"));

    // Removing the middle keeps the others in order.
    const QUuid middle = state.attachments()[1].id;
    // Takes the PDF out of picture, PDF, text and CSV; the text file then moves up to index 1.
    composer->attachments().removeImage(middle);
    ASSERT_EQ(state.attachments().size(), 3u);
    EXPECT_EQ(state.attachments()[1].mimeType, QStringLiteral("text/plain"));
    // A send clears the error line.
    composer->send();
    EXPECT_FALSE(composer->attachments().error());
}

TEST_F(ComposerViewTest, FilesChosenInTheRealDialogBecomeChips)
{
    const QString txt = writeFile(QStringLiteral("notes.txt"), "hello\n");
    const QString png =
        writeFile(QStringLiteral("view.png"), ImageFixtures::encode(ImageFixtures::solid(30, 20), "png"));
    // The lambda opens the dialog in its own way, and dialogName says which dialog must appear.
    struct Case {
        const char* way;
        std::function<void()> open;
        const char* dialogName;
        QStringList chosen;
    };
    const Case cases[] = {
        {"the Files item", [&] { composer->filesAction()->trigger(); }, "composer-files", {txt, png}},
        {"File > Attach File", [&] { composer->perform(Command::attach); }, "composer-files", {txt}},
        {"the Photo Library item", [&] { composer->photosAction()->trigger(); }, "composer-photos", {png}},
    };
    for (const Case& c : cases) {
        // Each way starts from an empty list, because the wait below compares the total with the
        // number of files chosen.
        while (!state.attachments().empty())
            composer->attachments().removeImage(state.attachments().front().id);
        // A guarded pointer, because the dialog may be deleted once a choice is made; it then
        // turns null instead of dangling.
        QPointer<QFileDialog> dialog = openedDialog(composer.get(), QString::fromUtf8(c.dialogName), c.open);
        ASSERT_TRUE(dialog && dialog->isVisible()) << c.way;
        ASSERT_TRUE(chooseInDialog(dialog, c.chosen)) << c.way;
        // The dialog closes before the files have been read, so the attachments have to be waited
        // for.
        ASSERT_TRUE(processEventsUntil([&] { return state.attachments().size() == size_t(c.chosen.size()); }))
            << c.way << ": " << state.attachments().size() << " attached";
        EXPECT_FALSE(composer->attachments().error()) << c.way;
        EXPECT_EQ(composer->strip()->itemCount(), c.chosen.size()) << c.way;
        // Both ends are accepted: the dialog may be deleted or merely hidden.
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << c.way;
    }
}

TEST_F(ComposerViewTest, DroppedFilesJoinOnlyUnderTheirOwnSessionAndAlwaysLeaveTheList)
{
    const QString txt = writeFile(QStringLiteral("n.txt"), "hello");
    // The page's token is "token-a", so these files belong to another session.
    state.setDroppedFiles({QUrl::fromLocalFile(txt)}, QStringLiteral("token-old"));
    // An emptied list means that the files were dealt with, whether they joined or not. Files left
    // there could be taken up again later.
    ASSERT_TRUE(processEventsUntil([&] { return state.droppedFiles().isEmpty(); }));
    EXPECT_TRUE(state.attachments().empty());
    EXPECT_FALSE(composer->attachments().error()) << "discarded without a message";

    // The same file under the page's current token; the token is the one thing that differs from
    // the refused drop.
    state.setDroppedFiles({QUrl::fromLocalFile(txt)}, QStringLiteral("token-a"));
    ASSERT_TRUE(processEventsUntil([&] { return state.droppedFiles().isEmpty(); }));
    EXPECT_EQ(state.attachments().size(), 1u);
}

TEST_F(ComposerViewTest, FilesImportedWhileTheAccountChangesNeverJoin)
{
    const QString txt = writeFile(QStringLiteral("n.txt"), "hello");
    // The account changes once the import has begun, while its files are read.
    QObject::connect(&composer->attachments(), &ComposerAttachments::changed, [this] {
        // Changes the token once preparing has begun. The import started under "token-a" and ends
        // under "token-b", so a check at the start alone would let the file join the wrong
        // account.
        if (composer->attachments().preparing())
            delegate.token = QStringLiteral("token-b");
    });
    import({txt});
    EXPECT_TRUE(state.attachments().empty());
    // The import was dropped, yet it still has to leave the preparing state.
    EXPECT_FALSE(composer->attachments().preparing());
    EXPECT_FALSE(composer->attachments().error()) << "dropped without a message";
}

TEST_F(ComposerViewTest, AttachMenuFollowsRoomAndTheComputersCamera)
{
    EXPECT_TRUE(composer->attachButton()->isEnabled());
    EXPECT_TRUE(composer->filesAction()->isEnabled());
    EXPECT_TRUE(composer->photosAction()->isEnabled());
    // Whether there is a camera depends on the machine running the test, so the item is compared
    // with the picker's own answer and not with a fixed value.
    EXPECT_EQ(composer->cameraAction()->isEnabled(), ConversationCameraPicker::isAvailable());
    flags([](ComposerFlags& f) { f.enabled = false; });
    EXPECT_FALSE(composer->attachButton()->isEnabled());
    EXPECT_FALSE(composer->pasteAction()->isEnabled());
}

TEST(ComposerDictationBar, FiguresOfTheWaveformAndTheClock)
{
    using Rules = ComposerDictationBarRules;
    // 32 levels rising evenly from 0 to 1, in steps of 1/31, so a place between two levels has a
    // value between theirs.
    std::vector<float> levels(32);
    for (int i = 0; i < 32; ++i)
        levels[size_t(i)] = float(i) / 31.0f;
    // 64 bars are spread over 32 levels so that the two ends meet. Evenly spaced, bar 1 lies at 1
    // × 31 / 63, about 0.49, between levels 0 and 1, so its height is strictly between theirs.
    EXPECT_DOUBLE_EQ(Rules::level(levels, 0, 64), levels[0]);
    EXPECT_DOUBLE_EQ(Rules::level(levels, 63, 64), levels[31]);
    EXPECT_GT(Rules::level(levels, 1, 64), levels[0]);
    EXPECT_LT(Rules::level(levels, 1, 64), levels[1]);
    // With one bar there is no distance to spread over, so this case needs its own answer.
    EXPECT_DOUBLE_EQ(Rules::level({0.3f, 0.9f}, 0, 1), 0.3f) << "one bar shows the first level";
    // Without levels the result is 0, even for a bar index above zero.
    EXPECT_DOUBLE_EQ(Rules::level({}, 5, 10), 0);
    // Half level gives 14. In proportion, 0.05 would give 1.4, so the 3 below is the least height
    // of a bar and keeps silence visible.
    EXPECT_DOUBLE_EQ(Rules::barHeight(0.5), 14);
    EXPECT_DOUBLE_EQ(Rules::barHeight(0.05), 3);
    // The count is held between limits: a narrow bar still gets one, and a very wide one stops at
    // 512.
    EXPECT_EQ(Rules::barCount(11), 1);
    EXPECT_EQ(Rules::barCount(10000), 512);
    // Parts of a second are dropped, not rounded: 75.9 becomes 75, which is one minute and 15
    // seconds.
    EXPECT_EQ(Rules::elapsed(75.9), QStringLiteral("1:15"));
    EXPECT_EQ(Rules::elapsed(5), QStringLiteral("0:05"));
    // Minutes aren't padded with a zero, while seconds have two digits.
    EXPECT_EQ(Rules::elapsed(600), QStringLiteral("10:00"));
}

TEST(ComposerDictationBar, EachStateOffersItsActions)
{
    FakeComposerDictation dictation;
    ComposerDictationBar bar(&dictation);
    bar.resize(400, 44);
    bar.show();
    dictation.set(State::recording);
    // The new time reaches the label through the changed signal, with no further call on the bar.
    dictation.setMeter({0.02f, 0.5f}, 75.9);
    EXPECT_EQ(bar.elapsedLabel()->text(), QStringLiteral("1:15"));
    EXPECT_TRUE(bar.transcribeAndSendButton()->isVisibleTo(&bar));
    // When the text must be reviewed, sending straight from the recording is no longer offered,
    // but stopping still is.
    bar.setRequiresReview(true);
    EXPECT_FALSE(bar.transcribeAndSendButton()->isVisibleTo(&bar));
    QTest::mouseClick(bar.stopButton(), Qt::LeftButton);
    EXPECT_EQ(dictation.calls.last(), QStringLiteral("stop(0)"));

    dictation.set(State::empty);
    EXPECT_EQ(bar.statusLabel()->text(), QStringLiteral("No speech detected"));
    // Cleared before the click, so the comparison covers the whole list of calls and their order.
    dictation.calls.clear();
    bar.findChildren<ComposerRetryButton*>().last()->click();
    // Trying again after silence first cancels the empty take, then starts a new one.
    EXPECT_EQ(dictation.calls, (QStringList{QStringLiteral("cancel"), QStringLiteral("start")}));

    dictation.set(State::failed);
    dictation.calls.clear();
    bar.retryButton()->click();
    // A failed take is kept and transcribed again, not recorded anew. The wish to send when ready
    // is switched off before that starts.
    EXPECT_EQ(dictation.calls, (QStringList{QStringLiteral("sendWhenReady=0"), QStringLiteral("transcribe")}));

    // The second argument marks a submission as pending, and that is what locks the cancel button.
    dictation.set(State::sending, true);
    EXPECT_FALSE(bar.cancelButton()->isEnabled()) << "a queued dictated message locks cancel";
    dictation.calls.clear();
    // A click on a disabled button has no effect in Qt, so no call reaches the dictation.
    bar.cancelButton()->click();
    EXPECT_TRUE(dictation.calls.isEmpty());
}

} // namespace
} // namespace tessary::test
