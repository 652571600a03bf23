/*
 * Turns booking records into the words, symbols and tints shown on cards, in panels and in the
 * shared itinerary. Small functions map one status, date, count or section to text, and
 * NativeTripCardText::make and the NativeTripShareContent constructor assemble their results.
 * Input that is not recognized falls back to a general phrase or comes back as received. The share
 * content is built once as an ordered list of blocks, from which text() can then render the whole
 * or a shortened version.
 */
#include "TessaryCore/travel/NativeTripText.h"

#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <QRegularExpression>

namespace tessary {

namespace {

// Searched from the top by exact match. A new status also needs a place in tripNeedsAttention or
// tripWaiting if its symbol should differ from the question mark.
const std::pair<const char16_t*, const char*> tripLabels[] = {
    {u"completed", "Confirmed"},
    {u"cancelled", "Canceled"},
    {u"failed", "Booking failed"},
    {u"pending", "Pending"},
    {u"awaiting_payment", "Awaiting payment"},
    {u"preparing", "Preparing"},
    {u"prepared", "Preparing"},
    {u"processing", "Processing"},
    {u"confirming", "Confirming"},
    {u"expired_quote", "Quote expired"},
    {u"exchange_partial_failure", "Change needs attention"},
    {u"needs_review", "Needs attention"},
    {u"partial", "Partially booked"},
};

bool tripWaiting(QStringView status)
{
    for (const char16_t* s : {u"pending", u"awaiting_payment", u"preparing", u"prepared", u"processing", u"confirming"})
        if (status == QStringView(s))
            return true;
    return false;
}

QString tripKindLabel(const NativeTripItem& item)
{
    if (item.kind == u"flight")
        return QStringLiteral("Flight");
    if (item.kind == u"hotel")
        return QStringLiteral("Hotel stay");
    if (item.kind == u"car")
        return QStringLiteral("Car rental");
    return QStringLiteral("Travel booking");
}

} // namespace

// "Airline name" is preferred to "Airline". The name always has a value, while the number stays
// empty without a "Flight number" fact.
std::pair<QString, std::optional<QString>> tripCarrier(const NativeTripSection& section)
{
    QString name = QStringLiteral("Flight booking");
    if (const auto airlineName = section.value(u"Airline name"))
        name = *airlineName;
    else if (const auto airline = section.value(u"Airline"))
        name = *airline;
    std::optional<QString> number;
    if (const auto flightNumber = section.value(u"Flight number"))
        number = QStringLiteral("Flight ") + *flightNumber;
    return {name, number};
}

bool tripNeedsAttention(QStringView status)
{
    for (const char16_t* s : {u"failed", u"expired_quote", u"exchange_partial_failure", u"needs_review", u"partial"})
        if (status == QStringView(s))
            return true;
    return false;
}

QString tripStatusLabel(QStringView status)
{
    for (const auto& [key, label] : tripLabels)
        if (status == QStringView(key))
            return QString::fromUtf8(label);
    return QStringLiteral("Check booking status");
}

// An unknown status gets the same symbol as an absent one, matching the "Check booking status"
// label.
QString tripStatusSymbol(const std::optional<QString>& status)
{
    if (!status)
        return QStringLiteral("questionmark.circle");
    if (tripNeedsAttention(*status))
        return QStringLiteral("exclamationmark.circle");
    if (*status == u"completed")
        return QStringLiteral("checkmark.circle");
    if (*status == u"cancelled")
        return QStringLiteral("xmark.circle");
    if (tripWaiting(*status))
        return QStringLiteral("clock");
    return QStringLiteral("questionmark.circle");
}

// Canceled, waiting and unknown statuses all share the secondary tint; only "completed" gets ink.
TripTint tripStatusTint(QStringView status)
{
    if (tripNeedsAttention(status))
        return TripTint::destructive;
    return status == u"completed" ? TripTint::ink : TripTint::secondary;
}

QString tripDateText(const QString& raw)
{
    // Group 1 is the date, group 2 the hour and minute. Seconds and the zone suffix are accepted
    // but not used, so "2025-03-04T09:05:00Z" and the same text with "+02:00" read alike and no
    // time is converted.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})(?:T(\d{2}:\d{2})(?::\d{2}(?:\.\d+)?)?(Z|[+-]\d{2}:\d{2})?)?$)"));
    // "$" would also match before a final line feed.
    if (raw.endsWith(u'\n'))
        return raw;
    const auto match = pattern.match(raw);
    if (!match.hasMatch())
        return raw;
    const QString date = NativeFinanceFormat::date(match.captured(1));
    if (!match.hasCaptured(2))
        return date;
    const QString time = match.captured(2);
    bool hourOK = false;
    bool minuteOK = false;
    const int hour = time.left(2).toInt(&hourOK);
    const int minute = time.right(2).toInt(&minuteOK);
    // The pattern checks digits, not ranges, so "2025-03-04T24:10" matches and is turned away
    // here, returning the whole text rather than the date alone.
    if (!hourOK || !minuteOK || hour > 23 || minute > 59)
        return raw;
    // Hours 0 and 12 both become 12, told apart by the suffix: "00:05" is "12:05 AM", "12:05" is
    // "12:05 PM" and "15:05" is "3:05 PM".
    int twelve = hour >= 12 ? hour - 12 : hour;
    if (twelve == 0)
        twelve = 12;
    // The hour goes through a number and loses its leading zero; the minute is taken as text and
    // keeps it.
    return date + QStringLiteral(" at ") + QString::number(twelve) + u':' + time.right(2)
           + (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

std::pair<QString, std::optional<QString>> tripDateParts(const QString& raw)
{
    const QString text = tripDateText(raw);
    // Unchanged text means the input was not read as a date, so it is not split even if it happens
    // to contain " at ".
    if (text == raw)
        return {raw, std::nullopt};
    const QStringList pieces = text.split(QStringLiteral(" at "));
    // A date without a time has no " at " and gives a single piece.
    if (pieces.size() != 2)
        return {text, std::nullopt};
    return {pieces[0], pieces[1]};
}

namespace {

// 59 gives "59m", 120 gives "2h 0m" and 135 gives "2h 15m". Both callers pass only positive
// minutes.
QString durationText(qint64 m)
{
    return m < 60 ? QStringLiteral("%1m").arg(m) : QStringLiteral("%1h %2m").arg(m / 60).arg(m % 60);
}

QString stopsText(qint64 s)
{
    return s == 0 ? QStringLiteral("Nonstop") : QStringLiteral("%1 %2").arg(s).arg(s == 1 ? u"stop" : u"stops");
}

} // namespace

QString tripJourneySummary(const NativeTripJourney& journey)
{
    QStringList parts;
    // Zero minutes are left out, whereas zero stops below are kept because they read as "Nonstop".
    if (journey.durationMinutes && *journey.durationMinutes > 0)
        parts << durationText(*journey.durationMinutes);
    if (journey.stops && *journey.stops >= 0)
        parts << stopsText(*journey.stops);
    return parts.join(QStringLiteral(" · "));
}

NativeTripSection::Fact tripShownFact(const NativeTripSection::Fact& fact)
{
    bool whole = false;
    // Text that is not wholly an integer, such as "95 min", leaves `whole` false, and the fact
    // then passes through unchanged.
    const qint64 number = fact.value.toLongLong(&whole);
    if (fact.label == u"Duration minutes" && whole && number > 0)
        return {QStringLiteral("Duration"), durationText(number)};
    if (fact.label == u"Stops" && whole && number >= 0)
        return {QStringLiteral("Stops"), stopsText(number)};
    return fact;
}

std::vector<NativeTripSection::Fact> tripVisibleFacts(const NativeTripSection& section)
{
    if (section.title != u"Flight")
        return section.facts;
    // Both ends are required before either is hidden; with "From" alone, that row stays in the
    // list.
    const bool route = section.value(u"From") && section.value(u"To");
    std::vector<NativeTripSection::Fact> facts;
    for (const auto& fact : section.facts) {
        // Every fact with one of these labels is dropped, repeats included; the others keep their
        // order.
        if (fact.label == u"Airline name" || fact.label == u"Airline" || fact.label == u"Flight number")
            continue;
        if (route && (fact.label == u"From" || fact.label == u"To"))
            continue;
        facts.push_back(fact);
    }
    return facts;
}

std::pair<QString, QString> tripStopRow(const NativeTripSection::Stop& stop)
{
    return {QStringLiteral("Stop at ") + stop.airport, stop.durationMinutes
                                                           ? QStringLiteral("%1 min layover").arg(*stop.durationMinutes)
                                                           : QStringLiteral("Duration not returned")};
}

NativeTripCardText NativeTripCardText::make(const NativeTripReference& reference, const NativeTripDetail* detail,
                                            bool failed)
{
    // Starts from the generic booking card, which stands until the detail arrives; the steps below
    // overwrite what the detail can improve on.
    NativeTripCardText card;
    card.kindLabel = QStringLiteral("Booking");
    card.kindSymbol = QStringLiteral("airplane");
    // Null both without a detail and for a detail with no items. A non-null `first` therefore
    // guarantees that `detail` can be read further down.
    const NativeTripItem* first = detail && !detail->items.empty() ? &detail->items.front() : nullptr;
    const NativeTripSection* flight = nullptr;
    if (first)
        for (const auto& section : first->sections)
            if (section.title == u"Flight") {
                flight = &section;
                break;
            }
    // A "Flight" section decides the header whatever the item's kind, and takes precedence over
    // the hotel case. The symbol is cleared because the carrier header stands in its place.
    if (flight) {
        const auto carrier = tripCarrier(*flight);
        card.kindLabel = carrier.first;
        card.flightNumber = carrier.second;
        card.logoUrl = flight->logoUrl;
        card.kindSymbol.clear();
    } else if (first && first->kind == u"hotel") {
        card.kindLabel = QStringLiteral("Hotel stay");
        card.kindSymbol = QStringLiteral("bed.double");
    }
    if (detail) {
        card.badge = tripStatusLabel(detail->status);
        card.badgeSymbol = tripStatusSymbol(detail->status);
        card.badgeTint = tripStatusTint(detail->status);
    }
    if (first) {
        // This goes by the item's kind, not by the section found above. For a flight the lines
        // stay empty, since the flag tells the card to show the itinerary instead.
        if (first->kind == u"flight") {
            card.flight = true;
        } else {
            card.lines << first->title;
            for (const auto& section : first->sections)
                if (section.title == u"Stay") {
                    if (const auto address = section.value(u"Address"))
                        card.lines << *address;
                    if (const auto in = section.value(u"Check-in"))
                        card.lines << QStringLiteral("Check-in · ") + tripDateText(*in);
                    if (const auto out = section.value(u"Check-out"))
                        card.lines << QStringLiteral("Check-out · ") + tripDateText(*out);
                    // Only the first "Stay" section is used.
                    break;
                }
        }
        // The card describes the first item alone, so the count tells the reader that there are
        // more.
        if (detail->items.size() >= 2)
            card.captions << QStringLiteral("%1 booking items").arg(detail->items.size());
        if (tripNeedsAttention(detail->status))
            card.captions << QStringLiteral("Open booking for details.");
    } else {
        card.lines << (failed ? QStringLiteral("Details unavailable — open to retry")
                              : QStringLiteral("Loading details…"));
        card.captions << QStringLiteral("Booking · ") + reference.bookingReference;
    }
    return card;
}

namespace {

// A section's value as the itinerary takes it: at most `maxValueCharacters`, a pair kept whole.
std::optional<QString> shareValue(const NativeTripSection& section, QStringView label)
{
    std::optional<QString> value = section.value(label);
    if (!value || value->size() <= NativeTripShareContent::maxValueCharacters)
        return value;
    // The limit counts UTF-16 units. If the last unit kept would be the first half of a surrogate
    // pair, the cut moves back by one, to 4,194,303 units, and the pair is left out whole.
    qsizetype end = NativeTripShareContent::maxValueCharacters;
    if (value->at(end - 1).isHighSurrogate())
        --end;
    return value->left(end);
}

} // namespace

NativeTripShareContent::NativeTripShareContent(const NativeTripDetail& detail)
{
    // Blank text adds no block, so callers may pass an empty join; text that does go in keeps its
    // own surrounding spaces.
    const auto add = [this](const QString& text, bool heading) {
        if (!trimmedWhitespaceAndNewlines(text).isEmpty())
            blocks.push_back({text, heading});
    };
    add(tripStatusLabel(detail.status), true);
    const bool single = detail.items.size() == 1;
    for (const auto& item : detail.items) {
        // A single item with the booking's own status would only repeat the heading above, so it
        // gets none of its own.
        if (!(single && item.status == detail.status))
            add(tripKindLabel(item) + QStringLiteral(" · ") + tripStatusLabel(item.status), true);
        // Reset for each item, so a leg is compared only with a route from its own item.
        QString route;
        for (const auto& section : item.sections) {
            const auto from = shareValue(section, u"From");
            const auto to = shareValue(section, u"To");
            if (section.title == u"Journey") {
                // A route with one end missing is not written at all.
                if (from && to) {
                    route = *from + QStringLiteral(" → ") + *to;
                    add(route, true);
                }
            } else if (section.title == u"Flight") {
                QStringList carrier;
                if (const auto name = shareValue(section, u"Airline name"))
                    carrier << *name;
                else if (const auto airline = shareValue(section, u"Airline"))
                    carrier << *airline;
                if (const auto number = shareValue(section, u"Flight number"))
                    carrier << QStringLiteral("Flight ") + *number;
                // With neither airline nor number the list is empty, and add() drops the empty
                // heading.
                add(carrier.join(QStringLiteral(" · ")), true);
                if (from && to) {
                    const QString leg = *from + QStringLiteral(" → ") + *to;
                    // A direct flight repeats its journey's route and is skipped: after the
                    // heading "SFO → JFK" the leg SFO → JFK adds nothing, while SFO → ORD and ORD
                    // → JFK are both written.
                    if (leg != route)
                        add(leg, false);
                }
                for (const char16_t* label : {u"Departs", u"Arrives"})
                    if (const auto value = shareValue(section, QStringView(label)))
                        add(QString::fromUtf16(label) + u' ' + tripDateText(*value), false);
                if (const auto operated = shareValue(section, u"Operated by"))
                    add(QStringLiteral("Operated by ") + *operated, false);
            } else if (section.title == u"Stay" && item.kind == u"hotel") {
                // The array fixes the order of the lines, whatever order the facts came in. Each
                // value goes through tripDateText, which changes only date texts, so a hotel name
                // or an address comes out as it was.
                for (const char16_t* label : {u"Hotel", u"Address", u"Check-in", u"Check-out", u"Room", u"Meals"})
                    if (const auto value = shareValue(section, QStringView(label)))
                        add(QString::fromUtf16(label) + QStringLiteral(": ") + tripDateText(*value), false);
            }
        }
    }
}

QString NativeTripShareContent::text(size_t count, const std::optional<QString>& note, qsizetype partial) const
{
    QStringList parts{title()};
    // The lower bound lets `count` exceed the number of blocks without reading past the end.
    for (size_t i = 0; i < std::min(count, blocks.size()); ++i)
        parts << blocks[i].text;
    // With five blocks, a count of 3 and a partial of 20, three blocks are whole and the fourth
    // gives its first 20 UTF-16 units. When `count` covers every block, `partial` has no effect.
    if (count < blocks.size() && partial > 0)
        parts << blocks[count].text.left(partial);
    if (note)
        parts << *note;
    // Title and footer are outside the count: a count of 0 with no partial and no note still gives
    // these two.
    parts << footer();
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace tessary
