#include "Tessary/ui/kit/ProgressSpinner.h"
#include "QuibbCharacter/QuibbAvatarView.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/chat/ChatScreenFixture.h"
#include "tests/support/FileDialogs.h"
#include "tests/support/ImageFixtures.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "Tessary/features/chat/ConversationTimelineRows.h"
#include "Tessary/features/chat/composer/ui/ComposerTextEdit.h"
#include "Tessary/features/chat/composer/ui/ComposerView.h"
#include "Tessary/features/chat/ui/ConversationDecoration.h"
#include "Tessary/features/chat/ui/ConversationHistoryView.h"
#include "Tessary/features/chat/ConversationView.h"
#include "Tessary/features/chat/ui/QuibbHeaderView.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace tessary;
using namespace tessary::test;

namespace {

// The chat page over the real store, the real client and the stand-in backend.
class ChatView : public APIClientFixture {
protected:
    // The base SetUp has to run first, since the server and the conversation client used below
    // belong to it. The view comes last because it takes pointers to the app state, the store and
    // the voice.
    void SetUp() override
    {
        APIClientFixture::SetUp();
        // A short step keeps the waits for a reply brief. A case that wants to see a half-finished
        // reply raises it before it sends.
        server->module<standin::ConversationModule>().replyStepMs = 1;
        // The settings live in an ini file inside the temporary folder, so a case starts without
        // values from an earlier one and leaves the user's own settings alone.
        defaults = std::make_unique<QSettings>(dir.filePath(QStringLiteral("d.ini")), QSettings::IniFormat);
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = defaults.get();
        appState = std::make_unique<AppState>(services);
        appState->setHasCompletedOnboarding(true);
        appState->setToken(server->accounts().signIn(QStringLiteral("+15550142")));
        // The shared pointer is built on an empty owner: it points at the fixture's client but
        // never deletes it. The client must therefore outlive the store, which TearDown sees to by
        // dropping the store before the base fixture.
        store = std::make_unique<ConversationStore>(
            std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), conversation.get()), [](const QString&) {},
            storeClock ? *storeClock : Clock::system());
        ConversationView::Inputs in;
        in.appState = appState.get();
        in.store = store.get();
        in.voice = &voice;
        // Analytics events are only counted here; their names and properties are ignored.
        in.effects.capture = [this](AnalyticsEventName, const std::map<AnalyticsPropertyKey, AnalyticsValue>&) {
            ++captured;
        };
        in.network.downloadFile = [this](QUrl url, QString token, QUuid id) {
            return conversation->downloadFile(std::move(url), std::move(token), id);
        };
        view = std::make_unique<ConversationView>(std::move(in));
        view->resize(960, 720);
        view->show();
    }
    // The order matters: the view goes first because it points into the store and the app state,
    // then the store is stopped and dropped while the client and the server it talks to still
    // exist, and only then does the base fixture take those down.
    void TearDown() override
    {
        view.reset();
        store->stop();
        store.reset();
        APIClientFixture::TearDown();
    }

    // TearDown leaves the app state to the destructor. Members are destroyed in reverse order of
    // declaration, so it goes before the keychain and the settings it was given pointers to; keep
    // it declared after them.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> defaults;
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<ConversationStore> store;
    FakeVoice voice;
    int captured = 0;
    std::unique_ptr<ConversationView> view;
    // It is read once, while SetUp makes the store, so a derived fixture has to set it before it
    // calls ChatView::SetUp. A later change has no effect on the store.
    Clock* storeClock = nullptr; // the store's clock; the system's unless a test sets one first

    // The assistant's name and look are known: the header shows the avatar, not the placeholder.
    void knowTheAssistant()
    {
        // A copy of the current preferences is changed and set back, so that the name is the only
        // one that differs.
        AssistantPreferences preferences = appState->assistantPreferences();
        preferences.name = QStringLiteral("Quibb");
        appState->setAssistantPreferences(preferences);
        appState->setAssistantAppearanceKnown(true);
    }
};

