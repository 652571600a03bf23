/*
 * Tests how the read gate limits and orders requests, which trip ids are acceptable and how errors
 * are classified. Reader goes straight to the client's gate instead of through tripDetail(), so a
 * test can hand in a cancellation token and see how each read ended. Requests that got a slot
 * appear in `client.details`, and reads still queued show only in the gate's waiting count.
 */
#include "tests/core/travel/FakeTripsClient.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

// Starts a detail read of trip `i` and records how it ended.
struct Reader {
    // Holds reads that were answered and reads that failed alike; only TripReadCancelled goes to
    // the other list.
    std::vector<QString> done;
    std::vector<QString> cancelled;

    // The tests drop the returned task and the coroutine runs on. It uses this Reader and the
    // client by reference, so both must live until it ends, while `id` is its own copy.
    QCoro::Task<> read(FakeTripsClient& client, QString id, CancellationToken cancel = {})
    {
        try {
            // Made before it is awaited: the compiler mishandles temporaries inside co_await.
            auto pending =
                client.gate.read([&client, id] { return hold(client.details, id, QString(), false); }, cancel);
            co_await std::move(pending);
            done.push_back(id);
        } catch (const TripReadCancelled&) {
            cancelled.push_back(id);
        } catch (...) {
            done.push_back(id);
        }
    }
};

QString trip(int i)
{
    return QStringLiteral("t%1").arg(i);
}

class TripReadsTest : public ::testing::Test {
protected:
    // Finishes leftover reads while `client` and `reader` still exist, since the resumed
    // coroutines write to both.
    void TearDown() override { client.settleAll(); }
    FakeTripsClient client;
    Reader reader;
};

TEST_F(TripReadsTest, EightRunAndWaitersFollowInArrivalOrderOnTheFreedSlots)
{
    // Eighteen reads against eight slots leave ten waiting.
    for (int i = 0; i < 18; ++i)
        reader.read(client, trip(i));
    ASSERT_EQ(client.details.size(), 8u);
    EXPECT_EQ(client.gate.active(), 8);
    EXPECT_EQ(client.gate.waiting(), 10);

    // Each finished read, success or failure, lets exactly the oldest waiter in.
    for (int served = 0; served < 10; ++served) {
        // Do not use this reference after the wait below: the next request grows the vector and
        // may move its elements.
        auto& finished = client.details[size_t(served)];
        if (served % 2)
            finished.failStatus(500);
        else
            finished.answer(tripDetailOf(finished.get<0>()));
        // In the first round the ninth request must be t8, and in the last the eighteenth must be
        // t17. One read closes and one opens each time, so eight stay open throughout.
        ASSERT_TRUE(waitUntil([&] { return client.details.size() == size_t(9 + served); }));
        EXPECT_EQ(client.details.back().get<0>(), trip(8 + served));
        EXPECT_EQ(client.openDetails(), 8);
        EXPECT_EQ(client.gate.active(), 8);
    }
    for (auto& d : client.details)
        if (!d.pending->settled())
            d.answer(tripDetailOf(d.get<0>()));
    ASSERT_TRUE(waitUntil([&] { return reader.done.size() == 18; }));
    EXPECT_EQ(client.gate.active(), 0);
    EXPECT_EQ(client.gate.waiting(), 0);
}

TEST_F(TripReadsTest, ACancelledWaiterKeepsItsPlaceThenHandsTheSlotOnWithoutARequest)
{
    CancellationToken gaveUp;
    for (int i = 0; i < 8; ++i)
        reader.read(client, trip(i));
    // With all slots taken, `quitter` is ninth in line and `next` tenth.
    reader.read(client, QStringLiteral("quitter"), gaveUp);
    reader.read(client, QStringLiteral("next"));
    // Cancelled before a slot is free, so no request may have been added yet.
    gaveUp.cancel();
    ASSERT_EQ(client.details.size(), 8u);

    // The single freed slot reaches `quitter` first, which ends as cancelled without a request,
    // and then passes to `next`. That is why the count rises by just one and the gate is full
    // again.
    client.details[0].answer(tripDetailOf(trip(0)));
    ASSERT_TRUE(waitUntil([&] { return client.details.size() == 9u; }));
    EXPECT_EQ(client.details.back().get<0>(), u"next");
    EXPECT_EQ(reader.cancelled, std::vector<QString>{QStringLiteral("quitter")});
    EXPECT_EQ(client.gate.active(), 8);
}

// Cancellation counts only while a read is waiting. This one got a slot at once, so its answer is
// delivered and recorded as done.
TEST_F(TripReadsTest, AReadCancelledWhileRunningStillGetsItsAnswer)
{
    CancellationToken cancel;
    reader.read(client, trip(1), cancel);
    ASSERT_EQ(client.details.size(), 1u);
    cancel.cancel();
    client.details[0].answer(tripDetailOf(trip(1)));
    ASSERT_TRUE(waitUntil([&] { return reader.done.size() == 1; }));
    EXPECT_TRUE(reader.cancelled.empty());
    EXPECT_EQ(client.gate.active(), 0);
}

TEST(TripIDTest, OnlyShortIdsOfLettersDigitsHyphenAndUnderscoreAreAcceptable)
{
    // The limit is inclusive: 255 characters pass and 256 do not. Letters means ASCII ones, so an
    // accented letter fails, and an encoded slash fails because of its percent sign.
    struct Case {
        QString id;
        bool acceptable;
    } cases[] = {
        {QStringLiteral("aZ09-_x"), true}, {QString(255, u'a'), true},     {QString(), false},
        {QString(256, u'a'), false},       {QStringLiteral("a b"), false}, {QStringLiteral("a/b"), false},
        {QStringLiteral("a.b"), false},    {QStringLiteral(".."), false},  {QStringLiteral("caf\u00e9"), false},
        {QStringLiteral("a%2Fb"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptableTripID(c.id), c.acceptable) << c.id.toStdString();
}

TEST(TripErrorTest, LostAccessAndUnavailableAreToldApart)
{
    // Both forms of a refused login count as lost access and also as unavailable. A 404 is
    // unavailable only, while a conflict, a network failure and an exception of another type are
    // neither.
    struct Case {
        std::exception_ptr error;
        bool lost;
        bool unavailable;
    } cases[] = {
        {std::make_exception_ptr(APIError::unauthorized()), true, true},
        {std::make_exception_ptr(APIError::httpError(401, {})), true, true},
        {std::make_exception_ptr(APIError::httpError(404, {})), false, true},
        {std::make_exception_ptr(APIError::httpError(409, {})), false, false},
        {std::make_exception_ptr(APIError::networkError({})), false, false},
        {std::make_exception_ptr(std::runtime_error("other")), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tripAccessLost(c.error), c.lost);
        EXPECT_EQ(tripUnavailable(c.error), c.unavailable);
    }
}

} // namespace
