/*
 * Tests the list, detail and history stores without widgets. The fake client keeps each request in
 * a vector, and a test answers or fails it by index whenever it likes, so answers can come late,
 * out of turn or after a cancel. settle() has to run before the state is read, as an answer
 * doesn't reach the store at once. The stores read the account's token through session.source(),
 * so changing session.token between request and answer plays a switch of account.
 */
#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/scheduled/ScheduledDetailStore.h"
#include "TessaryCore/scheduled/ScheduledHistoryStore.h"
#include "TessaryCore/scheduled/ScheduledListStore.h"
#include "tests/assistant/FakeAssistantClients.h"
#include "tests/support/ScopedLocale.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// Covers both variants of the list, and how a failed load differs with and without rows from
// before.
TEST(ScheduledList, TheCurrentVariantShowsActiveSchedulesOfThisChatAndFailuresKeepTheRows)
{
    FakeScheduledClient client;
    Session session;
    ManualClock clock;
    ScheduledListStore current(client, false, session.source(), clock);
    current.load();
    ASSERT_EQ(client.lists.size(), 1u);
    EXPECT_FALSE(client.lists[0].get<0>());
    // No outcome exists until the first load has ended.
    EXPECT_EQ(current.outcome(), std::nullopt);
    // Only "a" passes: "b" is paused, "c" is not of the current chat, and "d" has the status
    // "Active", which doesn't match because case counts.
    client.lists[0].answer(
        {schedule("a"), schedule("b", "paused"), schedule("c", "active", false), schedule("d", "Active")});
    settle();
    ASSERT_EQ(current.items().size(), 1u);
    EXPECT_EQ(current.items()[0].id, QStringLiteral("a"));
    EXPECT_EQ(current.outcome(), MiniAppLoadVisit::Outcome::ready);

    current.load();
    // A failure with rows already loaded keeps them and is reported as partial. The store for all
    // schedules below has none yet, so its failure is an error.
    client.lists[1].failStatus(500);
    settle();
    EXPECT_EQ(current.error(), QString::fromUtf8(ScheduledListStore::failureText));
    EXPECT_EQ(current.items().size(), 1u);
    EXPECT_EQ(current.outcome(), MiniAppLoadVisit::Outcome::partial);

    ScheduledListStore all(client, true, session.source(), clock);
    all.load();
    EXPECT_TRUE(client.lists[2].get<0>());
    client.lists[2].failStatus(404);
    settle();
    EXPECT_EQ(all.outcome(), MiniAppLoadVisit::Outcome::error);
    all.load();
    // Neither schedule would pass the filter of the current variant; here both stay. The good
    // answer also clears the error of the load before.
    client.lists[3].answer({schedule("b", "paused"), schedule("c", "completed", false)});
    settle();
    EXPECT_EQ(all.items().size(), 2u);
    EXPECT_FALSE(all.error());
}

// A load's answer counts only if the account is still the one it was sent for and its token wasn't
// cancelled.
TEST(ScheduledList, AnswersForAnotherAccountOrACancelledLoadAreDropped)
{
    FakeScheduledClient client;
    Session session;
    ManualClock clock;
    ScheduledListStore list(client, true, session.source(), clock);
    CancellationToken keyed;
    list.load(keyed);
    session.token = QStringLiteral("tok-b");
    list.tokenChanged();
    // Goes out while the old account's request is still open, so two answers are due and the first
    // one to arrive is the stale one.
    list.load();
    client.lists[0].answer({schedule("old")});
    settle();
    EXPECT_TRUE(list.items().empty());
    EXPECT_FALSE(list.loaded());
    EXPECT_FALSE(list.loading()); // the first to finish ends the flag
    client.lists[1].answer({schedule("new")});
    settle();
    ASSERT_EQ(list.items().size(), 1u);

    list.load(keyed);
    // The cancel comes before the failure is delivered, so the failure must not show as an error.
    keyed.cancel();
    client.lists[2].failStatus(500);
    settle();
    EXPECT_FALSE(list.error());

    session.token.reset();
    list.load();
    EXPECT_EQ(client.lists.size(), 3u); // signed out: nothing sent
    // Only the difference between the keys is checked, not their form. A change made in the detail
    // has to give the list a new one.
    const QString key = list.loadKey();
    list.changedInDetail();
    EXPECT_NE(list.loadKey(), key);
}

