/*
 * Checks the wording that travel bookings are shown with: dates, statuses, journey summaries,
 * flight panels, list cards and the shared itinerary. Two small builders turn literals into items
 * and sections, and the tests pass these straight to the text functions, with no client, event
 * loop or state kept between tests. The smaller functions are checked by tables of input and
 * expected text; the larger tests build a whole booking detail and compare the card or the ordered
 * blocks made from it. Nearly every expectation is an exact string, so a changed separator,
 * capital or unit word fails here.
 */
#include "TessaryCore/travel/NativeTripText.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Facts are appended in the order given and repeated labels are kept, which the itinerary tests
// rely on when they check order and repeated routes.
NativeTripSection tripSection(const char* title, std::initializer_list<std::pair<const char*, const char*>> facts)
{
    NativeTripSection s;
    s.title = QString::fromUtf8(title);
    for (const auto& [label, value] : facts)
        s.facts.push_back({QString::fromUtf8(label), QString::fromUtf8(value)});
    return s;
}

// Every item gets the id "i" and the title "Item", so items in one booking differ only by kind,
// status and sections. The initializer is positional: a member added or moved in the item type has
// to be followed here.
NativeTripItem tripItem(const char* kind, const char* status, std::vector<NativeTripSection> sections)
{
    return NativeTripItem{QStringLiteral("i"),    QString::fromLatin1(kind),
                          QStringLiteral("Item"), QString::fromLatin1(status),
                          std::nullopt,           std::move(sections)};
}

