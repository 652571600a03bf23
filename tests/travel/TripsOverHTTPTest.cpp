#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/travel/NativeTripsStore.h"
#include "tests/support/Wait.h"
#include "tests/travel/TravelFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tessary::test {
namespace {

using standin::Scripted;
using standin::TripsModule;

class TripsOverHTTP : public TravelFixture { };

TEST_F(TripsOverHTTP, TheListClampsItsOffsetAndADetailAsksForEligibilityOnlyWhenTold)
{
    // A negative offset is sent as 0, while 16 below goes out as it is.
    const auto first = runTask(trips->trips(-5, token));
    EXPECT_EQ(first.trips.size(), 8u);
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(server->requests().back().target, "/api/v1/trips?offset=0");
    runTask(trips->trips(16, token));
    EXPECT_EQ(server->requests().back().target, "/api/v1/trips?offset=16");

    const auto plain = runTask(trips->tripDetail(TripsModule::tripID(0), token, false));
    // The flag is written out even when it is false, so the server is told either way.
    EXPECT_EQ(server->requests().back().target, "/api/v1/trips/trip_000?check_eligibility=false");
    EXPECT_EQ(server->requests().back().header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_FALSE(plain.eligibilityCheckedAt);
    const auto checked = runTask(trips->tripDetail(TripsModule::tripID(0), token, true));
    EXPECT_EQ(server->requests().back().target, "/api/v1/trips/trip_000?check_eligibility=true");
    EXPECT_TRUE(checked.eligibilityCheckedAt);
    EXPECT_NE(plain.items, checked.items); // eligibility moved on
}

TEST_F(TripsOverHTTP, AJourneyLastsAsLongAsItsFlightsAndLayovers)
{
    // A nonstop flight and one with a stop.
    for (const int index : {0, 1}) {
        SCOPED_TRACE(index);
        const auto detail = runTask(trips->tripDetail(TripsModule::tripID(index), token, false));
        ASSERT_FALSE(detail.items.empty());
        const auto& sections = detail.items.front().sections;
        // Starts below zero, so a booking without a Journey section fails the check that the
        // journey is longer than 0.
        qint64 journey = -1;
        qint64 parts = 0;
        for (const auto& section : sections) {
            // A section without a duration counts as 0 minutes.
            const qint64 minutes = section.value(u"Duration minutes").value_or(QStringLiteral("0")).toLongLong();
            if (section.title == u"Journey") {
                journey = minutes;
                // Layovers are listed in the Journey section and flight times in the Flight
                // sections. Flights of 300 and 200 minutes with a stop of 60 need a journey of
                // 560. A nonstop flight may have no stops at all, which adds nothing.
                for (const auto& stop : section.stopDetails.value_or(std::vector<NativeTripSection::Stop>{}))
                    parts += stop.durationMinutes.value_or(0);
            } else if (section.title == u"Flight") {
                parts += minutes;
            }
        }
        EXPECT_GT(journey, 0);
        EXPECT_EQ(journey, parts);
    }
}

// A flight's times are written as the local times of its airports, with their offsets, as the
// screens show them; between the two instants lies the flight's duration.
TEST_F(TripsOverHTTP, AFlightsTimesAreTheLocalTimesOfItsAirports)
{
    const auto detail = runTask(trips->tripDetail(TripsModule::tripID(0), token, false));
    ASSERT_FALSE(detail.items.empty());
    // Stays null when the booking has no Flight section, which the assertion after the loop
    // catches.
    const NativeTripSection* flight = nullptr;
    for (const auto& section : detail.items.front().sections)
        if (section.title == u"Flight")
            flight = &section;
    ASSERT_TRUE(flight);
    ASSERT_EQ(flight->value(u"From"), u"SFO");
    ASSERT_EQ(flight->value(u"To"), u"CDG");
    const QString departs = flight->value(u"Departs").value_or(QString());
    const QString arrives = flight->value(u"Arrives").value_or(QString());
    EXPECT_EQ(departs, u"2027-01-10T08:30:00-08:00");
    EXPECT_EQ(arrives, u"2027-01-10T23:30:00+01:00");
    const auto left = parseInternetDateTime(departs);
    const auto landed = parseInternetDateTime(arrives);
    // Both must have parsed before either is dereferenced below.
    ASSERT_TRUE(left && landed);
    // The offsets count: 08:30 at -08:00 is 16:30 UTC and 23:30 at +01:00 is 22:30 UTC, so 6 hours
    // or 360 minutes lie between them, though the clocks read 15 hours apart.
    EXPECT_EQ(left->secsTo(*landed) / 60, flight->value(u"Duration minutes").value_or(QString()).toLongLong());
}

TEST_F(TripsOverHTTP, UnacceptableIdsSendNothing)
{
    // Forgets what the fixture's set-up may have sent, so the empty record below speaks for these
    // ids alone.
    server->clearRequests();
    // A path that climbs, an overlong id, an empty one and one with a space: each is refused as an
    // invalid URL before a request is made.
    for (const QString& id : {QStringLiteral("trip/../x"), QString(256, u'a'), QString(), QStringLiteral("a b")})
        EXPECT_TRUE(isInvalidURL(failureOf(trips->tripDetail(id, token, false)))) << id.size();
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_EQ(reads.active(), 0);
}

TEST_F(TripsOverHTTP, AnswersThatDoNotDecodeOrFailAreTheTransportsErrors)
{
    // Good JSON with status 200 is still an error when it is not the shape the client decodes.
    server->script("GET", QStringLiteral("/api/v1/trips"), Scripted{.status = 200, .body = R"({"trips":[]})"});
    const auto api = caughtAPIError(failureOf(trips->trips(0, token)));
    ASSERT_TRUE(api);
    EXPECT_EQ(api->kind(), APIError::Kind::decodingError);

    server->script("GET", QStringLiteral("/api/v1/trips/trip_001"), Scripted{.status = 500, .body = "{}"});
    // A server error does not mean that the booking is gone, so it must not count as unavailable.
    // The unscripted trip_999 below does.
    EXPECT_FALSE(tripUnavailable(failureOf(trips->tripDetail(TripsModule::tripID(1), token, false))));
    EXPECT_TRUE(tripUnavailable(failureOf(trips->tripDetail(QStringLiteral("trip_999"), token, false))));
    EXPECT_FALSE(tripUnavailable(nullptr)); // no failure is no loss
    EXPECT_EQ(reads.active(), 0); // failures give their slots back
}

TEST_F(TripsOverHTTP, TheStoreReadsEveryPageOnceEachBookingOnceAndPrefetchesTheirDetails)
{
    NativeTripsStore store;
    // The flag is false for a first read and true for a further page of what the store already
    // holds.
    runTask(store.load(token, false, *trips));
    while (store.hasMore())
        runTask(store.load(token, true, *trips));
    const int count = tripsModule().tripCount;
    ASSERT_EQ(qsizetype(store.trips().size()), count);
    // A set drops repeats, so its size matches the count only if no id is listed twice.
    QSet<QString> ids;
    for (const auto& t : store.trips())
        ids.insert(t.id);
    EXPECT_EQ(ids.size(), count); // the repeated reference on page two is listed once
    EXPECT_EQ(store.details().size(), count);
    EXPECT_EQ(store.loadedOwner(), token);
    // Details fetched ahead must not ask for eligibility; that is left to an explicit request.
    EXPECT_EQ(sent("GET", "check_eligibility=true"), 0);
}

TEST_F(TripsOverHTTP, ASignedOutSessionEmptiesTheStore)
{
    NativeTripsStore store;
    runTask(store.load(token, false, *trips));
    // The store must hold something first, or finding it empty afterwards would prove nothing.
    ASSERT_FALSE(store.trips().empty());
    server->script("GET", QStringLiteral("/api/v1/trips"), Scripted{.status = 401, .body = "{}"});
    runTask(store.load(token, false, *trips));
    EXPECT_TRUE(store.trips().empty());
    EXPECT_EQ(store.error(), NativeTripsStore::loadFailed());
}

} // namespace
} // namespace tessary::test
