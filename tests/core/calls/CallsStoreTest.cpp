/*
 * Runs the calls screen's store against a scripted client and a clock moved by hand, so that each
 * test decides when an answer arrives and when time passes. A change to the store sends requests,
 * which the client keeps in order; the test answers or fails them and lets the event loop run
 * before it looks at the result. Phone calls and voice conversations are two lists with their own
 * requests, errors and paging, shown as one set of rows. Much of the file is about answers that
 * come too late: after a newer load, another search or another session.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/calls/CallsRows.h"
#include "TessaryCore/calls/CallsStore.h"
#include "TessaryCore/calls/PhoneCallStatus.h"
#include "tests/core/calls/CallTestFailures.h"
#include "tests/core/calls/ScriptedCallHistoryClient.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using namespace std::chrono_literals;
using Outcome = MiniAppLoadVisit::Outcome;

const QDateTime kNoon(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());

// Builds a call that began the given minutes before noon, 11:00 by default. An active status
// leaves the end time unset, and any other ends the call 30 seconds after its start. The number is
// made from the last four characters of the identifier, padded with zeros, so p1 gives
// +155500000p1; identifiers with the same last four characters share a number.
SavedPhoneCall call(const QString& id, const QString& status = QStringLiteral("completed"), int minutesAgo = 60)
{
    SavedPhoneCall c;
    c.callID = id;
    c.status = status;
    c.createdAt = kNoon.addSecs(-60 * minutesAgo);
    c.toNumber = QStringLiteral("+1555000") + id.right(4).rightJustified(4, u'0');
    if (!PhoneCallStatus::isActiveStatus(status))
        c.completedAt = c.createdAt.addSecs(30);
    return c;
}

SavedPhoneCallPage phonePage(std::vector<SavedPhoneCall> calls, bool hasMore = false)
{
    return SavedPhoneCallPage{std::move(calls), hasMore};
}

// The times are the same for each summary, so tests tell conversations apart by identifier and
// preview. An empty preview leaves the field unset.
NativeVoiceSummary voiceSummary(const QString& id, bool ended = true, const QString& preview = QString())
{
    NativeVoiceSummary v;
    v.id = id;
    v.started_at = QStringLiteral("2026-01-01T10:00:00Z");
    if (ended)
        v.ended_at = QStringLiteral("2026-01-01T10:05:00Z");
    if (!preview.isEmpty())
        v.preview = preview;
    return v;
}

NativeVoiceSummaryPage voicePage(std::vector<NativeVoiceSummary> calls, std::optional<QString> cursor = std::nullopt)
{
    return NativeVoiceSummaryPage{std::move(calls), std::move(cursor)};
}

// One pass may queue work for the next, so the loop runs a fixed number of passes. The manual
// clock doesn't move here: what waits for time needs clock.advance() and then another settle().
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

std::vector<QString> ids(const std::vector<SavedPhoneCall>& calls)
{
    std::vector<QString> out;
    for (const SavedPhoneCall& c : calls)
        out.push_back(c.callID);
    return out;
}

class CallsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { show(); }

    // The screen appears signed in, in front.
    void show()
    {
        // The three changes are made before the event loop runs and lead to one load, not three;
        // the first test counts on a single request in each list.
        store.setToken(QStringLiteral("tok"));
        store.setScenePhase(ScenePhase::active);
        store.setShown(true);
        settle();
    }
    // Answers the newest pair of first-page requests.
    void answerFirstPages(std::vector<SavedPhoneCall> calls, std::vector<NativeVoiceSummary> voices = {},
                          bool hasMore = false, std::optional<QString> cursor = std::nullopt)
    {
        // Takes the last request of both lists, so both must be waiting for an answer. After a
        // step that asks just one list, answer that request directly.
        client->phone.back().answer(phonePage(std::move(calls), hasMore));
        client->voice.back().answer(voicePage(std::move(voices), std::move(cursor)));
        settle();
    }

    // The store is built from the clock and the client, so it is declared after them and destroyed
    // before them.
    ManualClock clock{kNoon};
    std::shared_ptr<ScriptedCallHistoryClient> client = std::make_shared<ScriptedCallHistoryClient>();
    CallsStore store{client, clock};
};

TEST_F(CallsStoreTest, BothListsLoadAtOnceAndOnlyTheNewestLoadApplies)
{
    // Both requests are out before either is answered.
    ASSERT_EQ(client->phone.size(), 1u);
    ASSERT_EQ(client->voice.size(), 1u);
    // The recorded arguments are read by position: for phone calls the token, the search text and
    // the offset, for voice conversations the cursor in second place.
    EXPECT_EQ(client->phone[0].get<0>(), "tok");
    EXPECT_EQ(client->phone[0].get<2>(), 0);
    EXPECT_FALSE(client->voice[0].get<1>());
    EXPECT_TRUE(store.loading());

    // "Try again" starts a newer load; the older one's answers arrive last and are dropped.
    store.retry();
    settle();
    ASSERT_EQ(client->phone.size(), 2u);
    client->phone[1].answer(phonePage({call("new1")}));
    client->voice[1].answer(voicePage({voiceSummary("v-new")}));
    settle();
    EXPECT_FALSE(store.loading());
    // The old answers differ from the new ones in each thing checked below: they bring other
    // calls, claim a further page and fail the voice list. Had any part been applied, one of the
    // checks would show it.
    client->phone[0].answer(phonePage({call("old1"), call("old2")}, true));
    client->voice[0].fail(offline());
    settle();
    EXPECT_EQ(ids(store.phone()), std::vector<QString>{"new1"});
    ASSERT_EQ(store.voice().size(), 1u);
    EXPECT_EQ(store.voice()[0].id, "v-new");
    EXPECT_FALSE(store.hasMore());
    EXPECT_FALSE(store.voiceError());
    EXPECT_EQ(store.lastLoadKey(), store.loadKey());

    // A superseded load that finishes first leaves the loading flag to the newest one.
    store.retry();
    settle();
    store.retry();
    settle();
    ASSERT_EQ(client->phone.size(), 4u);
    // Load three is answered while load four is still out. If it cleared the flag, the screen
    // would look finished with the newest answer still to come.
    client->phone[2].answer(phonePage({}));
    client->voice[2].answer(voicePage({}));
    settle();
    EXPECT_TRUE(store.loading());
    client->phone[3].answer(phonePage({call("c")}));
    client->voice[3].answer(voicePage({}));
    settle();
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(ids(store.phone()), std::vector<QString>{"c"});
}

TEST_F(CallsStoreTest, AnswersForAnotherSessionOrSearchAreDropped)
{
    struct Case {
        const char* what;
        std::function<void(CallsStore&)> change;
    };
    const std::vector<Case> cases{
        {"another session", [](CallsStore& s) { s.setToken(QStringLiteral("other")); }},
        {"signed out", [](CallsStore& s) { s.setToken(std::nullopt); }},
        {"new search", [](CallsStore& s) { s.setQuery(QStringLiteral("pizza")); }},
    };
    for (const Case& c : cases) {
        CallsStore fresh(client, clock);
        fresh.setToken(QStringLiteral("tok"));
        fresh.setShown(true);
        settle();
        // Copied before the change, because the change may send a further request and back() would
        // then mean that one.
        auto phone = client->phone.back();
        auto voice = client->voice.back();
        // No settle() between the change and the answers, so the answers meet the new state with
        // no pass of the event loop in between.
        c.change(fresh);
        phone.answer(phonePage({call("late")}));
        voice.answer(voicePage({voiceSummary("late-voice")}));
        settle();
        EXPECT_TRUE(fresh.phone().empty()) << c.what;
        EXPECT_TRUE(fresh.voice().empty()) << c.what;
    }
}

TEST_F(CallsStoreTest, PagesByOffsetAndCursorWithoutRepeatingACall)
{
    std::vector<SavedPhoneCall> first;
    // The calls get older as the index grows, from 100 to 149 minutes ago, so the page arrives
    // newest first.
    for (int i = 0; i < 50; ++i)
        first.push_back(call(QStringLiteral("p%1").arg(i), QStringLiteral("completed"), 100 + i));
    answerFirstPages(first, {voiceSummary("v1")}, true, QStringLiteral("cur-2"));
    EXPECT_EQ(store.offset(), 50);
    EXPECT_TRUE(store.showsLoadMore());

    store.loadMore();
    store.loadMore(); // one at a time
    settle();
    ASSERT_EQ(client->phone.size(), 2u);
    ASSERT_EQ(client->voice.size(), 2u);
    EXPECT_EQ(client->phone[1].get<2>(), 50);
    EXPECT_EQ(client->voice[1].get<1>(), QStringLiteral("cur-2"));
    EXPECT_TRUE(store.loadedMore());
    // The second page repeats a call already shown: the first copy stays, the offset counts it.
    client->phone[1].answer(phonePage({call("p49"), call("p50")}, true));
    client->voice[1].answer(voicePage({voiceSummary("v1"), voiceSummary("v2")}));
    settle();
    EXPECT_EQ(store.phone().size(), 51u);
    // The offset grows by what the page held, 50 + 2, and not by what was added to the list, 50 +
    // 1. Counting the list would ask from 51 and bring p50 once more.
    EXPECT_EQ(store.offset(), 52);
    EXPECT_EQ(store.voice().size(), 2u);
    EXPECT_FALSE(store.voiceCursor());

    // A page that claims more but holds nothing ends paging.
    store.loadMore();
    settle();
    EXPECT_EQ(client->voice.size(), 2u); // no cursor left
    // Without this rule the offset would stay where it is, and the same empty page could be asked
    // for again and again.
    client->phone[2].answer(phonePage({}, true));
    settle();
    EXPECT_FALSE(store.hasMore());
    EXPECT_FALSE(store.showsLoadMore());
}

TEST_F(CallsStoreTest, TheTypeFilterDecidesWhichListPagesOn)
{
    answerFirstPages({call("p1")}, {voiceSummary("v1")}, true, QStringLiteral("cur"));
    store.setFilter(QStringLiteral("live"));
    store.loadMore();
    settle();
    EXPECT_EQ(client->phone.size(), 1u);
    ASSERT_EQ(client->voice.size(), 2u);
    // Answered before the filter changes, since a page still on its way would hold back the next
    // loadMore().
    client->voice[1].answer(voicePage({}));
    settle();

    store.setFilter(QStringLiteral("phone"));
    store.loadMore();
    settle();
    EXPECT_EQ(client->phone.size(), 2u);
    EXPECT_EQ(client->voice.size(), 2u);
}

TEST_F(CallsStoreTest, SearchIsDebouncedCutTo200CharactersAndKeepsVoiceConversations)
{
    answerFirstPages({call("p1")}, {voiceSummary("v1", true, QStringLiteral("Dinner plans")),
                                    voiceSummary("v2", true, QStringLiteral("Trip"))});
    // Each letter starts the wait anew. After the loop 300 ms have passed since the first letter
    // but 100 ms since the last, and nothing has been sent; the 150 ms further down complete the
    // 250 ms.
    for (const char* text : {"d", "di", "din"}) {
        store.setQuery(QString::fromLatin1(text));
        settle();
        clock.advance(100ms);
        settle();
    }
    // The phone calls go at once; the voice conversations are searched here.
    EXPECT_TRUE(store.phone().empty());
    EXPECT_EQ(store.voice().size(), 2u);
    // Both conversations stay in the store, and only the rows are narrowed: din is found in
    // "Dinner plans" whatever the case, and not in "Trip".
    ASSERT_EQ(store.rows().size(), 1u);
    EXPECT_EQ(store.rows()[0].voiceID, QStringLiteral("v1"));
    EXPECT_EQ(client->phone.size(), 1u);
    clock.advance(150ms);
    settle();
    ASSERT_EQ(client->phone.size(), 2u);
    EXPECT_EQ(client->phone[1].get<1>(), "din");

    // An answer that comes after the text changed again is dropped.
    store.setQuery(QStringLiteral("dinn"));
    client->phone[1].answer(phonePage({call("stale")}));
    client->voice[1].answer(voicePage({}));
    settle();
    EXPECT_TRUE(store.phone().empty());

    const QString longText = QString(250, u'+');
    store.setQuery(longText);
    clock.advance(250ms);
    settle();
    EXPECT_EQ(client->phone.back().get<1>(), QString(200, u'+'));

    // Clearing the search loads at once.
    const size_t before = client->phone.size();
    // The clock isn't moved after this, so the request can't have come from the debounce.
    store.setQuery(QString());
    settle();
    EXPECT_EQ(client->phone.size(), before + 1);
}

// A refresh in which one call changed where it stands changes that one row of the list; a change
// that moves a call makes the list again. Either way the list is what the state shows.
TEST_F(CallsStoreTest, ACallChangedInPlaceChangesItsRowAlone)
{
    CallsRows model;
    // The model under test lives through the whole test and is refreshed step by step, while
    // fresh() builds the items from nothing. Comparing the two shows that a change to one row ends
    // in the same list as a full build.
    const auto refresh = [&] { model.refresh(store, kNoon, QTimeZone::utc()); };
    const auto fresh = [&] { return CallsRows().itemsFor(store, kNoon, QTimeZone::utc()); };
    std::vector<int> changed;
    int structural = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { changed.push_back(from.row()); });
    // Inserted and removed rows share a signal signature and can go through one loop; rowsMoved
    // has other parameters and needs its own connection.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(&model, signal, [&] { ++structural; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++structural; });

    const std::vector<SavedPhoneCall> calls{call("c1", QStringLiteral("completed"), 10),
                                            call("c2", QStringLiteral("completed"), 20),
                                            call("c3", QStringLiteral("completed"), 30)};
    answerFirstPages(calls, {voiceSummary("v1")});
    refresh();
    ASSERT_EQ(model.items(), fresh());
    const quint64 layout = store.layoutRevision();

    store.retry();
    settle();
    std::vector<SavedPhoneCall> busy = calls;
    // Only the status differs. The start time stays, and so does the call's place in the list,
    // which is why the layout revision must not move.
    busy[1].status = QStringLiteral("busy");
    answerFirstPages(busy, {voiceSummary("v1")});
    EXPECT_EQ(store.layoutRevision(), layout);
    EXPECT_EQ(store.updatedRows(), std::vector<QString>{"c2"});
    // The first refresh filled the model and left its own signals in both counters, so they start
    // again from nothing here.
    changed.clear();
    structural = 0;
    refresh();
    EXPECT_EQ(model.items(), fresh());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(model.item(changed[0]).key, QStringLiteral("row:c2"));
    EXPECT_EQ(structural, 0);

    // Back under way, the call moves to the top.
    store.retry();
    settle();
    std::vector<SavedPhoneCall> live = busy;
    // Still the oldest of the three at 30 minutes, against 10 for c1, so only the active status
    // can bring it ahead of the others.
    live[2] = call("c3", QStringLiteral("in_progress"), 30);
    answerFirstPages(live, {voiceSummary("v1")});
    EXPECT_NE(store.layoutRevision(), layout);
    refresh();
    EXPECT_EQ(model.items(), fresh());
    EXPECT_EQ(model.item(1).key, QStringLiteral("row:c3"));
}

TEST_F(CallsStoreTest, EntriesInProgressAreRefreshedEvery10SecondsUntilTheUserPagesOn)
{
    answerFirstPages({call("live", QStringLiteral("in_progress"))}, {}, true);
    // One millisecond short of the interval and then the last one: this pins ten seconds exactly,
    // not just some refresh in that time.
    clock.advance(9999ms);
    settle();
    EXPECT_EQ(client->phone.size(), 1u);
    clock.advance(1ms);
    settle();
    ASSERT_EQ(client->phone.size(), 2u);
    // The page claims more calls, as loadMore() below would otherwise have nothing to ask for.
    answerFirstPages({call("live", QStringLiteral("in_progress"))}, {}, true);

    // After a page more, no refresh comes, even with the call still live.
    store.loadMore();
    settle();
    client->phone.back().answer(phonePage({call("older")}));
    settle();
    const size_t requests = client->phone.size();
    // Three intervals pass, so a refresh that was merely late would show as well.
    clock.advance(30s);
    settle();
    EXPECT_EQ(client->phone.size(), requests);
}

TEST_F(CallsStoreTest, NothingLoadsWhileHiddenSignedOutOrInTheBackground)
{
    // An active call is needed here: with finished calls there would be no refresh to hold back,
    // and the wait below would prove nothing.
    answerFirstPages({call("live", QStringLiteral("in_progress"))});
    store.setShown(false);
    clock.advance(60s);
    settle();
    EXPECT_EQ(client->phone.size(), 1u);

    // Shown again with nothing changed: no reload, only the refresh.
    store.setShown(true);
    settle();
    EXPECT_EQ(client->phone.size(), 1u);
    // The refresh interval runs from the moment the screen is shown again; the minute spent hidden
    // doesn't count towards it.
    clock.advance(10s);
    settle();
    EXPECT_EQ(client->phone.size(), 2u);
    // The call has ended, so no periodic refresh can add to the request counts checked from here
    // on.
    answerFirstPages({call("done")});

    store.setScenePhase(ScenePhase::background);
    settle();
    // Going to the background counts as settled without a request: the two keys agree and the
    // count stays at two.
    EXPECT_EQ(store.lastLoadKey(), store.loadKey());
    EXPECT_EQ(client->phone.size(), 2u);
    // Coming back to the front reloads.
    store.setScenePhase(ScenePhase::active);
    settle();
    EXPECT_EQ(client->phone.size(), 3u);
    answerFirstPages({call("done")});

    store.setToken(std::nullopt);
    settle();
    EXPECT_EQ(client->phone.size(), 3u);
}

TEST_F(CallsStoreTest, ANewSessionStartsFromNothing)
{
    answerFirstPages({call("p1")}, {voiceSummary("v1")}, true, QStringLiteral("cur"));
    store.setQuery(QStringLiteral("x"));
    store.setFilter(QStringLiteral("phone"));
    store.setKeypad(true);
    store.setRecipient(QStringLiteral("555"));
    store.open(NativeCallRow{QStringLiteral("p1")});
    // A row with a voice identifier opens the live conversation, one without opens the phone call.
    // The two selections are separate, so both are set at once.
    store.open(NativeCallRow{QStringLiteral("voice:v1"), QStringLiteral("v1")});
    ASSERT_TRUE(store.selectedPhone());
    ASSERT_TRUE(store.selectedLive());

    // The checks follow without settle(), so the old session's calls and typed text must be gone
    // when setToken() returns, not after the new load has answered.
    store.setToken(QStringLiteral("tok-2"));
    EXPECT_TRUE(store.phone().empty());
    EXPECT_TRUE(store.voice().empty());
    EXPECT_TRUE(store.query().isEmpty());
    EXPECT_EQ(store.filter(), "all");
    EXPECT_FALSE(store.keypad());
    EXPECT_TRUE(store.recipient().isEmpty());
    EXPECT_FALSE(store.hasMore());
    EXPECT_FALSE(store.voiceCursor());
    EXPECT_FALSE(store.selectedPhone());
    EXPECT_FALSE(store.selectedLive());
    settle();
    EXPECT_EQ(client->phone.back().get<0>(), "tok-2");
}

TEST_F(CallsStoreTest, SheetsStayShutWhileTheMiniAppIsPutAway)
{
    bool presented = false;
    // The flag is captured by reference and asked again at each read. That is why setting it to
    // false at the end hides the keypad and the selected call without any call to the store.
    store.setPresentable([&presented] { return presented; });
    store.setKeypad(true);
    store.open(NativeCallRow{QStringLiteral("p1")});
    EXPECT_FALSE(store.keypad());
    EXPECT_FALSE(store.selectedPhone());
    presented = true;
    store.setKeypad(true);
    store.open(NativeCallRow{QStringLiteral("p1")});
    EXPECT_TRUE(store.keypad());
    EXPECT_EQ(store.selectedPhone(), ConversationCallDestination{QStringLiteral("p1")});
    presented = false;
    EXPECT_FALSE(store.keypad());
    EXPECT_FALSE(store.selectedPhone());
}

TEST_F(CallsStoreTest, OutcomeFollowsTheLastLoad)
{
    struct Case {
        const char* what;
        bool phoneFails;
        bool voiceFails;
        bool anything;
        std::optional<Outcome> expected;
    };
    // The order matters for the checks after the loop: the last case leaves one phone call in the
    // store, which the failing load then has to keep.
    const std::vector<Case> cases{
        {"both fail", true, true, false, Outcome::error},     {"phone fails", true, false, true, Outcome::partial},
        {"voice fails", false, true, true, Outcome::partial}, {"nothing at all", false, false, false, Outcome::empty},
        {"something", false, false, true, Outcome::ready},
    };
    // The first load from SetUp is still unanswered here, and the first retry() below replaces it.
    EXPECT_EQ(store.outcome(), std::nullopt); // loading
    for (const Case& c : cases) {
        store.retry();
        settle();
        if (c.phoneFails)
            client->phone.back().fail(offline());
        else
            client->phone.back().answer(
                phonePage(c.anything ? std::vector{call("p1")} : std::vector<SavedPhoneCall>{}));
        if (c.voiceFails)
            client->voice.back().fail(offline());
        else
            client->voice.back().answer(
                voicePage(c.anything ? std::vector{voiceSummary("v1")} : std::vector<NativeVoiceSummary>{}));
        settle();
        EXPECT_EQ(store.outcome(), c.expected) << c.what;
    }
    // A failure keeps what was shown.
    EXPECT_EQ(store.phone().size(), 1u);
    store.retry();
    settle();
    // The two lists fail apart from each other: the phone call stays beside its error while the
    // empty voice answer is applied.
    client->phone.back().fail(offline());
    client->voice.back().answer(voicePage({}));
    settle();
    EXPECT_TRUE(store.phoneError());
    EXPECT_EQ(store.phone().size(), 1u);
    EXPECT_TRUE(store.hasVisibleError());
    // With the filter on live conversations the phone error is out of view, though the store still
    // holds it.
    store.setFilter(QStringLiteral("live"));
    EXPECT_FALSE(store.hasVisibleError());
}

TEST_F(CallsStoreTest, ContactNamesAreLookedUpOncePerListAndOnlyForTheSameSession)
{
    // An inbound call is looked up by the number it came from, an outbound one by the number it
    // went to. The call without a number is left out, so three calls give two queries.
    SavedPhoneCall inbound = call("in1");
    inbound.direction = QStringLiteral("inbound");
    inbound.fromNumber = QStringLiteral("+15550001111");
    SavedPhoneCall nameless = call("x");
    nameless.toNumber.reset();
    answerFirstPages({inbound, call("out1"), nameless});
    ASSERT_EQ(client->identity.size(), 1u);
    const auto& queries = client->identity[0].get<0>();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].value, "+15550001111");
    EXPECT_EQ(queries[1].value, store.phone()[1].toNumber);

    NativeContactIdentityResult matched{ContactIdentityKind::phone, QStringLiteral("+15550001111"),
                                        QStringLiteral("matched"),
                                        NativeContactIdentityContact{NativeContactSource::quibb, "c1", "Ada Lovelace"}};
    // The answer covers one of the two numbers asked for; the other simply has no match in it.
    client->identity[0].answer({matched});
    settle();
    EXPECT_EQ(store.contactName("+15550001111"), QStringLiteral("Ada Lovelace"));

    // The same list again asks nothing; a failed look-up keeps the names.
    store.retry();
    settle();
    answerFirstPages({inbound, call("out1"), nameless});
    EXPECT_EQ(client->identity.size(), 1u);
    store.retry();
    settle();
    // out2 ends in other characters than out1 and so has another number. That makes the set of
    // numbers new and causes the second look-up.
    answerFirstPages({inbound, call("out2")});
    ASSERT_EQ(client->identity.size(), 2u);
    client->identity[1].fail(offline());
    settle();
    EXPECT_EQ(store.contactName("+15550001111"), QStringLiteral("Ada Lovelace"));

    // An answer for a session that has ended changes nothing.
    store.retry();
    settle();
    answerFirstPages({inbound, call("out3")});
    ASSERT_EQ(client->identity.size(), 3u);
    // The session changes while the look-up is on its way. Applying the answer would put a name
    // from the old session into the new one.
    store.setToken(QStringLiteral("tok-2"));
    client->identity[2].answer({matched});
    settle();
    EXPECT_TRUE(store.identities().empty());
    EXPECT_FALSE(store.contactName("+15550001111"));
}

} // namespace
} // namespace tessary::test
