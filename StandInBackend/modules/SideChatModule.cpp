#include "StandInBackend/modules/SideChatModule.h"

#include "TessaryCore/base/UuidText.h"

#include <QJsonArray>

namespace tessary::standin {

namespace {

QJsonObject chat(const QString& title, bool main)
{
    // The backend writes ids in lower case; clients must not depend on it.
    return QJsonObject{{"id", uuidLower(QUuid::createUuid())}, {"title", title}, {"session_id", QJsonValue::Null},
                       {"is_main", main}};
}

} // namespace

void SideChatModule::install(StandInServer& server)
{
    m_server = &server;
    const QString base = QStringLiteral("/api/v1/conversations/chats");
    server.route("GET", base, [this](const Request& r) { return list(r); });
    server.route("POST", base, [this](const Request& r) { return create(r); });
    server.route("PATCH", base + QStringLiteral("/{id}"), [this](const Request& r) { return rename(r); });
}

std::vector<QJsonObject> SideChatModule::chats(const QUuid& user)
{
    std::vector<QJsonObject>& list = m_chats[user];
    if (list.empty())
        list.push_back(chat(QStringLiteral("Main chat"), true));
    return list;
}

Response SideChatModule::list(const Request& request)
{
    const auto user = m_server->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    QJsonArray items;
    for (const QJsonObject& item : chats(*user))
        items.append(item);
    return Response::json(QJsonObject{{"items", items}});
}

Response SideChatModule::create(const Request& request)
{
    const auto user = m_server->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    if (!request.jsonObject())
        return Response::error(422, QStringLiteral("the body must be a JSON object"));
    chats(*user);
    const QJsonObject created = chat(QStringLiteral("New chat"), false);
    m_chats[*user].push_back(created);
    return Response::json(created);
}

Response SideChatModule::rename(const Request& request)
{
    const auto user = m_server->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto body = request.jsonObject();
    if (!body || !body->value("title").isString())
        return Response::error(422, QStringLiteral("title is required"));
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    chats(*user);
    for (QJsonObject& item : m_chats[*user]) {
        if (id && parseUuid(item.value("id").toString()) == id) {
            item.insert("title", body->value("title"));
            return Response::json(item);
        }
    }
    return Response::error(404, QStringLiteral("Not found"));
}

} // namespace tessary::standin
