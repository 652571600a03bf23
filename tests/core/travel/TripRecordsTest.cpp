/*
 * Tests the trip records: which JSON they accept, how facts are looked up, how a journey is put
 * together from an item's sections, and what a booking hands over as a question. The journey cases
 * build their sections directly with section() and journeyOf(), so they do not depend on JSON
 * decoding.
 */
#include "TessaryCore/travel/NativeTripModels.h"

#include "tests/support/Decodes.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Facts stay in the given order and a label may occur twice, which the lookup test relies on.
NativeTripSection section(const char* title, std::initializer_list<std::pair<const char*, const char*>> facts)
{
    NativeTripSection s;
    s.title = QString::fromLatin1(title);
    for (const auto& [label, value] : facts)
        s.facts.push_back({QString::fromLatin1(label), QString::fromLatin1(value)});
    return s;
}

// Sets nothing but the sections, so everything in the resulting journey comes from their facts or
// stays empty.
NativeTripJourney journeyOf(std::vector<NativeTripSection> sections)
{
    NativeTripItem item;
    item.sections = std::move(sections);
    return item.firstJourney();
}

} // namespace

TEST(NativeTripRecords, DecodeWithCamelCaseKeys)
{
    const char* detail =
        R"({"id":"t1","bookingReference":"ABC123","status":"confirmed","items":[{"id":"i1","kind":"flight",)"
        R"("title":"SFO to JFK","status":"ok","sections":[{"title":"Flight","facts":[{"label":"From","value":"SFO"}],)"
        R"("stopDetails":[{"airport":"DEN","durationMinutes":45}]}]}]})";
    // Unknown keys do not stop decoding, but nested records are strict: an item without sections,
    // a fact whose value is the number 5, and stop minutes given as the string "45" must all be
    // refused.
    test::expectKeys<NativeTripDetail>(
        detail,
        {
            {"sections", nullptr, true},
            {"sections", "[]", true},
            {"booking_reference", "\"x\"", true},
            {"bookingReference", nullptr, false},
            {"eligibilityCheckedAt", "\"2025-01-01T00:00:00Z\"", true},
            {"items", R"([{"id":"i","kind":"k","title":"t","status":"s"}])", false},
            {"items",
             R"([{"id":"i","kind":"k","title":"t","status":"s","sections":[{"title":"x","facts":[{"label":"a","value":5}]}]}])",
             false},
            {"items",
             R"([{"id":"i","kind":"k","title":"t","status":"s","sections":[{"title":"x","facts":[],"stopDetails":[{"airport":"A","durationMinutes":"45"}]}]}])",
             false},
        });
    test::expectKeys<NativeTripPage>(R"({"trips":[{"id":"t","bookingReference":"B"}],"hasMore":false})",
                                     {{"hasMore", nullptr, false}, {"hasMore", "0", false}});

    // Same id but different booking references, so the two are unequal, and the set built from a,
    // b and a keeps two entries.
    const NativeTripReference a{QStringLiteral("t"), QStringLiteral("A")};
    const NativeTripReference b{QStringLiteral("t"), QStringLiteral("B")};
    EXPECT_NE(a, b);
    EXPECT_EQ((QSet<NativeTripReference>{a, b, a}).size(), 2);
}

TEST(NativeTripRecords, FactLookupAndFirstJourney)
{
    // The first fact with a label wins, and labels are matched with case, so "from" finds nothing.
    const NativeTripSection twice = section("S", {{"From", "first"}, {"From", "second"}});
    EXPECT_EQ(twice.value(u"From"), QStringLiteral("first"));
    EXPECT_EQ(twice.value(u"from"), std::nullopt);

    // Without a Journey section, the start comes from the first flight and the end from the last,
    // so the change at DEN disappears. The 130 minutes and the one stop belong to a single leg and
    // are not reported for the whole trip.
    const NativeTripJourney flights = journeyOf(
        {section("Flight", {{"From", "SFO"},
                            {"To", "DEN"},
                            {"Departs", "8:00"},
                            {"Departure city", "San Francisco"},
                            {"Duration minutes", "130"},
                            {"Stops", "1"}}),
         section("Flight", {{"From", "DEN"}, {"To", "JFK"}, {"Arrives", "18:00"}, {"Arrival city", "New York"}})});
    EXPECT_EQ(flights, (NativeTripJourney{"SFO", "JFK", "8:00", "18:00", "San Francisco", "New York", std::nullopt,
                                          std::nullopt}));

    // The first Journey section supplies from, to and 95 minutes. It has no times, so they come
    // from the flights between it and the next Journey: "a" from the first and "b" from the last.
    // The flight before it ("x"), the hotel ("h") and the flight after the second Journey ("c") do
    // not count.
    const NativeTripJourney legs =
        journeyOf({section("Flight", {{"From", "X"}, {"Departs", "x"}}),
                   section("Journey", {{"From", "J1 from"}, {"To", "J1 to"}, {"Duration minutes", "95"}}),
                   section("Flight", {{"From", "A"}, {"Departs", "a"}}), section("Hotel", {{"Arrives", "h"}}),
                   section("Flight", {{"To", "B"}, {"Arrives", "b"}}), section("Journey", {{"From", "J2"}}),
                   section("Flight", {{"Arrives", "c"}})});
    EXPECT_EQ(legs, (NativeTripJourney{"J1 from", "J1 to", "a", "b", std::nullopt, std::nullopt, 95, std::nullopt}));

    EXPECT_EQ(journeyOf({section("Journey", {{"Duration minutes", "95 min"}}),
                         section("Flight", {{"Duration minutes", "130"}})})
                  .durationMinutes,
              std::nullopt)
        << "a journey duration that does not read is not replaced";
    // With one flight, its duration is that of the journey, so 130 is taken over. Its stops are
    // not: they are read from a Journey section, as the cases below do.
    const NativeTripJourney single = journeyOf({section("Flight", {{"Duration minutes", "130"}, {"Stops", "2"}})});
    EXPECT_EQ(single.durationMinutes, 130);
    EXPECT_EQ(single.stops, std::nullopt);
    // A sign is read, so "+2" gives 2 and "-1" stays negative, but a leading space makes the value
    // unreadable. The last number is one above the largest qint64 and gives no value instead of
    // wrapping round.
    for (const auto& [stops, read] :
         {std::pair{"1", std::optional<qint64>(1)}, std::pair{"+2", std::optional<qint64>(2)},
          std::pair{" 2", std::optional<qint64>()}, std::pair{"-1", std::optional<qint64>(-1)},
          std::pair{"9223372036854775808", std::optional<qint64>()}})
        EXPECT_EQ(journeyOf({section("Journey", {{"Stops", stops}})}).stops, read) << stops;
    // An item without sections yields an empty journey, not an error.
    EXPECT_EQ(journeyOf({}), NativeTripJourney{});
}

TEST(NativeTripRecords, BookingHandoff)
{
    NativeTripDetail detail;
    // The only field filled in, so the expected question and title must be built from the booking
    // reference alone.
    detail.bookingReference = QStringLiteral("ABC123");
    const QuibbHandoff handoff = detail.handoff();
    EXPECT_EQ(handoff.question, QStringLiteral("Help me with my trip. Booking ABC123."));
    EXPECT_EQ(handoff.title, QStringLiteral("Trip ABC123"));
    EXPECT_FALSE(handoff.source);
    EXPECT_FALSE(handoff.scopeDetail);
    EXPECT_EQ(handoff.behavior, QuibbHandoff::Behavior::holdQuestion);
}
