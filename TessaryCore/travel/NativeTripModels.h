#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The trip records keep the backend's camel-case keys. Decoded only.

// A titled group of label-and-value facts of a booking or a booked item.
struct NativeTripSection {
    struct Fact {
        QString label;
        QString value; // always text, numbers included

        bool operator==(const Fact&) const = default;

        TESSARY_JSON_FIELDS(Fact, label, value)
    };

    struct Stop {
        QString airport;
        std::optional<qint64> durationMinutes{};

        bool operator==(const Stop&) const = default;

        TESSARY_JSON_FIELDS(Stop, airport, durationMinutes)
    };

    QString title; // "Journey" and "Flight" carry meaning for the journey summary
    std::vector<Fact> facts;
    std::optional<QString> logoUrl{};
    std::optional<QString> operatingLogoUrl{};
    std::optional<std::vector<Stop>> stopDetails{};

    bool operator==(const NativeTripSection&) const = default;

    // The value of the first fact with exactly this label.
    std::optional<QString> value(QStringView label) const;

    TESSARY_JSON_FIELDS(NativeTripSection, title, facts, logoUrl, operatingLogoUrl, stopDetails)
};

// A booked item's first journey as its card and itinerary show it; any field may be empty.
struct NativeTripJourney {
    std::optional<QString> from{};
    std::optional<QString> to{};
    std::optional<QString> departure{};
    std::optional<QString> arrival{};
    std::optional<QString> departureCity{};
    std::optional<QString> arrivalCity{};
    std::optional<qint64> durationMinutes{};
    std::optional<qint64> stops{};

    bool operator==(const NativeTripJourney&) const = default;
};

struct NativeTripItem {
    QString id;
    QString kind;
    QString title;
    QString status;
    std::optional<QString> photoUrl{};
    std::vector<NativeTripSection> sections;

    bool operator==(const NativeTripItem&) const = default;

    // From the first "Journey" section and the "Flight" legs after it (all sections without one).
    NativeTripJourney firstJourney() const;

    TESSARY_JSON_FIELDS(NativeTripItem, id, kind, title, status, photoUrl, sections)
};

struct NativeTripReference {
    QString id;
    QString bookingReference;

    bool operator==(const NativeTripReference&) const = default;

    TESSARY_JSON_FIELDS(NativeTripReference, id, bookingReference)
};

inline size_t qHash(const NativeTripReference& reference, size_t seed = 0)
{
    return qHashMulti(seed, reference.id, reference.bookingReference);
}

struct NativeTripPage {
    std::vector<NativeTripReference> trips;
    bool hasMore = false;

    bool operator==(const NativeTripPage&) const = default;

    TESSARY_JSON_FIELDS(NativeTripPage, trips, hasMore)
};

struct NativeTripDetail {
    QString id;
    QString bookingReference;
    QString status;
    std::vector<NativeTripItem> items;
    std::optional<std::vector<NativeTripSection>> sections{};
    std::optional<QString> eligibilityCheckedAt{};

    bool operator==(const NativeTripDetail&) const = default;

    // "Help me with my trip. Booking ABC123." under the title "Trip ABC123".
    QuibbHandoff handoff() const;

    TESSARY_JSON_FIELDS(NativeTripDetail, id, bookingReference, status, items, sections, eligibilityCheckedAt)
};

} // namespace tessary
