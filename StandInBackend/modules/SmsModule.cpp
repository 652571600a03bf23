#include "StandInBackend/modules/SmsModule.h"

#include <QJsonObject>

namespace tessary::standin {

void SmsModule::install(StandInServer& server)
{
    m_server = &server;
    server.route("GET", QStringLiteral("/api/v1/sms/number"), [this](const Request& r) { return summary(r); });
    for (const char* action : {"enable", "disable", "release"}) {
        const QString name = QString::fromLatin1(action);
        server.route("POST", QStringLiteral("/api/v1/sms/number/") + name,
                     [this, name](const Request& r) { return change(r, name); });
    }
}

Response SmsModule::summary(const Request& request)
{
    const auto user = m_server->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    Number& n = m_numbers[*user];
    if (n.readiness == QLatin1String("activating") && n.activatingReads-- <= 0)
        n.readiness = QStringLiteral("enabled");
    QJsonObject answer{{"available", true}, {"status", n.status}};
    if (!n.number.isEmpty())
        answer.insert(u"number", n.number);
    if (!n.readiness.isEmpty())
        answer.insert(u"sms_readiness", n.readiness);
    return Response::json(answer);
}

Response SmsModule::change(const Request& request, const QString& action)
{
    const auto user = m_server->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    Number& n = m_numbers[*user];
    if (action == QLatin1String("enable")) {
        if (n.number.isEmpty())
            n.number = nextNumber;
        n.status = QStringLiteral("connected");
        n.readiness = QStringLiteral("activating");
        n.activatingReads = activatingPolls;
    } else if (action == QLatin1String("disable")) {
        n.status = QStringLiteral("disabled");
        n.readiness.clear();
    } else {
        n = Number{};
    }
    return Response::json(QJsonObject{{"ok", true}});
}

} // namespace tessary::standin