// Checks the limit from both sides: at 4999 ms there is no notice, and one millisecond later there
// is.
TEST(ScheduledList, TheSlowNoticeShowsAfterFiveSecondsOfLoadingAndGoesWithIt)
{
    FakeScheduledClient client;
    Session session;
    ManualClock clock;
    ScheduledListStore list(client, false, session.source(), clock);
    list.load();
    clock.advance(std::chrono::milliseconds(4999));
    settle();
    EXPECT_FALSE(list.slow());
    clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_TRUE(list.slow());
    client.lists[0].answer({});
    settle();
    EXPECT_FALSE(list.slow());
    // The wait behind the notice must end with the load; a sleeper left over could raise the
    // notice after the list has loaded.
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_EQ(list.outcome(), MiniAppLoadVisit::Outcome::empty);
    EXPECT_TRUE(list.showsEmpty());
}

// Opens detail stores on a fake client and counts what they report: changes for the list to take
// up, and requests to close the screen.
class ScheduleDetail : public ::testing::Test {
protected:
    // Returns shared ownership because a running request can hold the store too, so a test may
    // drop its own pointer midway. The callbacks capture the fixture, and both counters add up
    // over all stores that a test opens.
    std::shared_ptr<ScheduledDetailStore> open(NativeSchedule s = schedule("s1"))
    {
        auto made = ScheduledDetailStore::create(std::move(s), client, session.source(), [this] { ++changes; });
        QObject::connect(made.get(), &ScheduledDetailStore::closeRequested, [this] { ++closes; });
        return made;
    }

    FakeScheduledClient client;
    Session session;
    int changes = 0;
    int closes = 0;
};

// Follows one store through a good pause, a resume with an unknown end, a failed check and a good
// check. The indexes into the client's vectors follow the order in which requests were sent.
TEST_F(ScheduleDetail, APauseTakesTheReturnedCopyAndAFailedOneStaysUnconfirmedUntilAStatusCheck)
{
    using State = ScheduledDetailStore::State;
    auto detail = open();
    EXPECT_EQ(detail->menu()[0].title, QStringLiteral("Pause"));
    detail->pauseOrResume();
    EXPECT_EQ(detail->state(), State::changing);
    detail->pauseOrResume(); // a second tap sends nothing
    ASSERT_EQ(client.changes.size(), 1u);
    EXPECT_EQ(client.changes[0].get<1>(), QStringLiteral("pause"));
    // The server's copy replaces the one on show, so the status and the first menu title change
    // together and the list is told once.
    client.changes[0].answer(schedule("s1", "paused"));
    settle();
    EXPECT_EQ(detail->state(), State::idle);
    EXPECT_EQ(detail->job().status, QStringLiteral("paused"));
    EXPECT_EQ(detail->menu()[0].title, QStringLiteral("Resume"));
    EXPECT_EQ(changes, 1);

    detail->pauseOrResume();
    EXPECT_EQ(client.changes[1].get<1>(), QStringLiteral("resume"));
    // A network error doesn't say whether the server applied the resume, so the store neither
    // keeps the old status as certain nor takes the new one.
    client.changes[1].fail(APIError::networkError({}));
    settle();
    EXPECT_EQ(detail->state(), State::unconfirmed);
    EXPECT_EQ(detail->error(), QString::fromUtf8(ScheduledDetailStore::unconfirmedText));
    EXPECT_FALSE(detail->actionsEnabled());
    detail->perform(QStringLiteral("delete")); // blocked while unconfirmed
    EXPECT_TRUE(client.deletes.empty());

    detail->refreshStatus();
    EXPECT_EQ(detail->state(), State::checking);
    client.reads[0].failStatus(500);
    settle();
    EXPECT_EQ(detail->state(), State::checkFailed);
    EXPECT_EQ(detail->error(), QString::fromUtf8(ScheduledDetailStore::checkFailedText));
    // A failed check doesn't block the next one; it is the way out of this state.
    detail->refreshStatus();
    client.reads[1].answer(schedule("s1", "active"));
    settle();
    EXPECT_EQ(detail->state(), State::idle);
    EXPECT_FALSE(detail->error());
    // One change for the pause and one for the check that found the schedule. The failed resume
    // and the failed check add none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(closes, 0);
}

