/*
 * Answers the QuickBooks status route with the connection that the connections module keeps for
 * the account. A request enters through receive, which either replies at once or parks it with its
 * writer until release, and both paths build the reply in answer. A parked request therefore sees
 * the session, the connection and the scripted failures as they stand at its release. install must
 * run first, since it sets the server pointer the other methods use.
 */
#include "StandInBackend/modules/QuickBooksModule.h"

#include "StandInBackend/modules/ConnectionsModule.h"

namespace tessary::standin {

namespace {

const QString provider = QStringLiteral("quickbooks");

} // namespace

void QuickBooksModule::install(StandInServer& server)
{
    server_ = &server;
    server.streamRoute(
        "GET", QStringLiteral("/api/v1/connections/quickbooks"),
        [this](const Request& request, std::shared_ptr<StreamWriter> writer) { receive(request, std::move(writer)); });
}

void QuickBooksModule::setStatus(const QUuid& user, const QString& status)
{
    QJsonObject connection{{QStringLiteral("status"), status}};
    if (status == u"connected")
        connection.insert(QStringLiteral("account"), QLatin1StringView(company).toString());
    server_->module<ConnectionsModule>().setConnection(user, provider, connection);
}

void QuickBooksModule::release()
{
    if (held_.empty())
        return;
    const Held held = held_.front();
    held_.erase(held_.begin());
    held.writer->respond(answer(held.request));
}

void QuickBooksModule::receive(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    ++reads_;
    if (holds_ > 0) {
        --holds_;
        held_.push_back({request, std::move(writer)});
        return;
    }
    writer->respond(answer(request));
}

Response QuickBooksModule::answer(const Request& request)
{
    // Scripted failures come before the session check, so even a request without a known session
    // uses one up.
    if (!failures_.empty()) {
        const int status = failures_.front();
        failures_.pop_front();
        if (status == 401)
            return Response::unauthenticated(request);
        return Response::error(status, QStringLiteral("QuickBooks is unavailable right now."));
    }
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    return Response::json(server_->module<ConnectionsModule>().connection(*user, provider));
}

} // namespace tessary::standin
