/*
 * Reads typed values out of the loosely labelled sections of a booking. NativeTripSection::value
 * looks a fact up by label, and firstJourney combines such lookups over an item's sections into
 * one journey summary, turning counts from text to integers. A missing section or label passes
 * through the helpers as an empty optional, so a partly filled booking gives a partly filled
 * summary.
 */
#include "TessaryCore/travel/NativeTripModels.h"

#include "TessaryCore/base/DecimalText.h"

namespace tessary {

namespace {

std::optional<QString> tripFact(const NativeTripSection* section, QStringView label)
{
    return section ? section->value(label) : std::nullopt;
}

std::optional<qint64> tripInteger(const std::optional<QString>& text)
{
    return text ? parseDecimal(*text) : std::nullopt;
}

} // namespace

std::optional<QString> NativeTripSection::value(QStringView label) const
{
    for (const Fact& fact : facts)
        if (fact.label == label)
            return fact.value;
    return std::nullopt;
}

NativeTripJourney NativeTripItem::firstJourney() const
{
    const NativeTripSection* journey = nullptr;
    // Without a "Journey" section the range stays the whole list, so flights still count.
    auto legsBegin = sections.begin();
    auto legsEnd = sections.end();
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        if (it->title == u"Journey") {
            journey = &*it;
            legsBegin = it + 1;
            break;
        }
    }
    if (journey) {
        // A second "Journey" ends the range: in Journey, Flight A, Flight B, Journey, Flight C the
        // legs are A and B.
        for (auto it = legsBegin; it != sections.end(); ++it) {
            if (it->title == u"Journey") {
                legsEnd = it;
                break;
            }
        }
    }
    std::vector<const NativeTripSection*> flights;
    for (auto it = legsBegin; it != legsEnd; ++it)
        if (it->title == u"Flight")
            flights.push_back(&*it);
    const NativeTripSection* first = flights.empty() ? nullptr : flights.front();
    const NativeTripSection* last = flights.empty() ? nullptr : flights.back();

    NativeTripJourney summary;
    // The journey's own ends win; otherwise the route runs from the first leg's start to the last
    // leg's end.
    summary.from = tripFact(journey, u"From");
    if (!summary.from)
        summary.from = tripFact(first, u"From");
    summary.to = tripFact(journey, u"To");
    if (!summary.to)
        summary.to = tripFact(last, u"To");
    summary.departure = tripFact(first, u"Departs");
    summary.arrival = tripFact(last, u"Arrives");
    summary.departureCity = tripFact(first, u"Departure city");
    summary.arrivalCity = tripFact(last, u"Arrival city");
    // One leg's minutes stand for the journey only when it is the sole leg; with several they
    // would leave out the rest.
    if (const auto duration = tripFact(journey, u"Duration minutes"))
        summary.durationMinutes = parseDecimal(*duration);
    else if (flights.size() == 1)
        summary.durationMinutes = tripInteger(tripFact(first, u"Duration minutes"));
    summary.stops = tripInteger(tripFact(journey, u"Stops"));
    return summary;
}

QuibbHandoff NativeTripDetail::handoff() const
{
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Help me with my trip. Booking ") + bookingReference + u'.';
    handoff.title = QStringLiteral("Trip ") + bookingReference;
    return handoff;
}

} // namespace tessary