// The same 404 is read in two ways: after a delete it proves that the delete worked, after a pause
// it proves nothing.
TEST_F(ScheduleDetail, ADeleteThatAppliedButFailedToReportIsConfirmedByTheMissingSchedule)
{
    auto detail = open();
    detail->perform(QStringLiteral("delete"));
    client.deletes[0].failStatus(500);
    settle();
    EXPECT_TRUE(detail->uncertain());
    detail->refreshStatus();
    // The missing schedule settles the delete, so the change is reported and the screen asked to
    // close, as if the delete had answered well.
    client.reads[0].failStatus(404);
    settle();
    EXPECT_FALSE(detail->uncertain());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(closes, 1);

    // After an unconfirmed pause a 404 is only a failed check.
    auto paused = open(schedule("s2"));
    paused->perform(QStringLiteral("pause"));
    client.changes[0].failStatus(500);
    settle();
    paused->refreshStatus();
    client.reads[1].failStatus(404);
    settle();
    EXPECT_EQ(paused->state(), ScheduledDetailStore::State::checkFailed);
    EXPECT_EQ(closes, 1);
}

// Two separate rules: closing the screen doesn't stop a change, but a change of account makes its
// answer worthless.
TEST_F(ScheduleDetail, AChangeRunsToItsEndAfterTheScreenWentButNotForAnotherAccount)
{
    auto detail = open();
    detail->perform(QStringLiteral("delete"));
    detail.reset(); // the screen went with the delete in flight
    // The test holds no pointer any more, so the running delete must keep the store alive itself.
    // Otherwise neither the list nor the screen's owner would hear of the result.
    client.deletes[0].answer(true);
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(closes, 1);

    auto other = open(schedule("s3"));
    other->perform(QStringLiteral("pause"));
    session.token = QStringLiteral("tok-b");
    // The failure belongs to tok-a while tok-b is signed in, so the store goes back to idle
    // instead of calling the change unconfirmed.
    client.changes[0].failStatus(500);
    settle();
    EXPECT_EQ(other->state(), ScheduledDetailStore::State::idle);
    other->refreshStatus();
    session.token = QStringLiteral("tok-c");
    // Sent for tok-b and answered under tok-c: the paused copy is dropped and the status stays
    // active. The one change counted is still that of the delete above.
    client.reads[0].answer(schedule("s3", "paused"));
    settle();
    EXPECT_EQ(other->job().status, QStringLiteral("active"));
    EXPECT_EQ(changes, 1);
}

