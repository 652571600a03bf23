/*
 * Drives the meetings list model and the single-meeting model against fake clients, so that a test
 * decides when each request is answered and with what. A list load asks for the connection status
 * first and, once that says connected, for the meetings; tests answer in that order and run the
 * event loop in between so that the second request goes out. Both harness structs give their model
 * a function that reads the token from a field, which lets a test change or drop it while a
 * request is still open. The static text helpers are compared with fixed strings.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/notes/GranolaMeetingStore.h"
#include "TessaryCore/notes/GranolaMeetingsStore.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedLocale.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The model's meetings screen with a token the test changes.
struct Meetings {
    // The model is built from the members above it, and C++ initializes members in declaration
    // order, so it has to stay last. Its token function captures this, so a Meetings must stay at
    // the address where it was built.
    FakeConnectionStatusClient connections;
    FakeGranolaClient granola;
    // Noon UTC on March 10 is the "now" of these tests, which puts the seven-day limit at
    // 2026-03-03T12:00:00Z, the exact start of the "edge" meeting below.
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc())};
    std::optional<QString> token = QStringLiteral("tok");
    GranolaMeetingsStore model{connections, granola, [this] { return token; }, clock};

    // Runs one successful load from start to end. It answers the newest check and then the newest
    // list request, so it also works after earlier loads have left their own entries in the fakes.
    void load(const NativeGranolaPage& page)
    {
        auto loading = model.load();
        connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
        // Lets the waiting load take in the connection answer and send its list request. Without
        // this turn of the event loop, lists.back() could be an earlier load's request, or be
        // called on an empty container.
        QCoreApplication::processEvents();
        granola.lists.back().answer(page);
        runTask(std::move(loading));
    }
    // The ints are positions in data()->meetings, not ids, so they fit just the data they were
    // computed from. With an empty list the loop never touches data(), so nothing needs to be
    // loaded.
    std::vector<QString> idsOf(const std::vector<int>& shown) const
    {
        std::vector<QString> out;
        for (const int i : shown)
            out.push_back(model.data()->meetings[size_t(i)].id);
        return out;
    }
    // Has the model filter at the time of the call, so a moved clock shows here without any setter
    // being called.
    std::vector<QString> visibleIDs() const { return idsOf(model.visibleMeetings()); }
    // What the rows show: the meetings of the store's last row change.
    std::vector<QString> rowIDs() const { return idsOf(model.visible()); }
};

NativeGranolaPage page(std::vector<NativeGranolaMeeting> meetings)
{
    return NativeGranolaPage{std::move(meetings), QStringLiteral("Recent meetings"), std::nullopt};
}

TEST(GranolaMeetingsModel, SearchesFiltersAndSortsTheLoadedMeetingsOnTheDevice)
{
    Meetings m;
    int layouts = 0;
    // Connected before the load so that its row changes are counted too. The check runs inside the
    // signal: by the time the model announces a change, visible() must already hold the new rows,
    // and the last change must carry their number.
    QObject::connect(&m.model, &RowsNotifier::rowsChanged, [&](const std::vector<RowChange>& changes) {
        layouts += int(changes.size());
        EXPECT_EQ(changes.back().count, qsizetype(m.model.visible().size()));
    });
    // Each meeting stands for one rule: "a" and "b" share a start time to force the tie, "edge"
    // lies on the seven-day limit, and "nodate" has a date that can't be read. They are given out
    // of order so that the sorting shows.
    m.load(page({granolaMeeting("old", "Budget", "2026-02-01T10:00:00Z", {QStringLiteral("Ada")}),
                 granolaMeeting("b", "Design review", "2026-03-09T10:00:00Z"),
                 granolaMeeting("a", "Standup", "2026-03-09T10:00:00Z", {QStringLiteral("design team <d@x.org>")}),
                 granolaMeeting("edge", "Week ago", "2026-03-03T12:00:00Z"),
                 granolaMeeting("nodate", "Someday", "next Tuesday")}));
    EXPECT_EQ(m.visibleIDs(), ids({"a", "b", "edge", "old", "nodate"})) << "newest first, ties by id, unreadable last";
    EXPECT_EQ(m.rowIDs(), m.visibleIDs());
    const int loaded = layouts;
    m.model.setQuery(QStringLiteral(" "));
    EXPECT_EQ(m.visibleIDs().size(), 5u) << "the joining space matches every meeting";
    EXPECT_EQ(layouts, loaded) << "the same meetings shown lay no rows out again";
    // "b" matches through its title, "Design review", and "a" through its attendee, "design team".
    // Both are written in another case than the query.
    m.model.setQuery(QStringLiteral("DESIGN"));
    EXPECT_EQ(m.visibleIDs(), ids({"a", "b"})) << "title or attendees, any case";
    EXPECT_EQ(m.rowIDs(), m.visibleIDs());
    // The search is cleared first so that the recent filter is seen alone. Its limit is March 10
    // 12:00 less seven days, March 3 12:00, and a meeting starting at that very moment still
    // counts.
    m.model.setQuery({});
    m.model.setRecent(true);
    EXPECT_EQ(m.visibleIDs(), ids({"a", "b", "edge"})) << "exactly seven days back is in; no date is out";
    // The limit moves to 12:00:01 on March 3, so "edge" falls out by one second although no setter
    // ran.
    m.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(m.visibleIDs(), ids({"a", "b"})) << "now is read afresh";
    // The recent filter is still on, so both filters apply here and nothing is left to show.
    m.model.setQuery(QStringLiteral("zzz"));
    EXPECT_TRUE(m.visibleIDs().empty());
    EXPECT_TRUE(m.rowIDs().empty());
    EXPECT_EQ(m.model.outcome(), MiniAppLoadVisit::Outcome::ready) << "hidden by search is still ready";
}

TEST(GranolaMeetingsModel, AttendeeNamesAndRowTexts)
{
    // The three entries hold four names: the first loses its address and its note, and the second
    // is split at the comma. Two names are written out and the other two become "+2".
    const std::vector<QString> three{QStringLiteral("Ada Lovelace <ada@example.com> (Note creator)"),
                                     QStringLiteral("Grace Hopper, Alan Turing"), QStringLiteral("Katherine")};
    EXPECT_EQ(GranolaMeetingsStore::attendeeSummary(three), QStringLiteral("Ada Lovelace, Grace Hopper +2"));
    // An entry that is just an address yields no name. It is neither shown nor counted, so there
    // is no "+1" after "Bo".
    EXPECT_EQ(GranolaMeetingsStore::attendeeSummary({QStringLiteral("<only@example.com>"), QStringLiteral("Bo")}),
              QStringLiteral("Bo"));
    EXPECT_EQ(GranolaMeetingsStore::attendeeSummary({}), QString());
    // The text splits at the commas into " a ", an empty piece and " b" with a line break. Each
    // piece is trimmed and the empty one is dropped.
    EXPECT_EQ(GranolaMeetingsStore::attendeeNames(QStringLiteral(" a ,, b\n")), (QStringList{"a", "b"}));
    EXPECT_EQ(GranolaMeetingsStore::title(granolaMeeting("x", "", "")), QStringLiteral("Untitled meeting"));
    // The written date depends on the locale and the time zone, so both are set before the date
    // lines are compared.
    const ScopedLocale locale("en_US.UTF-8", "UTC");
    // A date that can be read wins over the second argument. That argument stands in when the date
    // can't be read, and the fixed text is used when it is missing as well.
    EXPECT_EQ(GranolaMeetingsStore::dateLine(QStringLiteral("soon"), std::nullopt), QStringLiteral("Date unavailable"));
    EXPECT_EQ(GranolaMeetingsStore::dateLine(QStringLiteral("soon"), QStringLiteral("Rescheduled")),
              QStringLiteral("Rescheduled"));
    EXPECT_EQ(GranolaMeetingsStore::dateLine(QStringLiteral("2026-03-09T10:00:00Z"), QStringLiteral("x")),
              QStringLiteral("Mar 9, 2026"));
}

TEST(GranolaMeetingsModel, TheConnectionGatesTheMeetingsAndLostAccessBecomesTheNotice)
{
    Meetings m;
    // The load ends on the connection answer alone. It would hang in runTask if it also waited for
    // a meetings request, since the test answers none.
    auto notConnected = m.model.load();
    m.connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("disconnected")));
    runTask(std::move(notConnected));
    EXPECT_TRUE(m.granola.lists.empty()) << "no meetings request without a connection";
    EXPECT_TRUE(m.model.showsNotice());
    EXPECT_EQ(m.model.outcome(), MiniAppLoadVisit::Outcome::accessRequired);

    m.load(page({granolaMeeting("a", "A", "2026-03-09T10:00:00Z")}));
    auto refresh = m.model.load();
    EXPECT_TRUE(m.model.data()) << "a refresh keeps the meetings shown";
    EXPECT_EQ(m.model.outcome(), std::nullopt);
    m.connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    QCoreApplication::processEvents();
    // The check has just said connected, yet the meetings request reports 409. The later answer
    // wins: the meetings are dropped and the model's own connection status turns to
    // reconnect_required.
    m.granola.lists.back().failStatus(409);
    runTask(std::move(refresh));
    EXPECT_FALSE(m.model.data());
    EXPECT_EQ(m.model.connection()->status, QStringLiteral("reconnect_required"));
    EXPECT_EQ(m.model.error(), QStringLiteral("Reconnect to restore access."));

    m.load(page({granolaMeeting("a", "A", "2026-03-09T10:00:00Z")}));
    auto failing = m.model.load();
    // A check that fails on the network is no proof of lost access, so it gives an error text and
    // the outcome partial, not accessRequired.
    m.connections.checks.back().fail(APIError::networkError({}));
    runTask(std::move(failing));
    EXPECT_EQ(m.model.error(), QStringLiteral("Couldn’t load meetings. Try again when you’re connected."));
    EXPECT_EQ(m.model.outcome(), MiniAppLoadVisit::Outcome::partial);
}

TEST(GranolaMeetingsModel, OnlyTheNewestLoadOfTheSameAccountApplies)
{
    Meetings m;
    auto first = m.model.load();
    auto second = m.model.load();
    // Index 0 is the overtaken load's check. Its answer ends that load but must not clear the
    // loading state, which now belongs to the second load.
    m.connections.checks[0].answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    runTask(std::move(first));
    EXPECT_TRUE(m.granola.lists.empty()) << "an overtaken load asks for no meetings";
    EXPECT_TRUE(m.model.loading());
    m.connections.checks[1].answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    QCoreApplication::processEvents();
    // The account changes while the second load's list request is out. The token function returns
    // the new value from here on, and the reset clears the search as well.
    m.token = QStringLiteral("other");
    m.model.setQuery(QStringLiteral("x"));
    m.model.resetForAccountChange();
    EXPECT_TRUE(m.model.query().isEmpty());
    // The old account's request still gets a good answer, and the load must run to its end without
    // applying it.
    m.granola.lists.back().answer(page({granolaMeeting("a", "A", "2026-03-09T10:00:00Z")}));
    runTask(std::move(second));
    EXPECT_FALSE(m.model.data()) << "the previous account's meetings never show";
    EXPECT_FALSE(m.model.connection());
}

// ---- one meeting ----

struct Reader {
    // The same order rule as in Meetings holds here: the model comes last because it is built from
    // the client and reads the token. It is opened for "m1", the id an answer has to carry.
    FakeGranolaClient granola;
    std::optional<QString> token = QStringLiteral("tok");
    GranolaMeetingStore model{QStringLiteral("m1"), granola, [this] { return token; }};
};

TEST(GranolaDetailModel, LoadsTheMeetingThenTheTranscriptOnlyOnItsTab)
{
    Reader r;
    CancellationToken cancel;
    // The detail request is out as soon as run() returns, so it can be answered without running
    // the event loop first.
    auto run = r.model.run(cancel);
    ASSERT_EQ(r.granola.meetings.size(), 1u);
    r.granola.meetings[0].answer(granolaDetail(QStringLiteral("m1")));
    runTask(std::move(run));
    ASSERT_TRUE(r.model.data());
    EXPECT_TRUE(r.granola.transcripts.empty());
    // Choosing the tab sends the transcript request at once. setTab gives back no task to wait for
    // here, so the event loop is run after the answer to let the text arrive.
    r.model.setTab(QStringLiteral("transcript"));
    ASSERT_EQ(r.granola.transcripts.size(), 1u);
    r.granola.transcripts[0].answer(transcriptPage(QStringLiteral("hi"), false, std::nullopt));
    QCoreApplication::processEvents();
    r.model.setTab(QStringLiteral("enhanced"));
    r.model.setTab(QStringLiteral("transcript"));
    EXPECT_EQ(r.granola.transcripts.size(), 1u) << "the tab shown again asks for nothing";

    const QuibbHandoff handoff = r.model.handoff();
    EXPECT_EQ(handoff.question, QStringLiteral("What did we decide, and what’s next?"));
    EXPECT_EQ(handoff.title, QStringLiteral("Meeting m1"));
    EXPECT_EQ(handoff.source->source, QuibbSourceReference::Source::granola);
    EXPECT_EQ(handoff.source->id, QStringLiteral("m1"));
    EXPECT_FALSE(handoff.source->pageID);
    EXPECT_EQ(handoff.behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_EQ(handoff.scopeDetail, r.model.dateText());
}

TEST(GranolaDetailModel, RefusesAnotherMeetingAndTurnsLostAccessIntoTheReconnectState)
{
    Reader r;
    auto other = r.model.loadDetail();
    // The request succeeds but its answer carries "m2" while the model was opened for "m1". It is
    // treated like a failed load, so another meeting's content isn't shown.
    r.granola.meetings[0].answer(granolaDetail(QStringLiteral("m2")));
    runTask(std::move(other));
    EXPECT_FALSE(r.model.data());
    EXPECT_EQ(r.model.error(), QStringLiteral("Couldn’t load meeting. Try again when you’re connected."));

    // Both statuses mean lost access. That is recorded as the transcript's reconnect state and not
    // as an error text, so the two don't show together.
    for (const int status : {401, 409}) {
        SCOPED_TRACE(status);
        auto lost = r.model.loadDetail();
        r.granola.meetings.back().failStatus(status);
        runTask(std::move(lost));
        EXPECT_TRUE(r.model.transcript().needsReconnect());
        EXPECT_FALSE(r.model.error());
        // Dismissing the sheet clears the reconnect state and starts a new detail load by itself,
        // and the answer below goes to that request. The meeting it brings is also the starting
        // point of the next round.
        r.model.sheetDismissed();
        EXPECT_FALSE(r.model.transcript().needsReconnect());
        r.granola.meetings.back().answer(granolaDetail(QStringLiteral("m1")));
        QCoreApplication::processEvents();
        ASSERT_TRUE(r.model.data());
    }

    // A meeting that arrives after sign-out, or after a newer load began, changes nothing.
    auto late = r.model.loadDetail();
    // The token goes first and tokenChanged() follows, so the model already finds no token when it
    // reacts. The request sent before that is answered afterwards.
    r.token.reset();
    r.model.tokenChanged();
    r.granola.meetings.back().answer(granolaDetail(QStringLiteral("m1")));
    runTask(std::move(late));
    EXPECT_FALSE(r.model.data());
    r.token = QStringLiteral("tok");
    auto older = r.model.loadDetail();
    auto newer = r.model.loadDetail();
    // Two loads are open, so size() - 2 is the older one's request. Its 404 must leave no error,
    // while the same status on the newer request sets the text for a missing meeting.
    r.granola.meetings[r.granola.meetings.size() - 2].failStatus(404);
    runTask(std::move(older));
    EXPECT_FALSE(r.model.error());
    r.granola.meetings.back().failStatus(404);
    runTask(std::move(newer));
    EXPECT_EQ(r.model.error(), QStringLiteral("This meeting isn’t available here. You can still ask Quibb in chat."));
}

} // namespace
} // namespace tessary::test
