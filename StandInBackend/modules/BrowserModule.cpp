/*
 * Answers the open request for a signed-in account and keeps one browser id per user in memory.
 * install has to run first, since open authenticates through the server stored there. open either
 * reports the id already held or, given a web address, makes one on first use and returns that
 * same id afterwards.
 */
#include "StandInBackend/modules/BrowserModule.h"

#include "TessaryCore/base/UuidText.h"

#include <QJsonObject>

namespace tessary::standin {

void BrowserModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("POST", QStringLiteral("/api/v1/browsers/open"), [this](const Request& r) { return open(r); });
}

std::optional<QString> BrowserModule::browser(const QUuid& user) const
{
    const auto it = browsers_.constFind(user);
    return it == browsers_.cend() ? std::nullopt : std::optional<QString>(*it);
}

Response BrowserModule::open(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto body = request.jsonObject();
    if (!body || !body->value("existing_only").isBool())
        return Response::error(422, QStringLiteral("existing_only is required"));
    // A lookup never makes a browser and ignores url; an account without one gets a null
    // browser_id.
    if (body->value("existing_only").toBool()) {
        const auto existing = browser(*user);
        return Response::json(
            QJsonObject{{"browser_id", existing ? QJsonValue(*existing) : QJsonValue(QJsonValue::Null)}});
    }
    const QUrl url(body->value("url").toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return Response::error(422, QStringLiteral("url must be a web address"));
    if (!browsers_.contains(*user))
        browsers_.insert(*user, uuidLower(QUuid::createUuid()));
    QJsonObject answer{{"browser_id", browsers_.value(*user)}};
    // The id is already stored, so a failed load still leaves the account with a browser.
    if (url.host() == u"unreachable.invalid")
        answer.insert("navigation_error", QStringLiteral("net::ERR_NAME_NOT_RESOLVED"));
    return Response::json(answer);
}

} // namespace tessary::standin
