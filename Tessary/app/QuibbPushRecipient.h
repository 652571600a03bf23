#pragma once

#include <QJsonObject>
#include <QUuid>

#include <optional>

namespace tessary {

// Who a notification is addressed to, read from its payload.
struct QuibbPushRecipient {
    bool isReply = false;
    std::optional<QUuid> userID;
    std::optional<QUuid> deviceID;

    explicit QuibbPushRecipient(const QJsonObject& userInfo);

    // A reply is accepted only for the signed-in user on the device of the current binding.
    bool matches(const std::optional<QUuid>& signedInUserID, const std::optional<QUuid>& bindingID,
                 bool bindingIsCurrent) const;
};

} // namespace tessary
