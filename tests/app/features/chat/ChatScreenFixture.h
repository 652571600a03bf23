/*
 * Gives the chat page tests a real app state and fakes for the voice, dictation, companion and
 * store that the page talks to. A test sets fields on the fakes, builds the page with make() or
 * shown(), then pushes changes in with set() or offer(), which emit the signals a page listens
 * for. What the page asks of the fakes ends up in their logs, and its outside effects end up in
 * the fixture's counters and lists. Events are run by settle(), so nothing proceeds behind the
 * test's back.
 */
#pragma once

#include "Tessary/features/chat/ConversationScreen.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/support/Wait.h"
#include "tests/support/FakeConversationScreenStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessary::test {

// start() and end() are logged and finish at once without changing the state; a test moves the
// state itself through set(). That keeps a request from the page apart from its outcome.
class FakeVoice : public ConversationScreenVoice {
public:
    State current = State::idle;
    bool isMinimized = false;
    std::optional<QString> voiceNotice;
    qint64 finalized = 0;
    QStringList log;

    void set(State state)
    {
        // The new state is stored before the signal goes out, so a slot that calls state() already
        // sees it. The signal is sent even if both states are equal.
        const State from = std::exchange(current, state);
        emit stateChanged(from, state);
    }
    State state() const override { return current; }
    bool minimized() const override { return isMinimized; }
    void setMinimized(bool m) override
    {
        isMinimized = m;
        log << (m ? QStringLiteral("minimize") : QStringLiteral("restore"));
    }
    std::optional<QString> notice() const override { return voiceNotice; }
    void clearNotice() override { voiceNotice.reset(); }
    qint64 finalizedCallVersion() const override { return finalized; }
    QCoro::Task<> start(QString token, QString sessionID, StartSource) override
    {
        // The token and session are written into the log, for example start:token-a:sess_1, so a
        // test can check which session was used. The start source is not recorded.
        log << QStringLiteral("start:%1:%2").arg(token, sessionID);
        co_return;
    }
    QCoro::Task<> end(bool flag) override
    {
        log << (flag ? QStringLiteral("end:true") : QStringLiteral("end:false"));
        co_return;
    }
};

// Dictation with the take and submission rules the page relies on.
class FakeDictation : public ConversationScreenDictation {
public:
    State current = State::idle;
    QString text;
    bool whenReady = false;
    QUuid turn = QUuid::createUuid();
    // Says whether there is a recorded take to send. Without one, pendingSubmission() gives
    // nothing and sendWhenReady() refuses, even if submission is set.
    bool hasTake = false;
    std::optional<Submission> submission;
    QStringList log;

    void set(State state)
    {
        const State from = std::exchange(current, state);
        emit stateChanged(from, state);
    }
    State state() const override { return current; }
    QString draft() const override { return text; }
    void setDraft(const QString& draft) override
    {
        text = draft;
        emit draftChanged();
    }
    bool sendWhenReady() const override { return whenReady; }
    QUuid turnID() const override { return turn; }
    std::optional<Submission> pendingSubmission() const override { return hasTake ? submission : std::nullopt; }
    void interrupt() override { log << QStringLiteral("interrupt"); }
    // Drops the take and its submission in either case, but clears the draft text just when scope
    // is true. The state and whenReady are left as they were.
    void reset(bool scope) override
    {
        log << QStringLiteral("reset");
        hasTake = false;
        submission.reset();
        if (scope)
            text.clear();
    }
    void restoreTake(const std::optional<QUuid>&, const std::optional<QString>&, const std::optional<QString>&,
                     bool) override
    {
        log << QStringLiteral("restoreTake");
    }
    std::optional<Submission> sendWhenReady(const QString& draft, const std::vector<ConversationPreparedImage>& images,
                                            const QuibbComposerContext& context) override
    {
        // With nothing to send, the wish to send when ready is dropped too.
        if (!hasTake) {
            whenReady = false;
            return std::nullopt;
        }
        // A submission that already exists is returned as it is, and the new draft and images are
        // ignored. Sending again therefore repeats the same content until delivery is confirmed or
        // the take is reset.
        if (submission)
            return submission;
        // Counts QChars: 4000 is accepted, 4001 is refused. A refusal keeps the take and the text,
        // so the draft can be shortened and sent again.
        if (draft.size() > 4000) {
            whenReady = false;
            return std::nullopt;
        }
        submission = Submission{draft, images, context.active};
        whenReady = false;
        // The draft is emptied as soon as the submission holds a copy. The state is assigned
        // directly, so this step emits neither stateChanged nor draftChanged.
        text.clear();
        current = State::sending;
        return submission;
    }
    void confirmDelivery(const QUuid& turnID, bool accepted) override
    {
        log << (accepted ? QStringLiteral("confirm:true") : QStringLiteral("confirm:false"));
        // A confirmation for another turn, or with nothing submitted, changes nothing, though it
        // has already been logged above.
        if (!hasTake || !submission || turnID != turn)
            return;
        if (accepted) {
            hasTake = false;
            submission.reset();
            current = State::idle;
        } else {
            // The take and the submission are kept, so a later sendWhenReady() returns the same
            // submission again.
            current = State::deliveryUncertain;
        }
    }
    void unblock() override
    {
        log << QStringLiteral("unblock");
        // Acts from the blocked state alone, so a call at any other time does not disturb a
        // recording or a sending in progress. It goes through set(), so stateChanged is emitted.
        if (current == State::blocked)
            set(State::idle);
    }
};

