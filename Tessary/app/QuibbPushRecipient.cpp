/*
 * Reads the event name and two ids out of a notification's JSON once, at construction, so
 * matches() needs only the stored values and the current session.
 */
#include "Tessary/app/QuibbPushRecipient.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

namespace {
std::optional<QUuid> uuidAt(const QJsonObject& info, const QString& key)
{
    const QJsonValue v = info.value(key);
    if (!v.isString())
        return std::nullopt;
    return parseUuid(v.toString());
}
} // namespace

QuibbPushRecipient::QuibbPushRecipient(const QJsonObject& userInfo)
    : isReply(userInfo.value(QStringLiteral("event")).toString() == QStringLiteral("conversation_response")
              && userInfo.value(QStringLiteral("event")).isString()),
      userID(uuidAt(userInfo, QStringLiteral("user_id"))), deviceID(uuidAt(userInfo, QStringLiteral("device_id")))
{
}

bool QuibbPushRecipient::matches(const std::optional<QUuid>& signedInUserID, const std::optional<QUuid>& bindingID,
                                 bool bindingIsCurrent) const
{
    // Anything that is not a reply passes without its ids being looked at.
    if (!isReply)
        return true;
    // An id that was absent or not a string is stored as nullopt and cannot equal the engaged
    // optionals tested before it.
    return bindingIsCurrent && signedInUserID && bindingID && userID == signedInUserID && deviceID == bindingID;
}

} // namespace tessary
