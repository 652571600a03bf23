/*
 * Checks the rules that decide whether a dictation session may resume, insert its text or count as
 * activated, and whether the shared bridge state is warm. The rules take the current time as an
 * argument, so the tests place events at offsets in seconds from t0 and probe both sides of each
 * limit. Sessions and states start from helpers that pass the rule under test, and most cases then
 * change one detail. Where a case breaks two rules at once, the expected reason shows which check
 * comes first. The last tests cover the observation queue and the short handshake of a keyboard
 * practice.
 */
#include "TessaryCore/dictation/BridgeState.h"
#include "TessaryCore/dictation/SessionPolicy.h"
#include "tests/core/dictation/DictationFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessary;
using namespace tessary::test;

namespace {

constexpr double t0 = 700'000'000; // a whole number of seconds: offsets below stay exact

// An activated, activation-only keyboard session of account A, keyboard K and document D,
// activated at t0.
DictationSession activatedSession()
{
    // The time given to the constructor is three seconds before activation, so a rule that counted
    // from it instead of activatedAt would fail at the edges of the window.
    DictationSession s(sessionID, accountA, Source::keyboard, keyboardK, documentD, true, std::nullopt, at(t0 - 3));
    s.phase = Phase::activated;
    s.activatedAt = at(t0);
    s.updatedAt = at(t0);
    return s;
}

// A completed keyboard session of account A whose transcript goes to document D2, finished at t0.
DictationSession completedSession()
{
    DictationSession s(sessionID, accountA, Source::keyboard, keyboardK, documentD, false, std::nullopt, at(t0 - 20));
    s.phase = Phase::completed;
    s.text = QStringLiteral("Hello");
    s.keyboardVisible = true;
    // Differs from the document passed to the constructor, so the tests can tell which of the two
    // ids a rule compares with.
    s.insertionDocumentID = insertionD2;
    s.finishedAt = at(t0);
    return s;
}

// A warm engine at t0 + 1: heartbeat 0.5 s before, idle deadline a minute later.
BridgeState warmState()
{
    BridgeState state;
    state.heartbeat = at(t0 + 0.5);
    state.idleDeadline = at(t0 + 60);
    return state;
}

// The same timestamp goes to the session and to the observation, so age checks give the same
// result whichever of them is read.
RoradedObservation observation(const QUuid& account, double timestamp)
{
    DictationSession session(QUuid::createUuid(), account, Source::keyboard, std::nullopt, std::nullopt, false,
                             std::nullopt, at(timestamp));
    return RoradedObservation(RoradedEvent::dictation, RoradedOutcome::started, session, at(timestamp));
}

} // namespace