TEST_F(ChatView, AMessageTypedInTheComposerShowsAtOnceAndItsReplyStreamsIn)
{
    // At 30 ms a step the reply takes long enough for its partial texts to be laid out and noted
    // one after another.
    server->module<standin::ConversationModule>().replyStepMs = 30;
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    view->sync();
    EXPECT_EQ(view->contentArea(), view->emptyState());
    const auto labels = view->emptyState()->findChildren<MiniDesignLabel*>();
    // The checks below go by position, heading first and explanation second, so another label in
    // the empty state or a new order has to be followed here.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("What can I help with?"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Ask a question, share a file, or get something done."));
    EXPECT_GT(captured, 0) << "the header reported what it showed";

    ComposerTextEdit* field = view->composer()->textEdit();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("hello there"));
    // The draft is read through the page's port and not from the field, which shows that each
    // keystroke reached the page.
    EXPECT_EQ(view->page()->ports().dictation->draft(), QStringLiteral("hello there")) << "the draft is the page's";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(field->toPlainText().isEmpty());
    EXPECT_TRUE(view->page()->ports().dictation->draft().isEmpty());

    // The user's bubble is there before the backend answers.
    view->sync();
    ASSERT_EQ(view->contentArea(), view->history());
    ConversationHistoryView* history = view->history();
    ConversationTimelineRows* model = view->timelineModel();
    // Rows that are not messages may stand above the first bubble, so its row is asked for and not
    // taken to be 0. The watcher below starts from the row after it.
    const int mine = model->firstMessageRow();
    // A layout is asked for only after the rows have been laid out; visibleLayout can give null,
    // hence the assertion before it is used.
    history->layOutVisibleRows();
    const ConversationRowLayout* sent = history->visibleLayout(mine);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->outgoing);
    EXPECT_EQ(sent->copyableText, QStringLiteral("hello there"));

    // The reply streams into an assistant bubble under the working dots: what the timeline
    // shows after each change of the store.
    bool sawWorking = false;
    QStringList seen;
    // The watcher writes to locals of this test by reference, so it is disconnected as soon as the
    // reply is complete. With the view as context object the connection would also end with the
    // view.
    const auto watching = QObject::connect(store.get(), &ConversationStore::changed, view.get(), [&] {
        history->layOutVisibleRows();
        for (int row = mine + 1; row < model->rowCount(); ++row) {
            if (model->kind(row) == ConversationTimelineRows::Kind::working) {
                sawWorking = true;
            } else if (model->kind(row) == ConversationTimelineRows::Kind::message) {
                const ConversationRowLayout* reply = history->visibleLayout(row);
                // A text is noted only if it differs from the last one noted. Store changes that
                // leave the reply as it was therefore do not add to the count checked below.
                if (reply && !reply->outgoing && !reply->copyableText.isEmpty()
                    && (seen.isEmpty() || seen.back() != reply->copyableText))
                    seen << reply->copyableText;
            }
        }
    });
    // A completed status alone is not enough to wait for: the last row is checked to be a message
    // right afterwards, so the typing indicator has to be gone as well.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto& messages = store->messages();
        return messages.size() == 2 && messages.back().status == u"completed" && !store->showsTyping();
    }));
    QObject::disconnect(watching);
    EXPECT_TRUE(sawWorking) << "the working indicator showed while the reply streamed";
    // The finished reply, "You said: hello there", has four words, so growing a word at a time it
    // gives up to four different texts. Asking for more than two leaves room for steps that arrive
    // together.
    EXPECT_GT(seen.size(), 2) << "the reply arrived word by word: " << seen.join(u'|').toStdString();
    view->sync();
    history->layOutVisibleRows();
    const int last = model->rowCount() - 1;
    EXPECT_EQ(model->kind(last), ConversationTimelineRows::Kind::message) << "no working dots once it is done";
    const ConversationRowLayout* reply = history->visibleLayout(last);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->outgoing);
    EXPECT_EQ(reply->copyableText, QStringLiteral("You said: hello there"));
    // The offset equals its maximum when the history is scrolled to its end, so the view followed
    // the reply down as it grew.
    EXPECT_DOUBLE_EQ(history->offset(), history->maxOffset());
}

