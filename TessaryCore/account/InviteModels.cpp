/*
 * Turns a failed invitation into one short text for the user. The error's type and kind are
 * checked first, then the HTTP status, and for a 409 the server's detail text picks the wording.
 * Whatever is not recognised ends in the same general text.
 */
#include "TessaryCore/account/InviteModels.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tessary {

namespace {

// The "detail" of a body that is a JSON object of texts only.
std::optional<QString> detailOf(const QString& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    // Text that does not parse gives a null document, which is not an object and so ends here too.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // One non-text value rejects the whole body: {"detail":"No invites available.","code":1}
    // yields no detail.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isString())
            return std::nullopt;
    const auto detail = object.constFind(QLatin1StringView("detail"));
    if (detail == object.constEnd())
        return std::nullopt;
    return detail->toString();
}

} // namespace

QString InviteFailure::message(const std::exception& error)
{
    const QString fallback = QStringLiteral("Couldn’t confirm invite");
    const auto* api = dynamic_cast<const APIError*>(&error);
    if (!api)
        return fallback;
    if (api->kind() == APIError::Kind::unauthorized)
        return QStringLiteral("Sign in again");
    if (api->kind() != APIError::Kind::httpError)
        return fallback;
    if (api->statusCode() == 409) {
        const auto detail = detailOf(api->body());
        // Matched word for word, full stop included; an absent detail equals neither text and gets
        // the fallback.
        if (detail == QLatin1StringView("No invites available."))
            return QStringLiteral("No invites available");
        if (detail == QLatin1StringView("This number cannot be invited."))
            return QStringLiteral("This number can’t be invited");
        return fallback;
    }
    if (api->statusCode() == 422)
        return QStringLiteral("Check name and phone number");
    return fallback;
}

} // namespace tessary
