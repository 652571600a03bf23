/*
 * Drives the trips store through paging, refreshes, failures and a reset, using a client that
 * holds each request until the test answers it. A load asks for one page, then reads the details
 * of its bookings, and counts as loading until those reads end. Results arrive through the Qt
 * event loop, so a test answers a request and then waits or pumps events before it looks at the
 * store. The fixture's helpers run that sequence in order; tests about overlapping loads make the
 * steps themselves to stop halfway.
 */
#include "TessaryCore/travel/NativeTripsStore.h"
#include "tests/core/travel/FakeTripsClient.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

const QString tripsToken = QStringLiteral("tok");

// Keeps the store's order and any repeats, so a booking listed twice fails the comparison.
std::vector<QString> idsOf(const NativeTripsStore& store)
{
    std::vector<QString> ids;
    for (const auto& t : store.trips())
        ids.push_back(t.id);
    return ids;
}

class TripsStoreTest : public ::testing::Test {
protected:
    // Settles whatever a test left open, so that no load is still waiting on the client when the
    // fixture goes away.
    void TearDown() override { client.settleAll(); }

    // Answers the newest page request. The wait ends when the load is over or when a detail read
    // is open, since a page with bookings keeps the store loading until its details are answered.
    void answerPage(NativeTripPage page)
    {
        client.pages.back().answer(std::move(page));
        ASSERT_TRUE(waitUntil([&] { return !store.loading() || client.openDetails() > 0; }));
    }
    // Answers open detail reads one by one. The search restarts each time because an answer can
    // make the store send another read, which may grow the vector and leave an older pointer or
    // iterator invalid.
    void answerDetails()
    {
        while (auto* open = [&]() -> HeldRequest<NativeTripDetail, QString, QString, bool>* {
            for (auto& d : client.details)
                if (!d.pending->settled())
                    return &d;
            return nullptr;
        }()) {
            open->answer(tripDetailOf(open->get<0>()));
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    }
    void loaded(NativeTripPage page, bool more = false)
    {
        store.load(tripsToken, more, client);
        answerPage(std::move(page));
        answerDetails();
    }

    // The store is declared after the client and so is destroyed before it, as its loads use the
    // client.
    FakeTripsClient client;
    NativeTripsStore store;
};

TEST_F(TripsStoreTest, PagesAskForOffsetsBySteadyEightsAndKeepEachBookingOnce)
{
    loaded(tripPageOf({"a", "b", "c"}, true));
    EXPECT_EQ(client.pages.back().get<0>(), 0);
    EXPECT_EQ(idsOf(store), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(store.details().size(), 3);
    EXPECT_EQ(store.loadedOwner(), tripsToken);
    EXPECT_TRUE(store.hasMore());

    // A page repeating two listed bookings (and one of its own twice) adds only what is new.
    loaded(tripPageOf({"b", "d", "d", "c"}, true), true);
    // The offset moves by a fixed eight, not by the number of bookings received: the first page
    // held three, yet the next request starts at 8 and the one after at 16.
    EXPECT_EQ(client.pages.back().get<0>(), 8);
    EXPECT_EQ(idsOf(store), (std::vector<QString>{"a", "b", "c", "d"}));
    EXPECT_TRUE(store.hasMore());

    // The backend says there is more, but nothing new came: paging ends.
    loaded(tripPageOf({"a", "d"}, true), true);
    EXPECT_EQ(client.pages.back().get<0>(), 16);
    EXPECT_FALSE(store.hasMore());

    // Once paging has ended, asking for more must do nothing at all: no request is sent and the
    // epoch does not move.
    const size_t asked = client.pages.size();
    const qint64 epoch = store.epoch();
    store.load(tripsToken, true, client);
    EXPECT_EQ(client.pages.size(), asked);
    EXPECT_EQ(store.epoch(), epoch);
}

TEST_F(TripsStoreTest, AFurtherPageIsNotAskedForWhileLoading)
{
    store.load(tripsToken, false, client);
    client.pages.back().answer(tripPageOf({"a"}, true));
    // The page has arrived but its one detail is still held, so the store is loading although it
    // already lists a booking.
    ASSERT_TRUE(waitUntil([&] { return client.openDetails() == 1; }));
    const qint64 epoch = store.epoch();
    store.load(tripsToken, true, client);
    EXPECT_EQ(client.pages.size(), 1u);
    EXPECT_EQ(store.epoch(), epoch);
}

TEST_F(TripsStoreTest, ARefreshDropsLaterPagesAndTheOlderLoadsLateResults)
{
    loaded(tripPageOf({"a", "b"}, true));
    loaded(tripPageOf({"c"}, true), true);
    store.load(tripsToken, false, client);
    client.pages.back().answer(tripPageOf({"b", "z"}, false));
    ASSERT_TRUE(waitUntil([&] { return client.openDetails() == 2; }));
    EXPECT_EQ(idsOf(store), (std::vector<QString>{"b", "z"}));
    EXPECT_TRUE(store.details().contains("b")); // stays shown until its new read ends
    EXPECT_FALSE(store.details().contains("c"));

    // A refresh while that one still prefetches: its results no longer apply, and it leaves
    // `loading` to the newer load.
    store.load(tripsToken, false, client);
    client.detailFor("z")->answer(tripDetailOf("z", "stale"));
    // Nothing is expected to change here, so there is no condition to wait for; pumping events
    // gives the stale result its chance to be applied.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(store.details().contains("z"));
    EXPECT_TRUE(store.loading());
    client.pages.back().answer(tripPageOf({"z"}, false));
    ASSERT_TRUE(waitUntil([&] { return client.detailFor("z") != nullptr; }));
    client.detailFor("z")->answer(tripDetailOf("z", "fresh"));
    // The older load's read of "b" is still unanswered, so this also shows that the newer load
    // does not wait for it.
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(store.details().value("z").status, u"fresh");
}

TEST_F(TripsStoreTest, PageFailuresBecomeTheListsSentences)
{
    // `listed` loads one booking before the failure, and `emptied` says whether the failure clears
    // it. A 401 clears the list, so it gets the first-load sentence even though bookings were
    // shown; other failures keep the list and get the refresh sentence.
    struct Case {
        const char* name;
        bool listed;
        int status;
        QString error;
        bool emptied;
    } cases[] = {
        {"first load fails", false, 500, NativeTripsStore::loadFailed(), false},
        {"refresh fails with bookings", true, 500, NativeTripsStore::refreshFailed(), false},
        {"access lost", true, 401, NativeTripsStore::loadFailed(), true},
        {"409 is just a failure", true, 409, NativeTripsStore::refreshFailed(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own client and store, so bookings or errors from one row cannot reach
        // the next.
        FakeTripsClient fresh;
        NativeTripsStore s;
        if (c.listed) {
            s.load(tripsToken, false, fresh);
            fresh.pages.back().answer(tripPageOf({"a"}, true));
            ASSERT_TRUE(waitUntil([&] { return fresh.openDetails() == 1; }));
            fresh.details.back().answer(tripDetailOf("a"));
            ASSERT_TRUE(waitUntil([&] { return !s.loading(); }));
        }
        s.load(tripsToken, false, fresh);
        fresh.pages.back().failStatus(c.status);
        ASSERT_TRUE(waitUntil([&] { return !s.loading(); }));
        EXPECT_EQ(s.error(), c.error);
        EXPECT_EQ(s.trips().empty(), !c.listed || c.emptied);
        EXPECT_EQ(s.loadedOwner().has_value(), c.listed && !c.emptied);
        fresh.settleAll();
    }
}

TEST_F(TripsStoreTest, AFailedNextPageKeepsWhatIsListed)
{
    loaded(tripPageOf({"a"}, true));
    store.load(tripsToken, true, client);
    client.pages.back().failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    // The offset moves only when a page arrives. It stays at 0 here and more is still offered, so
    // the same page can be asked for again.
    EXPECT_EQ(store.offset(), 0);
    EXPECT_TRUE(store.hasMore());
    EXPECT_EQ(store.error(), NativeTripsStore::refreshFailed());
}

TEST_F(TripsStoreTest, TwentyBookingsArePrefetchedNoMoreThanEightAtATime)
{
    NativeTripPage page;
    for (int i = 0; i < 20; ++i)
        page.trips.push_back({QStringLiteral("t%1").arg(i), QStringLiteral("R%1").arg(i)});
    store.load(tripsToken, false, client);
    client.pages.back().answer(page);
    ASSERT_TRUE(waitUntil([&] { return client.openDetails() == 8; }));
    qsizetype widest = 0;
    // Answers one read at a time and measures how many are open before each answer. Were a
    // finished read to start more than one new one, the count would pass eight.
    while (store.loading()) {
        widest = std::max(widest, client.openDetails());
        for (auto& d : client.details)
            if (!d.pending->settled()) {
                d.answer(tripDetailOf(d.get<0>()));
                // Leaves the loop after one answer, because new reads may be added to the vector
                // being walked.
                break;
            }
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(widest, 8);
    EXPECT_EQ(client.details.size(), 20u);
    EXPECT_EQ(store.details().size(), 20);
}

TEST_F(TripsStoreTest, ADetailAnswered401EmptiesTheStoreAndNothingLaterApplies)
{
    NativeTripPage page;
    // Ten bookings against a limit of eight leave two reads unsent when the 401 arrives.
    for (int i = 0; i < 10; ++i)
        page.trips.push_back({QStringLiteral("t%1").arg(i), QStringLiteral("R%1").arg(i)});
    store.load(tripsToken, false, client);
    client.pages.back().answer(page);
    ASSERT_TRUE(waitUntil([&] { return client.openDetails() == 8; }));
    client.detailFor("t3")->failStatus(401);
    ASSERT_TRUE(waitUntil([&] { return store.trips().empty(); }));
    EXPECT_EQ(store.error(), NativeTripsStore::signInAgain());
    EXPECT_FALSE(store.loading());
    EXPECT_FALSE(store.loadedOwner());
    // Answers the reads that were still open when the store was emptied; none of them may bring a
    // detail back.
    for (auto& d : client.details)
        if (!d.pending->settled())
            d.answer(tripDetailOf(d.get<0>()));
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(store.details().isEmpty());
}

TEST_F(TripsStoreTest, A404DropsTheCachedDetailAndALaterReadClearsTheMark)
{
    loaded(tripPageOf({"a", "b"}, false));
    store.load(tripsToken, false, client);
    answerPage(tripPageOf({"a", "b"}, false));
    // A 404 means that the booking is gone, so its cached detail goes too, while a 500 says
    // nothing about the booking and the older detail stays. Both ids are marked as failed.
    client.detailFor("a")->failStatus(404);
    client.detailFor("b")->failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_FALSE(store.details().contains("a"));
    EXPECT_TRUE(store.details().contains("b")); // an older detail outlives a server error
    EXPECT_EQ(store.failedDetails(), (QSet<QString>{"a", "b"}));

    loaded(tripPageOf({"a", "b"}, false));
    EXPECT_TRUE(store.failedDetails().isEmpty());
    EXPECT_TRUE(store.details().contains("a"));
}

TEST_F(TripsStoreTest, AResetMakesTheLoadInFlightStale)
{
    store.load(tripsToken, false, client);
    // The reset comes before the page is answered, so the late page may neither list its booking
    // nor start a detail read.
    store.reset();
    client.pages.back().answer(tripPageOf({"a"}, false));
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(store.trips().empty());
    EXPECT_FALSE(store.loading());
    EXPECT_TRUE(client.details.empty());
}

} // namespace