TEST_F(ChatView, APictureAndAPDFAttachedInTheComposerGoAsOneTurnAndShowInTheBubble)
{
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    const QString png = dir.filePath(QStringLiteral("view.png"));
    const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
    // These bytes are looked for whole in the request body further down, so the PDF has to be sent
    // exactly as it was on disk.
    const QByteArray pdfBytes("%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n");
    // The picture is a PNG on disk, yet the page is expected to prepare it as a JPEG; the case
    // therefore also covers the conversion, and takes the picture's name from the prepared
    // attachment.
    ASSERT_TRUE(PrivateFiles::write(png, ImageFixtures::encode(ImageFixtures::solid(300, 200), "png")));
    ASSERT_TRUE(PrivateFiles::write(pdf, pdfBytes));

    // The composer's own way in: the "Files" item of its attach menu and the dialog it opens.
    ComposerView* composer = view->composer();
    composer->filesAction()->trigger();
    auto* dialog = composer->findChild<QFileDialog*>(QStringLiteral("composer-files"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(chooseInDialog(dialog, {png, pdf}));
    // The attachments are prepared after the dialog has closed, so their number is waited for
    // instead of read at once.
    ASSERT_TRUE(processEventsUntil([&] { return view->page()->preparedImages().size() == 2; }))
        << "the attachments are the page's";
    // The dialog decides the order; what the bubble shows follows it.
    QString pictureName;
    // One loop fills three expectations in the page's own order: the bubble before the answer, the
    // bubble after it, and the parts the backend stores. If the PDF comes first, the bubble goes
    // from "local plan.pdf|local picture" to "chip plan.pdf|thumbnail " and the picture's name.
    // The stored parts begin with the text, which precedes the files in either order.
    QStringList local, shownByServer, storedParts{QStringLiteral("input_text")};
    for (const ConversationPreparedImage& prepared : view->page()->preparedImages()) {
        if (prepared.mimeType == u"application/pdf") {
            EXPECT_EQ(prepared.filename, QStringLiteral("plan.pdf"));
            local << QStringLiteral("local plan.pdf");
            shownByServer << QStringLiteral("chip plan.pdf");
            storedParts << QStringLiteral("file plan.pdf");
        } else {
            EXPECT_EQ(prepared.mimeType, QStringLiteral("image/jpeg"));
            pictureName = prepared.filename;
            local << QStringLiteral("local picture");
            shownByServer << QStringLiteral("thumbnail ") + pictureName;
            storedParts << QStringLiteral("image ") + pictureName;
        }
    }
    ASSERT_FALSE(pictureName.isEmpty());

    // What the user's bubble shows of its attachments: a thumbnail, its placeholder or a file chip.
    const auto attachmentsShown = [&] {
        // The view is synced and laid out on every call, so the function can be polled as a
        // condition and reports the bubble as it is at that moment. Without a layout for the row
        // it gives an empty string, which matches neither expectation.
        view->sync();
        ConversationHistoryView* history = view->history();
        history->layOutVisibleRows();
        const ConversationRowLayout* mine = history->visibleLayout(view->timelineModel()->firstMessageRow());
        QStringList shown;
        if (!mine)
            return std::string();
        using Kind = ConversationRowLayout::Part::Kind;
        // Parts of other kinds add nothing, so the result compares the attachments alone, in the
        // order the bubble shows them.
        for (const auto& part : mine->parts) {
            if (part.kind == Kind::localImage)
                shown << QStringLiteral("local picture");
            else if (part.kind == Kind::localFile)
                shown << QStringLiteral("local ") + part.title;
            else if (part.kind == Kind::image)
                shown << QStringLiteral("thumbnail ") + part.file->filename;
            else if (part.kind == Kind::imagePlaceholder)
                shown << QStringLiteral("placeholder ") + part.file->filename;
            else if (part.kind == Kind::attachment)
                shown << QStringLiteral("chip ") + part.file->filename;
        }
        return shown.join(u'|').toStdString();
    };
    // Requests recorded so far are dropped, so that the turn found below is the one sent by the
    // next two lines.
    server->clearRequests();
    QTest::keyClicks(composer->textEdit(), QStringLiteral("see attached"));
    QTest::keyClick(composer->textEdit(), Qt::Key_Return);
    // This is read with no events processed since the key press, so what the bubble shows cannot
    // depend on the backend's answer.
    EXPECT_EQ(attachmentsShown(), local.join(u'|').toStdString()) << "the bubble shows the local copies at once";
    EXPECT_TRUE(view->page()->preparedImages().empty());
    EXPECT_FALSE(composer->presentation().showsStrip);

    // The target is matched by its beginning, since a query may follow the path. As long as no
    // turn has been recorded the result is empty, which is why the wait below comes before the
    // first turn()->.
    const auto turn = [&]() -> std::optional<standin::RecordedRequest> {
        for (const auto& r : server->requests())
            if (r.target.startsWith("/api/v1/conversations/turns"))
                return r;
        return std::nullopt;
    };
    ASSERT_TRUE(processEventsUntil([&] { return turn().has_value(); }));
    EXPECT_TRUE(turn()->header("Content-Type").startsWith("multipart/form-data"));
    EXPECT_TRUE(turn()->body.contains("filename=\"" + pictureName.toUtf8() + "\""));
    EXPECT_TRUE(turn()->body.contains("filename=\"plan.pdf\""));
    EXPECT_TRUE(turn()->body.contains("Content-Type: application/pdf"));
    EXPECT_TRUE(turn()->body.contains(pdfBytes));

    ASSERT_TRUE(processEventsUntil([&] {
        const auto& messages = store->messages();
        return messages.size() == 2 && messages.back().status == u"completed" && !store->showsTyping();
    }));
    // What the backend kept of the turn: the text, the picture as an image, the PDF as a file.
    const ConversationPage stored =
        runTask(conversation->conversationPage(appState->token().value_or(QString()), std::nullopt));
    ASSERT_EQ(stored.data.size(), 2u);
    // Each part of the user's message becomes its type, followed by a space and the file name if
    // it has a file: "input_text" for the text, "file plan.pdf" for the PDF. The loop picks by
    // role because the page holds the assistant's reply too.
    QStringList types;
    for (const ConversationMessage& message : stored.data)
        if (message.role == u"user")
            for (const ConversationContent& part : message.content)
                types << part.type + (part.file ? u' ' + part.file->filename : QString());
    EXPECT_EQ(types, storedParts);

    // Then the backend's copies: the picture's thumbnail once downloaded, the PDF as a file chip.
    const std::string expected = shownByServer.join(u'|').toStdString();
    // While the picture is still loading the bubble can report "placeholder " and its name, which
    // differs from the expected "thumbnail ", so the wait goes on until the download has been
    // shown.
    EXPECT_TRUE(processEventsUntil([&] { return attachmentsShown() == expected; })) << attachmentsShown();
}

TEST(ConversationDecoration, TheCornerWashFadesOutInsideItsBoxWithoutAnEdge)
{
    // In the image of 400 by 200 the box leaves a margin of 50 pixels on all four sides, so paint
    // that spills over any edge lands on pixels the loop looks at.
    const QRect box(50, 50, 300, 100);
    for (const bool top : {true, false}) {
        QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency, the alpha of a pixel is exactly what the wash put
        // there.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read; an image should not be
            // read while a painter is still active on it.
            QPainter p(&image);
            ConversationDecoration::cornerWash(p, box, false, top);
        }
        int edge = 0;
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                // QRect counts its right and bottom as the last pixels inside, so the border is
                // columns 50 and 349 and rows 50 and 149. These count as edge together with
                // everything outside the box.
                const bool onBorder =
                    box.contains(x, y) && (x == box.left() || x == box.right() || y == box.top() || y == box.bottom());
                if (onBorder || !box.contains(x, y))
                    edge = std::max(edge, alpha);
                else
                    inside = std::max(inside, alpha);
            }
        }
        // Alpha runs from 0 to 255. Up to 2 passes as invisible at the edge, while at least one
        // pixel inside must reach 20, so a wash that draws nothing fails as well.
        EXPECT_LE(edge, 2) << (top ? "top" : "bottom") << ": the wash reaches its box's edge";
        EXPECT_GE(inside, 20) << "the wash shows";
    }
}

