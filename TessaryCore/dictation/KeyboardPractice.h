#pragma once

#include "TessaryCore/dictation/ReferenceTime.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QUuid>

#include <optional>

namespace tessary {

// A practice request for one account, which the dictation keyboard acknowledges with its
// keyboard and document identifiers.
struct KeyboardPractice {
    QUuid id;
    QUuid accountID;
    ReferenceTime requestedAt{};
    std::optional<QUuid> keyboardID{};
    std::optional<QUuid> documentID{};
    std::optional<ReferenceTime> acknowledgedAt{};

    KeyboardPractice() = default;
    // A new request with a random identifier.
    KeyboardPractice(const QUuid& accountID, ReferenceTime now);

    bool operator==(const KeyboardPractice&) const = default;

    // Requested for this account less than 2 seconds ago.
    bool isActive(const std::optional<QUuid>& account, ReferenceTime now) const;
    // Active, and acknowledged by a keyboard less than a second ago.
    bool isAcknowledged(const std::optional<QUuid>& account, ReferenceTime now) const;
    // Acknowledged by exactly this keyboard in exactly this document.
    bool matches(const std::optional<QUuid>& account, const std::optional<QUuid>& keyboard,
                 const std::optional<QUuid>& document, ReferenceTime now) const;

    TESSARY_JSON_FIELDS(KeyboardPractice, id, accountID, requestedAt, keyboardID, documentID, acknowledgedAt)
};

} // namespace tessary
