/*
 * Maps the wire strings of a phone number and of a text message to labels and to the choice
 * between enabling and disabling, and turns a media entry into a link. The methods read just their
 * own record or argument and change nothing. A status without a case of its own ends in a fallback
 * label, so new wire values still show as text.
 */
#include "TessaryCore/messaging/SmsRecords.h"

#include "TessaryCore/connectors/ConnectionsModels.h"

namespace tessary {

bool AssistantNumber::canEnable() const
{
    // This is a deny list, so an empty or unfamiliar status passes. "disable_pending" passes too
    // while shouldDisable() is also true, so a caller with one switch must choose which answer
    // goes first.
    return status != u"provisioning_unknown" && status != u"release_pending";
}

bool AssistantNumber::shouldDisable() const
{
    return isConnected(status) || status == u"disable_pending";
}

QString AssistantNumber::statusLabel() const
{
    if (isConnected(status)) {
        // A missing readiness equals none of these strings and ends in "Texting status
        // unavailable".
        if (smsReadiness == u"enabled")
            return QStringLiteral("Texting ready");
        if (smsReadiness == u"activating")
            return QStringLiteral("Activating texting");
        if (smsReadiness == u"registration_required")
            return QStringLiteral("Texting registration needs attention");
        return QStringLiteral("Texting status unavailable");
    }
    if (status == u"provisioning_unknown")
        return QStringLiteral("Activation unconfirmed");
    if (status == u"release_pending")
        return QStringLiteral("Release pending");
    if (status == u"disable_pending")
        return QStringLiteral("Disable pending");
    return QStringLiteral("Number disabled");
}

QString AssistantSMSMessage::deliveryLabel() const
{
    static const std::pair<const char*, const char*> labels[] = {
        {"sent", "Sent"},
        {"delivered", "Delivered"},
        {"received", "Received"},
        {"queued", "Queued"},
        {"sending", "Sending"},
        {"failed", "Failed"},
        {"outcome_unknown", "Delivery unconfirmed"},
    };
    for (const auto& [wire, label] : labels)
        if (status == QLatin1StringView(wire))
            return QString::fromLatin1(label);
    return QStringLiteral("Status unavailable");
}

std::optional<QUrl> AssistantSMSMessage::attachmentURL(const QString& text)
{
    // QUrl lower-cases the scheme; the rule is "https" exactly as written.
    if (!text.startsWith(QStringLiteral("https:")))
        return std::nullopt;
    // StrictMode refuses malformed text instead of repairing it. "https:photo.jpg" can parse as a
    // scheme and a path, so the host is tested separately.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Any "@" in the authority is a user part, even an empty one.
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    return url;
}

} // namespace tessary