// The clock time is taken as written and the offset after it is ignored.
// "2025-03-04T00:30:15.250+05:30" reads 12:30 AM on Mar 4, although the same instant in UTC is
// 19:00 on Mar 3. Seconds and fractions are dropped.
TEST(TripTextTest, BookingDatesReadAsLocalTimesAndEverythingElseStaysAsWritten)
{
    // A null `time` means that no time part is expected. Text that does not have the exact date
    // shape comes back whole as the date: a space for the "T", one-digit months, or a leading
    // space or trailing newline is enough. An hour of 24 or a minute of 60 also leaves the whole
    // value alone. February 30 has the right shape but is no calendar day, so its date stays
    // "2025-02-30" while its time still becomes "10:00 AM".
    struct Case {
        const char* raw;
        const char* text;
        const char* date;
        const char* time;
    } cases[] = {
        {"2025-03-04", "Mar 4, 2025", "Mar 4, 2025", nullptr},
        {"2025-03-04T09:05", "Mar 4, 2025 at 9:05 AM", "Mar 4, 2025", "9:05 AM"},
        {"2025-03-04T09:05:00Z", "Mar 4, 2025 at 9:05 AM", "Mar 4, 2025", "9:05 AM"},
        {"2025-03-04T00:30:15.250+05:30", "Mar 4, 2025 at 12:30 AM", "Mar 4, 2025", "12:30 AM"},
        {"2025-03-04T12:00-08:00", "Mar 4, 2025 at 12:00 PM", "Mar 4, 2025", "12:00 PM"},
        {"2025-03-04T23:59", "Mar 4, 2025 at 11:59 PM", "Mar 4, 2025", "11:59 PM"},
        {"2025-03-04T24:00", "2025-03-04T24:00", "2025-03-04T24:00", nullptr},
        {"2025-03-04T09:60", "2025-03-04T09:60", "2025-03-04T09:60", nullptr},
        {"2025-03-04 09:05", "2025-03-04 09:05", "2025-03-04 09:05", nullptr},
        {"2025-3-4", "2025-3-4", "2025-3-4", nullptr},
        {"Gate B12", "Gate B12", "Gate B12", nullptr},
        {" 2025-03-04", " 2025-03-04", " 2025-03-04", nullptr},
        {"2025-03-04\n", "2025-03-04\n", "2025-03-04\n", nullptr},
        {"2025-02-30T10:00", "2025-02-30 at 10:00 AM", "2025-02-30", "10:00 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(tripDateText(QString::fromUtf8(c.raw)), QString::fromUtf8(c.text));
        const auto [date, time] = tripDateParts(QString::fromUtf8(c.raw));
        EXPECT_EQ(date, QString::fromUtf8(c.date));
        // A null pointer has to become an empty optional. Passed through fromUtf8 it would be an
        // optional that holds a null string, which does not equal nullopt.
        EXPECT_EQ(time, c.time ? std::optional<QString>(QString::fromUtf8(c.time)) : std::nullopt);
    }
}

// Statuses match by exact case, so "COMPLETED" gets the same fallback as an empty status instead
// of "Confirmed". "partial" and "needs_review" share a symbol and a tint and differ only in their
// label.
TEST(TripTextTest, StatusesGiveLabelsSymbolsAndTintsExactly)
{
    struct Case {
        const char* status;
        const char* label;
        const char* symbol;
        TripTint tint;
    } cases[] = {
        {"completed", "Confirmed", "checkmark.circle", TripTint::ink},
        {"cancelled", "Canceled", "xmark.circle", TripTint::secondary},
        {"partial", "Partially booked", "exclamationmark.circle", TripTint::destructive},
        {"needs_review", "Needs attention", "exclamationmark.circle", TripTint::destructive},
        {"prepared", "Preparing", "clock", TripTint::secondary},
        {"COMPLETED", "Check booking status", "questionmark.circle", TripTint::secondary},
        {"", "Check booking status", "questionmark.circle", TripTint::secondary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(tripStatusLabel(QString::fromLatin1(c.status)), QString::fromUtf8(c.label));
        EXPECT_EQ(tripStatusSymbol(QString::fromLatin1(c.status)), QString::fromLatin1(c.symbol));
        EXPECT_EQ(tripStatusTint(QString::fromLatin1(c.status)), c.tint);
    }
    // No status at all gives the same symbol as an unknown one.
    EXPECT_EQ(tripStatusSymbol(std::nullopt), u"questionmark.circle");
}

TEST(TripTextTest, JourneySummariesAndFlightPanels)
{
    // Each half of the summary can be missing on its own, and the dot appears only between two
    // halves. 135 minutes is 2 × 60 + 15, so "2h 15m"; 60 keeps its zero as "1h 0m". Zero means
    // different things in the two fields: zero minutes is left out as unknown, while zero stops
    // reads "Nonstop". A negative stop count is left out.
    struct Case {
        std::optional<qint64> minutes;
        std::optional<qint64> stops;
        const char* text;
    } cases[] = {
        {45, 0, "45m · Nonstop"}, {135, 1, "2h 15m · 1 stop"}, {std::nullopt, 2, "2 stops"},
        {0, 0, "Nonstop"},        {60, -1, "1h 0m"},           {120, std::nullopt, "2h 0m"},
    };
    for (const auto& c : cases) {
        NativeTripJourney journey;
        journey.durationMinutes = c.minutes;
        journey.stops = c.stops;
        EXPECT_EQ(tripJourneySummary(journey), QString::fromUtf8(c.text));
    }

    // Five facts go in and one is left, since the panel already shows the carrier, the flight
    // number and both ends of the route elsewhere.
    const auto flight = tripSection(
        "Flight",
        {{"Airline name", "Northwind"}, {"Flight number", "NA 1"}, {"From", "SFO"}, {"To", "JFK"}, {"Seat", "12C"}});
    ASSERT_EQ(tripVisibleFacts(flight).size(), 1u);
    // With only one end there is no route to draw, so "From" must stay among the visible facts or
    // the airport would be lost. The carrier is found under "Airline" here and is not repeated as
    // a fact.
    const auto oneEnd = tripSection("Flight", {{"Airline", "Bluejay"}, {"From", "SFO"}});
    // This has to be an ASSERT, because the next line indexes the first fact.
    ASSERT_EQ(tripVisibleFacts(oneEnd).size(), 1u);
    EXPECT_EQ(tripVisibleFacts(oneEnd)[0].label, u"From");
    EXPECT_EQ(tripCarrier(oneEnd).first, u"Bluejay");
    // Without an airline fact the first half falls back to a general name and the second half is
    // empty.
    EXPECT_EQ(tripCarrier(tripSection("Flight", {})).first, u"Flight booking");
    EXPECT_FALSE(tripCarrier(tripSection("Flight", {})).second);
    // A layover stays in plain minutes: 95 reads "95 min layover", not "1h 35m" as a journey's
    // duration would.
    EXPECT_EQ(tripStopRow({QStringLiteral("ORD"), 95}).second, u"95 min layover");
    EXPECT_EQ(tripStopRow({QStringLiteral("ORD"), std::nullopt}).second, u"Duration not returned");
}

TEST(TripTextTest, CardsFollowTheirDetailsState)
{
    const NativeTripReference ref{QStringLiteral("t1"), QStringLiteral("ABC123")};
    // A null detail means that the booking has not been read. The last argument then tells a read
    // still awaited (false) from one that failed (true), and only the first line of the card is
    // checked to change.
    const auto loading = NativeTripCardText::make(ref, nullptr, false);
    EXPECT_EQ(loading.kindLabel, u"Booking");
    EXPECT_FALSE(loading.badge);
    EXPECT_EQ(loading.lines, QStringList{QStringLiteral("Loading details…")});
    EXPECT_EQ(loading.captions, QStringList{QStringLiteral("Booking · ABC123")});
    EXPECT_EQ(NativeTripCardText::make(ref, nullptr, true).lines.front(), u"Details unavailable — open to retry");

    // Three items of different kinds. The hotel, listed first, gives the card its kind, title and
    // check-in line; the other two show only through the count in the captions.
    NativeTripDetail partial{QStringLiteral("t1"),
                             QStringLiteral("ABC123"),
                             QStringLiteral("partial"),
                             {tripItem("hotel", "partial", {tripSection("Stay", {{"Check-in", "2025-03-04"}})}),
                              tripItem("flight", "partial", {}), tripItem("car", "partial", {})}};
    const auto card = NativeTripCardText::make(ref, &partial, false);
    EXPECT_EQ(card.kindLabel, u"Hotel stay");
    EXPECT_EQ(card.badge, u"Partially booked");
    EXPECT_EQ(card.badgeTint, TripTint::destructive);
    // "Item" is the title that tripItem gives, and the check-in date goes through the same date
    // wording as elsewhere.
    EXPECT_EQ(card.lines, (QStringList{"Item", "Check-in · Mar 4, 2025"}));
    EXPECT_EQ(card.captions, (QStringList{"3 booking items", "Open booking for details."}));

    // A flight item without sections names no carrier. The card still counts as a flight but keeps
    // the general "Booking" label, and a single item gets no caption about the number of items.
    NativeTripDetail flightOnly{QStringLiteral("t1"),
                                QStringLiteral("ABC123"),
                                QStringLiteral("completed"),
                                {tripItem("flight", "completed", {})}};
    const auto noCarrier = NativeTripCardText::make(ref, &flightOnly, false);
    EXPECT_EQ(noCarrier.kindLabel, u"Booking");
    EXPECT_TRUE(noCarrier.flight);
    EXPECT_TRUE(noCarrier.captions.isEmpty());
}

// Label and value change together or not at all. "380" is 6 × 60 + 20, so it becomes "6h 20m" and
// the label loses "minutes"; a value that cannot be converted keeps the full label, so its unit is
// not lost.
TEST(TripTextTest, AJourneysCountsReadInWordsOnItsPanel)
{
    struct Case {
        const char* label;
        const char* value;
        const char* shownLabel;
        const char* shownValue;
    };
    const Case cases[] = {
        {"Duration minutes", "380", "Duration", "6h 20m"},
        {"Duration minutes", "45", "Duration", "45m"},
        {"Stops", "0", "Stops", "Nonstop"},
        {"Stops", "1", "Stops", "1 stop"},
        {"Stops", "2", "Stops", "2 stops"},
        // What is not a count stays as the backend wrote it.
        {"Duration minutes", "about six hours", "Duration minutes", "about six hours"},
        {"Duration minutes", "0", "Duration minutes", "0"},
        {"Stops", "-1", "Stops", "-1"},
        {"Seat", "12C", "Seat", "12C"},
    };
    for (const Case& c : cases) {
        const auto shown = tripShownFact({QString::fromUtf8(c.label), QString::fromUtf8(c.value)});
        // The inputs are streamed into the message because this loop sets no trace, and several
        // rows share a label.
        EXPECT_EQ(shown.label, QString::fromUtf8(c.shownLabel)) << c.label << " " << c.value;
        EXPECT_EQ(shown.value, QString::fromUtf8(c.shownValue)) << c.label << " " << c.value;
    }
}

TEST(TripTextTest, TheSharedItineraryListsWhatTheBookingHoldsOnce)
{
    // The journey and the first flight name the same route, so it may appear only once. The second
    // flight has its own route and no carrier. The stay section sits in a flight item and must
    // leave no block.
    NativeTripDetail one{QStringLiteral("t"),
                         QStringLiteral("R"),
                         QStringLiteral("completed"),
                         {tripItem("flight", "completed",
                                   {tripSection("Journey", {{"From", "SFO"}, {"To", "JFK"}}),
                                    tripSection("Flight", {{"Airline name", "Northwind"},
                                                           {"Flight number", "NA 1"},
                                                           {"From", "SFO"},
                                                           {"To", "JFK"},
                                                           {"Departs", "2025-03-04T09:05"},
                                                           {"Operated by", "Cirrus"}}),
                                    tripSection("Flight", {{"From", "JFK"}, {"To", "LHR"}}),
                                    tripSection("Stay", {{"Hotel", "Ignored, not a hotel item"}})})}};
    const NativeTripShareContent content(one);
    // The whole list is compared, so order and flags count as well as text. With one item the
    // booking's status stands alone, without a "Flight · Confirmed" header. The flag is true for
    // the status, the first route and the carrier, and false for the rest.
    const std::vector<NativeTripShareBlock> expected{
        {QStringLiteral("Confirmed"), true},
        {QStringLiteral("SFO → JFK"), true},
        {QStringLiteral("Northwind · Flight NA 1"), true},
        {QStringLiteral("Departs Mar 4, 2025 at 9:05 AM"), false},
        {QStringLiteral("Operated by Cirrus"), false},
        {QStringLiteral("JFK → LHR"), false},
    };
    EXPECT_EQ(content.blocks, expected);
    // The text puts a blank line between blocks and adds a fixed first and last line that are not
    // blocks themselves.
    EXPECT_TRUE(content.text().startsWith(QStringLiteral("Travel itinerary\n\nConfirmed\n\nSFO → JFK")));
    EXPECT_TRUE(content.text().endsWith(QStringLiteral("Operated by Cirrus\n\nJFK → LHR\n\nAll times are local.")));

    // With more than one item each gets a header with its own status. The flight has no sections
    // and adds only that header, so the hotel's header is block 2 and its facts start at block 3.
    NativeTripDetail two{
        QStringLiteral("t"),
        QStringLiteral("R"),
        QStringLiteral("completed"),
        {tripItem("flight", "completed", {}),
         tripItem("hotel", "pending", {tripSection("Stay", {{"Room", "King"}, {"Check-in", "2025-03-04"}})})}};
    const NativeTripShareContent both(two);
    EXPECT_EQ(both.blocks[1].text, u"Flight · Confirmed");
    EXPECT_EQ(both.blocks[2].text, u"Hotel stay · Pending");
    EXPECT_EQ(both.blocks[3].text, u"Check-in: Mar 4, 2025"); // in the listed order, not the section's
    EXPECT_EQ(both.blocks[4].text, u"Room: King");

    // Each kind's header label; a kind the list does not name is a plain travel booking.
    NativeTripDetail kinds{
        QStringLiteral("t"),
        QStringLiteral("R"),
        QStringLiteral("completed"),
        {tripItem("car", "completed", {}), tripItem("rail", "pending", {}), tripItem("Car", "completed", {})}};
    // Kinds match by exact case: "car" is a car rental, while "Car" falls back to a travel
    // booking.
    const std::vector<NativeTripShareBlock> headers{{QStringLiteral("Confirmed"), true},
                                                    {QStringLiteral("Car rental · Confirmed"), true},
                                                    {QStringLiteral("Travel booking · Pending"), true},
                                                    {QStringLiteral("Travel booking · Confirmed"), true}};
    EXPECT_EQ(NativeTripShareContent(kinds).blocks, headers);

    // A booking without items still shares its status, between the fixed first and last lines.
    NativeTripDetail empty{QStringLiteral("t"), QStringLiteral("R"), QStringLiteral("pending"), {}};
    EXPECT_EQ(NativeTripShareContent(empty).text(), u"Travel itinerary\n\nPending\n\nAll times are local.");
}

// A value longer than any itinerary shows reaches its content cut at the limit, a pair of surrogates
// kept whole; what follows the cut is never copied.
TEST(TripTextTest, AValuePastTheLimitReachesTheItineraryCutThereWithAPairKeptWhole)
{
    // The limit counts UTF-16 units, as QString::size does, so the hotel emoji takes two of them.
    // 4 × 1024 × 1024 is 4,194,304; the assertion stops the build if the constant changes.
    constexpr qsizetype limit = NativeTripShareContent::maxValueCharacters;
    static_assert(limit == 4'194'304);
    const QString hotel = QString::fromUtf8("\U0001F3E8"); // two units, a high then a low surrogate
    // Builds `count` copies of `c`, then `then`, then `after` more copies, so a surrogate pair can
    // be put at an exact index near the limit.
    const auto made = [](qsizetype count, QChar c, const QString& then = {}, qsizetype after = 0) {
        QString value(count, c);
        value += then;
        value += QString(after, c);
        return value;
    };
    // In the second row the high surrogate is at index limit - 1 and its low half would fall past
    // the cut, so both go and limit - 1 units stay. In the third row the pair fills the last two
    // places and stays whole, and only the five units after it are dropped.
    const struct {
        const char* name;
        QString value;
        qsizetype kept;
    } cases[] = {
        {"ten past the limit", made(limit + 10, u'x'), limit},
        {"a pair whose first half is the last kept", made(limit - 1, u'y', hotel, 9), limit - 1},
        {"a pair that ends at the limit", made(limit - 2, u'z', hotel, 5), limit},
        {"exactly the limit", made(limit, u'w'), limit},
        {"short", QStringLiteral("1 Main St"), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NativeTripDetail stay{QStringLiteral("t"),
                              QStringLiteral("R"),
                              QStringLiteral("completed"),
                              {tripItem("hotel", "completed", {})}};
        // The section is added by hand because tripSection takes C strings, while these values are
        // already QStrings.
        stay.items[0].sections.push_back({QStringLiteral("Stay"), {{QStringLiteral("Address"), c.value}}});
        const NativeTripShareContent content(stay);
        ASSERT_EQ(content.blocks.size(), 2u);
        const QString& address = content.blocks[1].text;
        ASSERT_TRUE(address.startsWith(QStringLiteral("Address: ")));
        // "Address: " is nine units long; what follows is the value as it was cut.
        const QStringView kept = QStringView(address).sliced(9);
        EXPECT_EQ(kept.size(), c.kept);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of up to four
        // million units.
        EXPECT_TRUE(kept == QStringView(c.value).first(c.kept)) << "the kept part is the value's start";
    }
}

} // namespace