class FakeCompanion : public ConversationScreenCompanion {
public:
    bool isEnabled = false;
    std::optional<QString> companionNotice;
    qint64 version = 0;
    std::optional<Drop> pending;
    QStringList log;

    bool enabled() const override { return isEnabled; }
    std::optional<QString> notice() const override { return companionNotice; }
    qint64 dropVersion() const override { return version; }
    void connect(const std::optional<QUuid>&) override { log << QStringLiteral("connect"); }
    std::optional<Drop> takePendingDrop(const std::optional<QString>& token, const std::optional<QUuid>&) override
    {
        // Without a token the drop stays pending, so it can still be taken after signing in.
        if (!pending || !token)
            return std::nullopt;
        // Taking empties the slot in the same step, so a drop is handed out once.
        return std::exchange(pending, std::nullopt);
    }
    // The drop and the higher version are in place before changed() is emitted, so a slot can take
    // it right away. A second offer replaces one that has not been taken.
    void offer(Drop drop)
    {
        pending = std::move(drop);
        ++version;
        emit changed();
    }
};

// Runs several turns because handling one event may post another. Raise turns for a longer chain.
inline void settle(int turns = 5)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

// A chat page on fakes and a real app state (in-memory keychain, throwaway defaults), signed in.
class ChatScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        defaults = std::make_unique<QSettings>(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = defaults.get();
        appState = std::make_unique<AppState>(services);
        appState->setHasCompletedOnboarding(true);
        appState->setToken(QStringLiteral("token-a"));
        store.session = ConversationSession{QStringLiteral("sess_1"), QStringLiteral("in_progress")};
    }
    // The page has to go here and not with the members: the lists and counters its effects write
    // to are declared after it and would be destroyed first. The events left over then run while
    // the fakes still exist.
    void TearDown() override
    {
        page.reset();
        settle();
    }

    // Builds the page without making it appear. Set network and parsers before calling, as they
    // are passed in here; the callbacks assigned below replace any that a test put in the same
    // slots. A second call builds the new page before destroying the old one, and references to
    // the old page are then invalid.
    ConversationScreen& make(std::optional<QUuid> chatID = std::nullopt)
    {
        effects.openExternally = [this](const QUrl& url) { opened << url; };
        effects.playReplySound = [this] { ++sounds; };
        effects.softHaptic = [this] { ++haptics; };
        effects.announce = [this](const QString& text) { announced << text; };
        effects.resignFirstResponder = [this] { ++resigned; };
        effects.copyImage = [this](const QImage& image) { copied = image; };
        effects.openMiniApp = [this](const NativeConnectorDestination& d) { miniApps.push_back(d); };
        page = std::make_unique<ConversationScreen>(
            ConversationScreen::Ports{appState.get(), &store, &voice, &dictation, &companion, &clock}, chatID, effects,
            network, parsers);
        return *page;
    }
    // Settles after appear(), so work that the page queues on appearing is done before the test
    // looks at it.
    ConversationScreen& shown(std::optional<QUuid> chatID = std::nullopt)
    {
        make(chatID).appear();
        settle();
        return *page;
    }

    // Declared before defaults, so the directory is still there when the settings object is
    // destroyed and writes out what it holds.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> defaults;
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> appState;
    FakeConversationScreenStore store;
    FakeVoice voice;
    FakeDictation dictation;
    FakeCompanion companion;
    ManualClock clock;
    ConversationScreenEffects effects;
    ConversationScreenNetwork network;
    ConversationLinkParsers parsers;
    std::unique_ptr<ConversationScreen> page;

    QList<QUrl> opened;
    int sounds = 0;
    int haptics = 0;
    int resigned = 0;
    QStringList announced;
    QImage copied;
    std::vector<NativeConnectorDestination> miniApps;
};

} // namespace tessary::test
