#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One phone call of the user's call list, as the backend lists it. Only ever decoded.
struct SavedPhoneCall {
    QString callID;
    QString status;
    std::optional<QString> disposition{};
    QDateTime createdAt;
    std::optional<QString> toNumber{};
    std::optional<QString> summary{};
    std::optional<double> durationSeconds{};
    std::optional<QDateTime> completedAt{};
    std::optional<QString> direction{};
    std::optional<QString> fromNumber{};
    std::optional<QString> recipientLabel{};
    std::optional<QString> objective{};

    bool operator==(const SavedPhoneCall&) const = default;

    const QString& id() const { return callID; }
    // The word for the call's state or outcome.
    QString statusLabel() const;
    bool isActive() const;
    // Minutes and seconds; none without a usable duration.
    std::optional<QString> durationLabel() const;

    // Listed in the order the keys are read, so the first failure is the one reported.
    static constexpr auto jsonFields()
    {
        using S = SavedPhoneCall;
        return std::tuple{json::field("status", &S::status),
                          json::field("summary", &S::summary),
                          json::field("objective", &S::objective),
                          json::field("direction", &S::direction),
                          json::field("disposition", &S::disposition),
                          json::field("from_number", &S::fromNumber),
                          json::field("completed_at", &S::completedAt),
                          json::field("recipient_label", &S::recipientLabel),
                          json::field("call_id", &S::callID),
                          json::field("created_at", &S::createdAt),
                          json::field("to_number", &S::toNumber),
                          json::field("duration_seconds", &S::durationSeconds)};
    }
};

// One page of the call list.
struct SavedPhoneCallPage {
    std::vector<SavedPhoneCall> calls;
    bool hasMore = false;

    bool operator==(const SavedPhoneCallPage&) const = default;

    static constexpr auto jsonFields()
    {
        using S = SavedPhoneCallPage;
        return std::tuple{json::field("calls", &S::calls), json::field("has_more", &S::hasMore)};
    }
};

} // namespace tessary