TEST(BridgeSessionRules, PolicyConstants)
{
    EXPECT_EQ(SessionPolicy::idleTimeout, 300);
    EXPECT_EQ(SessionPolicy::recordingLimit, 120);
    // The same figure as the age in seconds at which the queue tests below drop an observation.
    EXPECT_EQ(SessionPolicy::recoveryLifetime, 86'400);
}

TEST(BridgeSessionRules, Complete)
{
    DictationSession keyboard = activatedSession();
    // Set before complete() to show that a finish time already recorded is kept, while updatedAt
    // moves on to the completion time.
    keyboard.finishedAt = at(t0 + 1);
    keyboard.complete(QStringLiteral("Hi there"), at(t0 + 2));
    EXPECT_EQ(keyboard.phase, Phase::completed);
    EXPECT_EQ(keyboard.text, QString("Hi there"));
    EXPECT_EQ(keyboard.updatedAt, at(t0 + 2));
    EXPECT_EQ(keyboard.finishedAt, at(t0 + 1));
    EXPECT_EQ(keyboard.requiresExplicitInsertion, true); // keyboard visibility unknown

    DictationSession hidden = completedSession();
    // A keyboard known to be hidden is treated like one whose visibility is unknown.
    hidden.keyboardVisible = false;
    hidden.complete(QStringLiteral("x"), at(t0));
    EXPECT_EQ(hidden.requiresExplicitInsertion, true);

    DictationSession visible = completedSession();
    visible.complete(QStringLiteral("x"), at(t0));
    // With a visible keyboard the flag stays unset instead of becoming false.
    EXPECT_EQ(visible.requiresExplicitInsertion, std::nullopt);
    visible.requiresExplicitInsertion = true;
    visible.complete(QStringLiteral("y"), at(t0)); // never cleared here
    EXPECT_EQ(visible.requiresExplicitInsertion, true);

    // For an app session the keyboard's visibility plays no part: each of the three starting
    // values of the flag comes out unchanged.
    for (const std::optional<bool> before : {std::optional<bool>(), std::optional(false), std::optional(true)}) {
        DictationSession app(sessionID, accountA, Source::app, std::nullopt, std::nullopt, false, std::nullopt, at(t0));
        app.requiresExplicitInsertion = before;
        app.complete(QStringLiteral("x"), at(t0));
        EXPECT_EQ(app.requiresExplicitInsertion, before);
    }

    // A hidden keyboard's completed transcript waits for an explicit insertion.
    DictationSession waiting = completedSession();
    waiting.keyboardVisible.reset();
    waiting.complete(QStringLiteral("Hello"), at(t0));
    // Account and document match and only a second has passed, so the flag set by complete() is
    // the one reason left to hold the text back.
    EXPECT_EQ(waiting.insertionSkipReason(accountA, insertionD2, at(t0 + 1)), RoradedReason::notVisible);
}

TEST(BridgeSessionRules, FailureMessage)
{
    struct Case {
        std::optional<QString> failure;
        std::optional<RoradedReason> reason;
        const char* message;
    };
    // The failure code "interrupted", spelled exactly so, wins over the reason. Any other code is
    // passed over and the reason picks the message: "timeout" with rateLimited gives the rate
    // limit text. A reason without a text of its own, such as noSpeech, ends in the general
    // message, as does having neither.
    const Case cases[] = {
        {QString("interrupted"), RoradedReason::connection, "Recording interrupted."},
        {QString("interrupted"), std::nullopt, "Recording interrupted."},
        {QString("Interrupted"), std::nullopt, "Couldn't finish your dictation."},
        {std::nullopt, RoradedReason::connection, "Check your connection."},
        {QString("timeout"), RoradedReason::rateLimited, "Too many attempts. Try later."},
        {std::nullopt, RoradedReason::unavailable, "Service unavailable."},
        {std::nullopt, RoradedReason::noSpeech, "Couldn't finish your dictation."},
        {std::nullopt, std::nullopt, "Couldn't finish your dictation."},
    };
    for (const Case& c : cases) {
        // The session's phase stays completed, so the message depends on the code and the reason
        // and not on the phase being failed.
        DictationSession s = completedSession();
        s.failure = c.failure;
        s.failureReason = c.reason;
        EXPECT_EQ(s.failureMessage(), c.message);
    }
}

TEST(BridgeSessionRules, ActivationWindow)
{
    const DictationSession s = activatedSession();
    struct Case {
        double offset;
        bool open;
    };
    // The window includes the moment of activation and excludes the tenth second: 9.999 is open,
    // 10 is closed. A time before activation is outside it.
    for (const Case c : {Case{0, true}, Case{9.999, true}, Case{10, false}, Case{-1, false}, Case{-0.001, false}})
        EXPECT_EQ(s.activationWindowIsOpen(at(t0 + c.offset)), c.open) << c.offset;

    // Without activatedAt the window counts from updatedAt: t0 + 5 keeps it open at t0 + 14.5 and
    // closes it at t0 + 15.
    DictationSession fromUpdate = s;
    fromUpdate.activatedAt.reset();
    fromUpdate.updatedAt = at(t0 + 5);
    EXPECT_TRUE(fromUpdate.activationWindowIsOpen(at(t0 + 14.5)));
    EXPECT_FALSE(fromUpdate.activationWindowIsOpen(at(t0 + 15)));

    // activationOnly must be true; unset and false both close the window.
    DictationSession notOnly = s;
    notOnly.activationOnly.reset();
    EXPECT_FALSE(notOnly.activationWindowIsOpen(at(t0 + 1)));
    notOnly.activationOnly = false;
    EXPECT_FALSE(notOnly.activationWindowIsOpen(at(t0 + 1)));
    // The time still fits here, but the window belongs to the activated phase alone.
    DictationSession recording = s;
    recording.phase = Phase::recording;
    EXPECT_FALSE(recording.activationWindowIsOpen(at(t0 + 1)));
}

TEST(BridgeSessionRules, CanResumeAfterActivation)
{
    // One call passes, and each refusal after it differs from that call in a single argument or
    // field. Account, keyboard and document must all match, and the activation window must still
    // be open.
    const DictationSession s = activatedSession();
    const ReferenceTime now = at(t0 + 2);
    EXPECT_TRUE(s.canResumeAfterActivation(accountA, keyboardK, documentD, now));
    EXPECT_FALSE(s.canResumeAfterActivation(accountA, keyboardK, documentD, at(t0 + 10)));
    EXPECT_FALSE(s.canResumeAfterActivation(std::nullopt, keyboardK, documentD, now));
    EXPECT_FALSE(s.canResumeAfterActivation(accountB, keyboardK, documentD, now));
    EXPECT_FALSE(s.canResumeAfterActivation(accountA, QUuid::createUuid(), documentD, now));
    EXPECT_FALSE(s.canResumeAfterActivation(accountA, keyboardK, insertionD2, now));
    DictationSession app = s;
    app.source = Source::app;
    EXPECT_FALSE(app.canResumeAfterActivation(accountA, keyboardK, documentD, now));
    DictationSession noKeyboard = s;
    // A session that recorded no keyboard matches none, instead of accepting whichever one asks.
    noKeyboard.keyboardID.reset();
    EXPECT_FALSE(noKeyboard.canResumeAfterActivation(accountA, keyboardK, documentD, now));
}

// Walks through the reasons for not inserting a finished transcript; no reason means it may be
// inserted. The account is checked before the source, and missing or empty text before the wait
// for an explicit insertion, as the cases that break both rules show.
TEST(BridgeSessionRules, InsertionSkipReason)
{
    using R = RoradedReason;
    struct Case {
        const char* name;
        std::function<void(DictationSession&)> change;
        std::optional<QUuid> account;
        QUuid document;
        double offset; // seconds after finishedAt
        std::optional<R> reason;
    };
    const auto none = [](DictationSession&) {};
    // For the first five seconds after finishing, the limit included, the text may go to another
    // document. Finished at t0 for D2 and asked about D, it passes at t0 + 5 and gives
    // documentChanged at t0 + 5.001. A finish time in the future earns no such grace. Afterwards
    // the destination must be known and equal; without a finish time an equal document is still
    // enough. Text made only of spaces counts as text.
    const Case cases[] = {
        {"just finished, other document", none, accountA, documentD, 1, std::nullopt},
        {"exactly 5 s after finishing", none, accountA, documentD, 5, std::nullopt},
        {"5.001 s after finishing", none, accountA, documentD, 5.001, R::documentChanged},
        {"finished in the future", none, accountA, documentD, -0.5, R::documentChanged},
        {"later, same document", none, accountA, insertionD2, 30, std::nullopt},
        {"later, unknown destination", [](DictationSession& s) { s.insertionDocumentID.reset(); }, accountA, documentD,
         30, R::destinationUnknown},
        {"not finished, same document", [](DictationSession& s) { s.finishedAt.reset(); }, accountA, insertionD2, 30,
         std::nullopt},
        {"no account", none, std::nullopt, insertionD2, 1, R::accountChanged},
        {"other account", none, accountB, insertionD2, 1, R::accountChanged},
        {"other account before the source", [](DictationSession& s) { s.source = Source::app; }, accountB, insertionD2,
         1, R::accountChanged},
        {"app session", [](DictationSession& s) { s.source = Source::app; }, accountA, insertionD2, 1, R::wrongSource},
        {"activation-only session", [](DictationSession& s) { s.activationOnly = true; }, accountA, insertionD2, 1,
         R::wrongSource},
        {"activationOnly false", [](DictationSession& s) { s.activationOnly = false; }, accountA, insertionD2, 1,
         std::nullopt},
        {"still processing", [](DictationSession& s) { s.phase = Phase::processing; }, accountA, insertionD2, 1,
         R::notCompleted},
        {"already inserted", [](DictationSession& s) { s.phase = Phase::inserted; }, accountA, insertionD2, 1,
         R::notCompleted},
        {"no text", [](DictationSession& s) { s.text.reset(); }, accountA, insertionD2, 1, R::notCompleted},
        {"empty text before explicit insertion",
         [](DictationSession& s) {
             // Both fields are set on purpose: the expected notCompleted shows that the empty text
             // is reported ahead of notVisible.
             s.text = QString("");
             s.requiresExplicitInsertion = true;
         },
         accountA, insertionD2, 1, R::notCompleted},
        {"text of spaces", [](DictationSession& s) { s.text = QString("  "); }, accountA, insertionD2, 1, std::nullopt},
        {"explicit insertion", [](DictationSession& s) { s.requiresExplicitInsertion = true; }, accountA, insertionD2,
         1, R::notVisible},
        {"explicit insertion false", [](DictationSession& s) { s.requiresExplicitInsertion = false; }, accountA,
         insertionD2, 30, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new session for each case, so that one case's change can't leak into the next.
        DictationSession s = completedSession();
        c.change(s);
        const ReferenceTime now = at(t0 + c.offset);
        EXPECT_EQ(s.insertionSkipReason(c.account, c.document, now), c.reason) << c.name;
        // canAutoInsert must agree with the reason: true exactly when there is none. The random
        // keyboard id shows that the keyboard asking needn't be the one that started the session.
        EXPECT_EQ(s.canAutoInsert(c.account, QUuid::createUuid(), c.document, now), !c.reason) << c.name;
    }
}

TEST(BridgeSessionRules, ActivationSkipReason)
{
    using R = RoradedReason;
    // Ages in the case names are counted from this moment, so an activatedAt of t0 - 9 is ten
    // seconds old.
    const ReferenceTime now = at(t0 + 1);
    struct Case {
        const char* name;
        // Gets the bridge state as well as the session, because the heartbeat and the idle
        // deadline live in the state.
        std::function<void(DictationSession&, BridgeState&)> change;
        std::optional<QUuid> account;
        QUuid keyboard;
        QUuid document;
        bool visible;
        std::optional<R> reason;
    };
    const auto none = [](DictationSession&, BridgeState&) {};
    const QUuid otherKeyboard = QUuid::createUuid();
    // The first failing check names the reason, and the cases with two faults fix the order. The
    // source comes before the account, the reverse of insertionSkipReason. Expiry comes before
    // interruption, keyboard and document before visibility, and visibility before the heartbeat.
    // An activatedAt in the future passes here, while activationWindowIsOpen refuses a time before
    // activation. A heartbeat must be under 3 s old: from t0 - 2 it is exactly 3 s and stale, from
    // t0 - 1.5 it is 2.5 s and fine. The idle deadline must lie strictly ahead; a missing one
    // counts as expired.
    const Case cases[] = {
        {"goes on", none, accountA, keyboardK, documentD, true, std::nullopt},
        {"app session", [](DictationSession& s, BridgeState&) { s.source = Source::app; }, accountA, keyboardK,
         documentD, true, R::wrongSource},
        {"app session without account", [](DictationSession& s, BridgeState&) { s.source = Source::app; }, std::nullopt,
         keyboardK, documentD, true, R::wrongSource},
        {"no account", none, std::nullopt, keyboardK, documentD, true, R::accountChanged},
        {"other account", none, accountB, keyboardK, documentD, true, R::accountChanged},
        {"activated 10 s ago", [](DictationSession& s, BridgeState&) { s.activatedAt = at(t0 - 9); }, accountA,
         keyboardK, documentD, true, R::expired},
        {"activated 9.5 s ago", [](DictationSession& s, BridgeState&) { s.activatedAt = at(t0 - 8.5); }, accountA,
         keyboardK, documentD, true, std::nullopt},
        {"activated in the future", [](DictationSession& s, BridgeState&) { s.activatedAt = at(t0 + 100); }, accountA,
         keyboardK, documentD, true, std::nullopt},
        {"expired and interrupted",
         [](DictationSession& s, BridgeState&) {
             // The activation is 61 s old at this point, so expired is reported even though the
             // failure would otherwise give interrupted.
             s.activatedAt = at(t0 - 60);
             s.phase = Phase::failed;
             s.failure = QString("interrupted");
         },
         accountA, keyboardK, documentD, true, R::expired},
        {"interrupted",
         [](DictationSession& s, BridgeState&) {
             // Both parts are needed for interrupted: the failed phase and this exact code. The
             // cases that follow take away one or the other and end in notActivated.
             s.phase = Phase::failed;
             s.failure = QString("interrupted");
         },
         accountA, keyboardK, documentD, true, R::interrupted},
        {"failed otherwise",
         [](DictationSession& s, BridgeState&) {
             s.phase = Phase::failed;
             s.failure = QString("network");
         },
         accountA, keyboardK, documentD, true, R::notActivated},
        {"failed without a code", [](DictationSession& s, BridgeState&) { s.phase = Phase::failed; }, accountA,
         keyboardK, documentD, true, R::notActivated},
        {"interrupted but not failed",
         [](DictationSession& s, BridgeState&) {
             s.phase = Phase::cancelled;
             s.failure = QString("interrupted");
         },
         accountA, keyboardK, documentD, true, R::notActivated},
        {"still requested", [](DictationSession& s, BridgeState&) { s.phase = Phase::requested; }, accountA, keyboardK,
         documentD, true, R::notActivated},
        {"not activation-only", [](DictationSession& s, BridgeState&) { s.activationOnly.reset(); }, accountA,
         keyboardK, documentD, true, R::notActivated},
        {"other keyboard", none, accountA, otherKeyboard, documentD, false, R::keyboardRecreated},
        {"session without keyboard", [](DictationSession& s, BridgeState&) { s.keyboardID.reset(); }, accountA,
         keyboardK, documentD, true, R::keyboardRecreated},
        {"other document", none, accountA, keyboardK, insertionD2, false, R::documentChanged},
        {"session without document", [](DictationSession& s, BridgeState&) { s.documentID.reset(); }, accountA,
         keyboardK, documentD, true, R::documentChanged},
        {"hidden keyboard", [](DictationSession&, BridgeState& st) { st.heartbeat.reset(); }, accountA, keyboardK,
         documentD, false, R::notVisible},
        {"no heartbeat", [](DictationSession&, BridgeState& st) { st.heartbeat.reset(); }, accountA, keyboardK,
         documentD, true, R::missingHeartbeat},
        {"heartbeat exactly 3 s old", [](DictationSession&, BridgeState& st) { st.heartbeat = at(t0 - 2); }, accountA,
         keyboardK, documentD, true, R::staleHeartbeat},
        {"heartbeat 2.5 s old", [](DictationSession&, BridgeState& st) { st.heartbeat = at(t0 - 1.5); }, accountA,
         keyboardK, documentD, true, std::nullopt},
        {"idle deadline now", [](DictationSession&, BridgeState& st) { st.idleDeadline = at(t0 + 1); }, accountA,
         keyboardK, documentD, true, R::idleExpired},
        {"idle deadline 1 s ahead", [](DictationSession&, BridgeState& st) { st.idleDeadline = at(t0 + 2); }, accountA,
         keyboardK, documentD, true, std::nullopt},
        {"no idle deadline", [](DictationSession&, BridgeState& st) { st.idleDeadline.reset(); }, accountA, keyboardK,
         documentD, true, R::idleExpired},
    };
    for (const Case& c : cases) {
        DictationSession s = activatedSession();
        // Starts with a recent heartbeat and a deadline ahead, so a refusal comes from the change
        // made by the case.
        BridgeState state = warmState();
        c.change(s, state);
        EXPECT_EQ(s.activationSkipReason(c.account, c.keyboard, c.document, state, c.visible, now), c.reason) << c.name;
    }
}

TEST(BridgeSessionRules, IsWarm)
{
    struct Case {
        const char* name;
        std::optional<double> heartbeat; // offset from t0
        std::optional<double> idleDeadline;
        std::optional<Phase> phase;
        bool warm;
    };
    // The heartbeat is checked first, and at 3 s old even a recording isn't warm; one dated in the
    // future is accepted. After that, recording and finishRequested need no idle deadline, while
    // processing, completed or having no session need one strictly later than now: 0.001 s ahead
    // is warm, 0 is not.
    const Case cases[] = {
        {"no heartbeat", std::nullopt, 60, Phase::recording, false},
        {"heartbeat exactly 3 s old", -3, 60, Phase::recording, false},
        {"heartbeat 2.999 s old, idle", -2.999, 60, std::nullopt, true},
        {"heartbeat in the future", 5, 60, std::nullopt, true},
        {"recording without deadline", 0, std::nullopt, Phase::recording, true},
        {"finishing without deadline", 0, std::nullopt, Phase::finishRequested, true},
        {"processing without deadline", 0, std::nullopt, Phase::processing, false},
        {"deadline passed", 0, -1, Phase::completed, false},
        {"deadline is now", 0, 0, std::nullopt, false},
        {"deadline just ahead", 0, 0.001, std::nullopt, true},
    };
    for (const Case& c : cases) {
        BridgeState state;
        // An offset left out leaves the field unset, which is a case of its own and differs from
        // an offset of 0.
        if (c.heartbeat)
            state.heartbeat = at(t0 + *c.heartbeat);
        if (c.idleDeadline)
            state.idleDeadline = at(t0 + *c.idleDeadline);
        // Without a phase the state has no session at all, which covers an idle engine.
        if (c.phase) {
            state.session = completedSession();
            state.session->phase = *c.phase;
        }
        EXPECT_EQ(state.isWarm(at(t0)), c.warm) << c.name;
    }
}

TEST(BridgeSessionRules, ObservationQueue)
{
    BridgeState state;
    state.accountID = accountA;

    // Without full access, without a bound account, or for another account: nothing queued.
    state.appendObservation(observation(accountA, t0), false);
    // Compares the whole state, so a refused observation may not even leave an empty queue behind.
    EXPECT_EQ(state, (BridgeState{.accountID = accountA}));
    state.appendObservation(observation(accountB, t0), true);
    EXPECT_FALSE(state.observations);
    BridgeState unbound;
    unbound.appendObservation(observation(accountA, t0), true);
    EXPECT_FALSE(unbound.observations);

    // Sixteen at most: the seventeenth drops the first.
    std::vector<RoradedObservation> appended;
    // i runs from 0 to 16, one more than fits, so the queue ends up holding appended[1] to
    // appended[16].
    for (int i = 0; i < 17; ++i) {
        appended.push_back(observation(accountA, t0 + i));
        state.appendObservation(appended.back(), true);
    }
    // Stops the test on a wrong size, before front() and back() are used.
    ASSERT_EQ(state.observations->size(), 16u);
    EXPECT_EQ(state.observations->front(), appended[1]);
    EXPECT_EQ(state.observations->back(), appended[16]);

    // Another account's observation leaves the queue as it was.
    const auto before = state.observations;
    state.appendObservation(observation(accountB, t0 + 20), true);
    EXPECT_EQ(state.observations, before);

    // Appending drops queued observations a full day or more older than the new one and
    // those of an account no longer bound; later-dated ones stay.
    BridgeState aging;
    aging.accountID = accountA;
    // Measured from the new observation at t0 + 86'400, the first entry is exactly a day old and
    // goes, the second is half a second younger and stays. The third belongs to account B and
    // goes; the fourth is dated 100 s after the new one and stays.
    aging.observations = std::vector{observation(accountA, t0), observation(accountA, t0 + 0.5),
                                     observation(accountB, t0 + 1), observation(accountA, t0 + 86'500)};
    const RoradedObservation fresh = observation(accountA, t0 + 86'400);
    aging.appendObservation(fresh, true);
    ASSERT_EQ(aging.observations->size(), 3u);
    EXPECT_EQ((*aging.observations)[0].timestamp, at(t0 + 0.5));
    EXPECT_EQ((*aging.observations)[1].timestamp, at(t0 + 86'500));
    // The new observation goes to the end although the one before it has a later timestamp: the
    // queue keeps the order of appending and isn't sorted by time.
    EXPECT_EQ((*aging.observations)[2], fresh);
}

TEST(BridgeSessionRules, DrainObservations)
{
    BridgeState state;
    state.accountID = accountA;
    // Exactly a day old at the time of draining, which is already too old; the next one, half a
    // second younger, is still returned.
    const RoradedObservation old = observation(accountA, t0 - 86'400);
    const RoradedObservation recent = observation(accountA, t0 - 86'399.5);
    const RoradedObservation other = observation(accountB, t0);
    const RoradedObservation future = observation(accountA, t0 + 50);
    state.observations = std::vector{old, recent, other, future};
    EXPECT_EQ(state.drainObservations(accountA, at(t0)), (std::vector{recent, future}));
    // Draining empties the queue altogether, so the outdated entry and the one of account B are
    // discarded along with those returned.
    EXPECT_FALSE(state.observations);

    state.observations = std::vector{other};
    // Nothing fits account A, yet the queue is cleared all the same. Draining again with no queue
    // gives an empty list.
    EXPECT_TRUE(state.drainObservations(accountA, at(t0)).empty());
    EXPECT_FALSE(state.observations);
    EXPECT_TRUE(state.drainObservations(accountA, at(t0)).empty());
}

TEST(BridgeSessionRules, KeyboardPractice)
{
    KeyboardPractice practice(accountA, at(t0));
    struct Case {
        double offset;
        bool active;
    };
    // A practice request is active for two seconds from its start: 1.999 is inside, 2 is outside,
    // and so is a time before the start.
    for (const Case c : {Case{0, true}, Case{1.999, true}, Case{2, false}, Case{-0.5, false}})
        EXPECT_EQ(practice.isActive(accountA, at(t0 + c.offset)), c.active) << c.offset;
    EXPECT_FALSE(practice.isActive(std::nullopt, at(t0)));
    EXPECT_FALSE(practice.isActive(accountB, at(t0)));

    EXPECT_FALSE(practice.isAcknowledged(accountA, at(t0 + 0.5)));
    // An acknowledgement is made up of three fields, the time, the keyboard and the document; they
    // are filled in steps to show that two of them aren't enough.
    practice.acknowledgedAt = at(t0 + 0.5);
    practice.keyboardID = keyboardK;
    EXPECT_FALSE(practice.isAcknowledged(accountA, at(t0 + 0.6))); // no document yet
    practice.documentID = documentD;
    struct Ack {
        double offset;
        bool acknowledged;
    };
    // The acknowledgement holds for one second from acknowledgedAt, so from 0.5 up to but not
    // including 1.5. At 0.4 it hasn't happened yet.
    for (const Ack c : {Ack{0.5, true}, Ack{1.499, true}, Ack{1.5, false}, Ack{0.4, false}})
        EXPECT_EQ(practice.isAcknowledged(accountA, at(t0 + c.offset)), c.acknowledged) << c.offset;
    // The request itself must still be active.
    KeyboardPractice late = practice;
    // Taken alone, this acknowledgement would last until t0 + 2.9, but the request ends at t0 + 2:
    // 1.95 still counts and 2.05 doesn't.
    late.acknowledgedAt = at(t0 + 1.9);
    EXPECT_TRUE(late.isAcknowledged(accountA, at(t0 + 1.95)));
    EXPECT_FALSE(late.isAcknowledged(accountA, at(t0 + 2.05)));

    const ReferenceTime now = at(t0 + 1);
    // A match needs a current acknowledgement with the same account, keyboard and document. An id
    // missing from the question matches nothing.
    EXPECT_TRUE(practice.matches(accountA, keyboardK, documentD, now));
    EXPECT_FALSE(practice.matches(accountA, keyboardK, insertionD2, now));
    EXPECT_FALSE(practice.matches(accountA, std::nullopt, documentD, now));
    EXPECT_FALSE(practice.matches(accountA, keyboardK, std::nullopt, now));
    EXPECT_FALSE(practice.matches(accountB, keyboardK, documentD, now));
    // The request is active until t0 + 2, so this refusal comes from the acknowledgement, which
    // ran out at t0 + 1.5.
    EXPECT_FALSE(practice.matches(accountA, keyboardK, documentD, at(t0 + 1.5)));
}