// What a status check's answer may still do once the account changed or the screen went while it ran:
// a failure is always said, and nothing the check found reaches a screen or a list of another account.
TEST_F(ScheduleDetail, AFailedStatusCheckIsSaidWhoeverIsSignedInAndAStaleOneChangesNothingElse)
{
    using State = ScheduledDetailStore::State;
    // What happens between sending the check and its answer.
    enum class Then { nothing, switched, signedOut, closed };
    // How the check ends. Only "gone" follows a failed delete; the others follow a failed pause.
    enum class Answer { found, failure, gone, cancelled };
    const struct {
        const char* name;
        Then then;
        Answer answer;
        State state; // none to read when the screen went
        const char* status;
        int changes;
        int closes;
    } cases[] = {
        {"same account, found", Then::nothing, Answer::found, State::idle, "paused", 1, 0},
        {"same account, failed", Then::nothing, Answer::failure, State::checkFailed, "active", 0, 0},
        {"same account, gone after a delete", Then::nothing, Answer::gone, State::idle, "active", 1, 1},
        // A check that stopped before it found anything checked nothing: busy ends, the change stays
        // unconfirmed.
        {"same account, cancelled", Then::nothing, Answer::cancelled, State::unconfirmed, "active", 0, 0},
        {"switched, found", Then::switched, Answer::found, State::unconfirmed, "active", 0, 0},
        {"switched, failed", Then::switched, Answer::failure, State::checkFailed, "active", 0, 0},
        {"switched, gone after a delete", Then::switched, Answer::gone, State::checkFailed, "active", 0, 0},
        {"signed out, found", Then::signedOut, Answer::found, State::unconfirmed, "active", 0, 0},
        {"signed out, failed", Then::signedOut, Answer::failure, State::checkFailed, "active", 0, 0},
        {"screen closed, found", Then::closed, Answer::found, State::idle, "paused", 1, 0},
        {"screen closed, failed", Then::closed, Answer::failure, State::idle, "active", 0, 0},
        {"screen closed, gone after a delete", Then::closed, Answer::gone, State::idle, "active", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture, so the token, the counters and the recorded requests start
        // afresh. Otherwise index 0 would be a request of an earlier case.
        session.token = QStringLiteral("tok-a");
        changes = 0;
        closes = 0;
        client.changes.clear();
        client.deletes.clear();
        client.reads.clear();
        auto detail = open();
        // Both branches end with a 500, which leaves the change unconfirmed; that is the state a
        // check starts from here.
        if (c.answer == Answer::gone) {
            detail->perform(QStringLiteral("delete"));
            client.deletes[0].failStatus(500);
        } else {
            detail->perform(QStringLiteral("pause"));
            client.changes[0].failStatus(500);
        }
        settle();
        ASSERT_EQ(detail->state(), State::unconfirmed);
        detail->refreshStatus();
        detail->refreshStatus(); // a second tap while it runs sends nothing
        ASSERT_EQ(client.reads.size(), 1u);
        // Taken before the pointer may be reset below. A weak pointer doesn't keep the store
        // alive, so it can show later whether anything else still does.
        std::weak_ptr<ScheduledDetailStore> held = detail;
        switch (c.then) {
        case Then::nothing: break;
        case Then::switched: session.token = QStringLiteral("tok-b"); break;
        case Then::signedOut: session.token.reset(); break;
        case Then::closed: detail.reset(); break;
        }
        switch (c.answer) {
        case Answer::found: client.reads[0].answer(schedule("s1", "paused")); break;
        case Answer::failure: client.reads[0].failStatus(500); break;
        case Answer::gone: client.reads[0].failStatus(404); break;
        // A cancellation is no HTTP status, so it is passed in as an exception.
        case Answer::cancelled: client.reads[0].pending->answer(std::make_exception_ptr(CancellationError())); break;
        }
        settle();
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(closes, c.closes);
        // Empty only in the cases that closed the screen. With no store left to read, the counters
        // and its release are all there is to check.
        if (!detail) {
            EXPECT_TRUE(held.expired()) << "the check let the screen's store go once it ended";
            continue;
        }
        EXPECT_EQ(detail->state(), c.state);
        // Whatever the answer was, the check must end, or the screen would stay busy for good.
        EXPECT_FALSE(detail->busy());
        EXPECT_EQ(detail->job().status, QString::fromUtf8(c.status));
        if (c.state == State::checkFailed) {
            EXPECT_EQ(detail->error(), QString::fromUtf8(ScheduledDetailStore::checkFailedText));
        }
        // A switched account must not leave the store stuck: from both unconfirmed and checkFailed
        // another check can run, now with the new token.
        if (c.then != Then::switched)
            continue;
        // A newer check runs for the account signed in now, and what it finds is shown.
        detail->refreshStatus();
        ASSERT_EQ(client.reads.size(), 2u);
        EXPECT_EQ(client.reads[1].get<1>(), QStringLiteral("tok-b"));
        client.reads[1].answer(schedule("s1", "paused"));
        settle();
        EXPECT_EQ(detail->state(), State::idle);
        EXPECT_EQ(detail->job().status, QStringLiteral("paused"));
        EXPECT_EQ(changes, 1);
    }
}

// Pause and Resume need a schedule of the current chat with the exact status "active" or "paused".
// In every other case shown, Delete alone is offered.
TEST_F(ScheduleDetail, AnEarlierScheduleCanOnlyBeDeleted)
{
    const struct {
        const char* status;
        bool current;
        std::vector<QString> items;
    } cases[] = {
        {"active", true, {QStringLiteral("Pause"), QStringLiteral("Delete")}},
        {"paused", true, {QStringLiteral("Resume"), QStringLiteral("Delete")}},
        {"Paused", true, {QStringLiteral("Delete")}},
        {"completed", true, {QStringLiteral("Delete")}},
        {"active", false, {QStringLiteral("Delete")}},
    };
    for (const auto& c : cases) {
        auto detail = open(schedule("x", c.status, c.current));
        std::vector<QString> titles;
        for (const auto& item : detail->menu())
            titles.push_back(item.title);
        EXPECT_EQ(titles, c.items) << c.status;
        // Changing the timing depends on the current flag and not on the status: a completed
        // schedule still shows it, an active one that isn't current doesn't.
        EXPECT_EQ(detail->showsChange(), c.current);
    }
    // Only truly empty instructions get the placeholder; three spaces are shown as they are.
    NativeSchedule blank = schedule("y");
    blank.instructions.clear();
    EXPECT_EQ(open(blank)->instructionsText(), QStringLiteral("No task instructions available."));
    blank.instructions = QStringLiteral("   ");
    EXPECT_EQ(open(blank)->instructionsText(), QStringLiteral("   "));
}

// Pages can overlap and requests can fail, yet each run is listed once, and paging stops when the
// server gives no new cursor.
TEST(ScheduledHistory, RunsArePagedEachOnceUntilTheCursorEndsOrRepeats)
{
    FakeScheduledClient client;
    Session session;
    ScheduledHistoryStore history(client, QStringLiteral("s1"), QStringLiteral("Europe/Berlin"), session.source());
    history.load();
    EXPECT_TRUE(history.showsLoading());
    history.load(); // one request at a time
    ASSERT_EQ(client.runs.size(), 1u);
    // The first page is asked for without a cursor.
    EXPECT_FALSE(client.runs[0].get<1>());
    // r1 comes twice within the page and is kept once, which leaves two rows.
    client.runs[0].answer({{scheduledRun("r1"), scheduledRun("r2"), scheduledRun("r1")}, QStringLiteral("c1")});
    settle();
    EXPECT_EQ(history.items().size(), 2u);
    EXPECT_EQ(history.next(), QStringLiteral("c1"));

    history.load();
    EXPECT_EQ(client.runs[1].get<1>(), QStringLiteral("c1"));
    client.runs[1].failStatus(500);
    settle();
    EXPECT_TRUE(history.error());
    EXPECT_EQ(history.next(), QStringLiteral("c1")); // the same page is asked for again

    history.load();
    EXPECT_EQ(client.runs[2].get<1>(), QStringLiteral("c1"));
    // r2 is known from the first page, so only r3 is added and two rows become three.
    client.runs[2].answer({{scheduledRun("r2"), scheduledRun("r3", "failed")}, QStringLiteral("c1")});
    settle();
    EXPECT_FALSE(history.error());
    ASSERT_EQ(history.items().size(), 3u);
    EXPECT_EQ(history.items()[2].id, QStringLiteral("r3"));
    EXPECT_FALSE(history.next()); // the cursor came back as sent: paging ends
    EXPECT_EQ(ScheduledHistoryStore::symbol(history.items()[0]), QStringLiteral("checkmark"));
    // r3 was made with the status "failed" and gets the clock; r1, with the helper's default
    // status, gets the checkmark.
    EXPECT_EQ(ScheduledHistoryStore::symbol(history.items()[2]), QStringLiteral("clock"));
}

TEST(ScheduledHistory, NothingLoadsSignedOutAndALatePageForAnotherAccountIsDropped)
{
    FakeScheduledClient client;
    Session session;
    session.token.reset();
    ScheduledHistoryStore history(client, QStringLiteral("s1"), std::nullopt, session.source());
    history.load();
    EXPECT_TRUE(client.runs.empty());
    EXPECT_FALSE(history.showsLoading());

    session.token = QStringLiteral("tok-a");
    history.load();
    // The page was asked for as tok-a, so its run must not appear under tok-b. The busy flag still
    // has to clear, or the load below would send nothing.
    session.token = QStringLiteral("tok-b");
    client.runs[0].answer({{scheduledRun("r1")}, std::nullopt});
    settle();
    EXPECT_TRUE(history.items().empty());
    EXPECT_FALSE(history.loaded());
    EXPECT_FALSE(history.busy());

    history.load();
    // An empty page can carry a cursor: the store is empty and can go on at the same time.
    client.runs[1].answer({{}, QStringLiteral("c1")});
    settle();
    EXPECT_TRUE(history.showsEmpty());
    EXPECT_EQ(history.next(), QStringLiteral("c1")); // "More runs" beside "No runs yet"
}

// Time 0 makes the zone visible: midnight UTC is 1 AM in Berlin and 7 PM of the day before in New
// York.
TEST(ScheduledHistory, RunTimesAreShownInTheSchedulesZoneOrTheDevicesWhenUnknown)
{
    FakeScheduledClient client;
    Session session;
    const DeviceCalendar device{QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates)};
    const ScheduledHistoryStore berlin(client, QStringLiteral("s"), QStringLiteral("Europe/Berlin"), session.source(),
                                       device);
    // No such zone exists, so the device's zone is used, just as when the schedule names none.
    const ScheduledHistoryStore unknown(client, QStringLiteral("s"), QStringLiteral("Mars/Olympus"), session.source(),
                                        device);
    const ScheduledHistoryStore none(client, QStringLiteral("s"), std::nullopt, session.source(), device);
    EXPECT_EQ(plainSpaces(berlin.runTime(0)), QStringLiteral("Jan 1, 1970, 1:00 AM"));
    EXPECT_EQ(plainSpaces(unknown.runTime(0)), QStringLiteral("Dec 31, 1969, 7:00 PM"));
    EXPECT_EQ(unknown.runTime(0), none.runTime(0));
    // 1e300 is far beyond a 64-bit integer, about 9.2e18 at most, and C++ leaves such a conversion
    // from double undefined. Only some text is asked for, not which.
    EXPECT_FALSE(berlin.runTime(1e300).isEmpty()); // far-off values stay defined
}

} // namespace
} // namespace tessary::test
