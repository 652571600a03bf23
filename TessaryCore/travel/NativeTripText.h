#pragma once

#include "TessaryCore/travel/NativeTripModels.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// The five statuses that put a booking under "Needs attention" (exact, case-sensitive).
bool tripNeedsAttention(QStringView status);
// "Confirmed", "Canceled", …, "Check booking status" for any other value.
QString tripStatusLabel(QStringView status);
// The badge symbol; no status (no detail) gives "questionmark.circle".
QString tripStatusSymbol(const std::optional<QString>& status);
enum class TripTint { ink, destructive, secondary };
TripTint tripStatusTint(QStringView status);

// A booking date text ("2025-03-04T09:05:00Z") as "Mar 4, 2025 at 9:05 AM", read as local time of
// its place; anything else comes back unchanged.
QString tripDateText(const QString& raw);
// The same split into the date and the time (none when there is no time).
std::pair<QString, std::optional<QString>> tripDateParts(const QString& raw);

// "2h 15m · 1 stop", "45m · Nonstop", "2 stops"; empty when there is nothing to say.
QString tripJourneySummary(const NativeTripJourney& journey);
// The facts a section's panel lists: a flight's carrier facts (and its route, when both ends are
// given) are shown by its header instead.
std::vector<NativeTripSection::Fact> tripVisibleFacts(const NativeTripSection& section);
// A fact as a panel row shows it: the journey's machine counts in words ("Duration minutes" 380 as
// "Duration" "6h 20m", "Stops" 0 as "Stops" "Nonstop"); any other fact as received.
NativeTripSection::Fact tripShownFact(const NativeTripSection::Fact& fact);
// A flight section's carrier header: the airline ("Flight booking" without one) and "Flight NA 100".
std::pair<QString, std::optional<QString>> tripCarrier(const NativeTripSection& section);
// "Stop at ORD", with "95 min layover" or "Duration not returned".
std::pair<QString, QString> tripStopRow(const NativeTripSection::Stop& stop);

// What a booking's card shows.
struct NativeTripCardText {
    QString kindLabel; // "Northwind Air", "Hotel stay" or "Booking"
    QString kindSymbol; // "airplane", "bed.double"; empty for a carrier header
    std::optional<QString> flightNumber;
    std::optional<QString> logoUrl;
    std::optional<QString> badge;
    QString badgeSymbol;
    TripTint badgeTint = TripTint::secondary;
    QStringList lines; // the summary under the header
    QStringList captions;
    bool flight = false; // the summary is the first item's itinerary

    static NativeTripCardText make(const NativeTripReference& reference, const NativeTripDetail* detail, bool failed);
};

// One block of the shared itinerary: a heading or a body paragraph.
struct NativeTripShareBlock {
    QString text;
    bool heading = false;
    bool operator==(const NativeTripShareBlock&) const = default;
};

// The itinerary as text blocks, in order.
struct NativeTripShareContent {
    // More than the itinerary's pages can ever show of one value: a longer value is cut here, so
    // what follows is never copied.
    static constexpr qsizetype maxValueCharacters = 4 * 1024 * 1024;

    std::vector<NativeTripShareBlock> blocks;

    explicit NativeTripShareContent(const NativeTripDetail& detail);
    // "Travel itinerary", every block and "All times are local.", a blank line between each two.
    QString text() const { return text(blocks.size(), std::nullopt); }
    // The same with the first `count` blocks only, then the first `partial` characters of the next
    // one when there are any, and a note after them.
    QString text(size_t count, const std::optional<QString>& note, qsizetype partial = 0) const;

    static QString title() { return QStringLiteral("Travel itinerary"); }
    static QString footer() { return QStringLiteral("All times are local."); }
};

} // namespace tessary