TEST_F(ChatView, ACallTakesTheComposerAreaAndTheLaunchpadCoversTheChat)
{
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    view->sync();
    EXPECT_TRUE(view->composerArea()->isVisible());
    // The call is still connecting, and that is already enough to take the composer away; the case
    // does not wait for it to be established.
    voice.set(LiveVoice::State::connecting);
    view->sync();
    EXPECT_FALSE(view->composerArea()->isVisible());
    // The call ends here so that the launchpad is checked without one.
    voice.set(LiveVoice::State::idle);

    view->setLaunchpadOpen(true);
    view->sync();
    EXPECT_TRUE(view->launchpad()->isVisible());
    EXPECT_FALSE(view->contentArea()->isVisible());
    EXPECT_FALSE(appState->isConversationVisible());
    view->setLaunchpadOpen(false);
    view->sync();
    EXPECT_TRUE(view->contentArea()->isVisible());
    EXPECT_TRUE(appState->isConversationVisible());
}

TEST_F(ChatView, TheOutlineShowsOnlyWhileADragTheChatWouldTakeHovers)
{
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    // The flag is set directly, with no drag simulated; the case covers what the view does with
    // it.
    view->page()->setFileDropTarget(true);
    view->sync();
    EXPECT_TRUE(view->showsDropOutline());
    // Nobody resets the drop target here: a changed draft alone has to take the outline away.
    view->page()->ports().dictation->setDraft(QStringLiteral("typing clears it"));
    view->sync();
    EXPECT_FALSE(view->showsDropOutline());
}

