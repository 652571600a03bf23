#include "StandInBackend/modules/QuickBooksModule.h"

#include "StandInBackend/modules/ConnectionsModule.h"

namespace tessary::standin {

namespace {

const QString provider = QStringLiteral("quickbooks");

} // namespace

void QuickBooksModule::install(StandInServer& server)
{
    m_server = &server;
    server.streamRoute(
        "GET", QStringLiteral("/api/v1/connections/quickbooks"),
        [this](const Request& request, std::shared_ptr<StreamWriter> writer) { receive(request, std::move(writer)); });
}

void QuickBooksModule::setStatus(const QUuid& user, const QString& status)
{
    QJsonObject connection{{QStringLiteral("status"), status}};
    if (status == u"connected")
        connection.insert(QStringLiteral("account"), QLatin1StringView(company).toString());
    m_server->module<ConnectionsModule>().setConnection(user, provider, connection);
}

void QuickBooksModule::release()
{
    if (m_held.empty())
        return;
    const Held held = m_held.front();
    m_held.erase(m_held.begin());
    held.writer->respond(answer(held.request));
}

void QuickBooksModule::receive(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    ++m_reads;
    if (m_holds > 0) {
        --m_holds;
        m_held.push_back({request, std::move(writer)});
        return;
    }
    writer->respond(answer(request));
}

Response QuickBooksModule::answer(const Request& request)
{
    if (!m_failures.empty()) {
        const int status = m_failures.front();
        m_failures.pop_front();
        if (status == 401)
            return Response::unauthenticated(request);
        return Response::error(status, QStringLiteral("QuickBooks is unavailable right now."));
    }
    const auto user = m_server->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    return Response::json(m_server->module<ConnectionsModule>().connection(*user, provider));
}

} // namespace tessary::standin