TEST_F(ChatView, TheHeaderNamesTheAssistantAndItsActivity)
{
    knowTheAssistant();
    view->sync();
    QuibbHeaderView* header = view->header();
    EXPECT_EQ(header->objectName(), QStringLiteral("quibb-activity-header"));
    // isVisibleTo asks whether the widget would show if the view did, so the answer does not
    // depend on the window's own state on the screen.
    EXPECT_TRUE(header->avatar()->isVisibleTo(view.get()));
    EXPECT_FALSE(header->placeholder()->isVisibleTo(view.get()));
    EXPECT_TRUE(header->accessibleName().startsWith(QStringLiteral("Quibb")));
    // The page is laid out for the header's steady height and not its present one, which may
    // change with the status line.
    EXPECT_EQ(view->page()->headerHeight(), header->steadyHeight());
}

// Counts what wakes the chat: timer events of its objects, and the paints of its widgets with the
// part of the screen each asked for.
class WakeCounter : public QObject {
public:
    // A filter on the application sees the events of all objects, those of other windows too, so
    // eventFilter sorts out what belongs to the chat before it counts.
    explicit WakeCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~WakeCounter() override { qApp->removeEventFilter(this); }

    int timers = 0;
    int paints = 0;
    QStringList woken;
    QRegion painted; // in global coordinates
    QStringList paintedBy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A timer is usually no widget, so it is traced to the window through its chain of
        // parents; QWidget::isAncestorOf below serves for widgets only.
        if (event->type() == QEvent::Timer && inWindow(watched)) {
            ++timers;
            woken << QString::fromLatin1(watched->metaObject()->className()) + u'/' + watched->objectName();
        } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == window_ || window_->isAncestorOf(widget)) {
                ++paints;
                // A paint region is in the widget's own coordinates. Moved to global ones, the
                // regions of different widgets can be joined and later compared with the avatar's
                // place on the screen.
                painted += static_cast<QPaintEvent*>(event)->region().translated(widget->mapToGlobal(QPoint(0, 0)));
                const QRect r = static_cast<QPaintEvent*>(event)->region().boundingRect();
                paintedBy << QStringLiteral("%1 %2x%3")
                                 .arg(QString::fromLatin1(widget->metaObject()->className()))
                                 .arg(r.width())
                                 .arg(r.height());
            }
        }
        // Events are only watched. Returning true would swallow the very timers and paints that
        // are being measured.
        return false;
    }

private:
    // The chat's own objects: the window and what it holds, its timers among them.
    bool inWindow(const QObject* object) const
    {
        // The walk starts at the object itself, so the window counts as its own; an object whose
        // parents do not lead to the window ends at null and counts as outside.
        for (; object; object = object->parent()) {
            if (object == window_)
                return true;
        }
        return false;
    }

    // The window is not owned and has to outlive the counter, which holds in both cases here: the
    // counter is a local and is gone before TearDown drops the view.
    QWidget* window_;
};

// The chat shown, focused and quiet: nothing wakes but the avatar's blink, which repaints its own
// square and nothing else; the rows beneath it are not drawn again.
TEST_F(ChatView, AtRestTheShownChatWakesOnlyForTheAvatarsBlink)
{
    knowTheAssistant();
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    ComposerTextEdit* field = view->composer()->textEdit();
    for (int i = 0; i < 6; ++i) {
        QTest::keyClicks(field, QStringLiteral("message %1").arg(i));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] {
            // After round i there are 2 * i + 2 messages, the user's and the reply to each: 2
            // after the first round, 12 after the sixth. Waiting for each reply keeps the next
            // message from being typed into an unfinished turn.
            return store->messages().size() == std::size_t(2 * i + 2) && store->messages().back().status == u"completed"
                   && !store->showsTyping();
        }));
    }
    // The avatar moves only in an active window, so the checks on its blink need the activation to
    // have arrived.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // A focused text field blinks its caret, as every text field does; what is measured is the rest.
    field->clearFocus();
    view->sync();
    QuibbAvatarView* avatar = view->header()->avatar();
    ASSERT_TRUE(avatar->isVisibleTo(view.get()));
    ASSERT_TRUE(avatar->moving());
    EXPECT_FALSE(avatar->animating()) << "a still face draws no frames";
    EXPECT_TRUE(avatar->scheduled()) << "it waits for its blink";
    QTest::qWait(200); // what the last reply left to draw

    // Its blink cycle starts again now: the next one comes 2.37 s later and lasts 0.22 s.
    avatar->setReaction(QuibbAvatarReaction::still);
    avatar->setReaction(QuibbAvatarReaction::blink);
    QTest::qWait(50); // its new pose drawn once
    ConversationHistoryView* history = view->history();
    // The history keeps a running total, so the number is taken now and only the difference is
    // judged.
    const quint64 rowsPainted = history->rowPaints();
    WakeCounter counter(view.get());
    // With the 50 ms above, this wait ends about 2050 ms into the cycle, 320 ms before the blink
    // is due at 2370. A longer wait here would run into it.
    QTest::qWait(2000);
    EXPECT_EQ(counter.timers, 0) << "nothing wakes before the blink: " << counter.woken.join(u' ').toStdString();
    EXPECT_EQ(counter.paints, 0);

    // This takes the cycle to about 2850 ms. The blink runs from 2370 to 2590, so it lies wholly
    // within this wait.
    QTest::qWait(800);
    EXPECT_GE(counter.timers, 2) << "the blink's frames";
    // Twelve events over the 220 ms of the blink are one about every 18 ms, so a timer that keeps
    // running for the rest of the wait exceeds the bound.
    EXPECT_LE(counter.timers, 12) << "only the blink's frames";
    // The square is in global coordinates, like the region the counter collects.
    const QRect square(avatar->mapToGlobal(QPoint(0, 0)), avatar->size());
    EXPECT_TRUE(QRegion(square).contains(counter.painted.boundingRect())
                || counter.painted.subtracted(square).isEmpty())
        << "painted beyond the avatar";
    // The bound allows two rows for each counted frame; with 12 frames that is 24 row paints at
    // most.
    EXPECT_LE(history->rowPaints() - rowsPainted, std::size_t(2) * std::size_t(counter.timers))
        << "at most the rows under the avatar, once per frame";
}

// The store on a clock of the test's, so that two minutes of silence pass at once.
class QuietChatView : public ChatView {
protected:
    // The clock has to be in place before the base SetUp, which is where the store is made and
    // given it.
    void SetUp() override
    {
        storeClock = &clock;
        ChatView::SetUp();
    }
    int requests(const char* path) const
    {
        // The target must be the path itself or the path with a query. "/api/v1/conversations"
        // thus does not count requests to "/api/v1/conversations/events", although it is the
        // beginning of their target.
        int count = 0;
        for (const auto& r : server->requests())
            count += r.method == "GET" && (r.target == path || r.target.startsWith(QByteArray(path) + '?')) ? 1 : 0;
        return count;
    }
    ManualClock clock;
};

// A stream closed by its own idle time-out after two quiet minutes opens again at once: the chat never
// says "Reconnecting…", and the newest page read again, with nothing new in it, draws nothing.
TEST_F(QuietChatView, AStreamReopenedAfterItsQuietSpellThatBringsNothingNewRepaintsNothing)
{
    knowTheAssistant();
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    ComposerTextEdit* field = view->composer()->textEdit();
    QTest::keyClicks(field, QStringLiteral("hello"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] {
        return store->messages().size() == 2 && store->messages().back().status == u"completed"
               && !store->showsTyping();
    }));
    field->clearFocus();
    view->sync();
    // Whatever the reply left to draw is drawn now, before the counting starts.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // repaint draws at once instead of queueing a paint, so no earlier change is left to be
    // counted later.
    view->repaint();
    auto& module = server->module<standin::ConversationModule>();
    // With exactly one stream open, ending the streams ends just that one, and a single new
    // request is the whole of the reopening.
    ASSERT_EQ(module.openStreamCount(), 1);

    ConversationHistoryView* history = view->history();
    const quint64 rowsPainted = history->rowPaints();
    const QString status = view->header()->statusLabel()->text();
    std::vector<ConversationStore::Field> fields;
    // The view is the context object, so the connection ends with it, and TearDown drops the view
    // before it stops the store.
    QObject::connect(store.get(), &ConversationStore::changed, view.get(),
                     [&](ConversationStore::Field f) { fields.push_back(f); });
    const int streamsBefore = requests("/api/v1/conversations/events");
    const int pagesBefore = requests("/api/v1/conversations");
    WakeCounter counter(view.get());

    // Time is moved on before the stream ends, so when the store learns of the end the silence
    // already lies behind it.
    clock.advance(std::chrono::seconds(101));
    module.endStreams();
    // The wait covers the new stream and the page read again, to the end of that read; only then
    // would anything new have reached the rows.
    ASSERT_TRUE(processEventsUntil([&] {
        return requests("/api/v1/conversations/events") == streamsBefore + 1 && store->isConnected()
               && requests("/api/v1/conversations") == pagesBefore + 1 && !store->isLoadingOlder();
    }));
    // One more round of events lets paints that are already queued happen before they are judged.
    QCoreApplication::processEvents();

    EXPECT_EQ(std::count(fields.begin(), fields.end(), ConversationStore::Field::interrupted), 0)
        << "a quiet stream's end is no break";
    EXPECT_EQ(view->header()->statusLabel()->text(), status);
    EXPECT_EQ(history->rowPaints(), rowsPainted) << "no row drawn again";
    // The avatar may blink during the wait, so its square is taken out and nothing may remain of
    // the painted region.
    const QRect avatar(view->header()->avatar()->mapToGlobal(QPoint(0, 0)), view->header()->avatar()->size());
    EXPECT_TRUE(counter.painted.subtracted(avatar).isEmpty())
        << "painted beyond the avatar's blink: " << counter.paintedBy.join(u' ').toStdString();
}

} // namespace
