#include "StandInBackend/modules/SideChatModule.h"

#include "StandInBackend/StandInDatabase.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace tessary::standin {

namespace {

QJsonObject chat(const QString& id, const QString& title, bool main)
{
    return QJsonObject{{"id", id}, {"title", title}, {"session_id", QJsonValue::Null}, {"is_main", main}};
}

} // namespace

void SideChatModule::install(StandInServer& server)
{
    server_ = &server;
    const QString base = QStringLiteral("/api/v1/conversations/chats");
    server.route("GET", base, [this](const Request& r) { return list(r); });
    server.route("POST", base, [this](const Request& r) { return create(r); });
    server.route("PATCH", base + QStringLiteral("/{id}"), [this](const Request& r) { return rename(r); });
}

QJsonObject SideChatModule::add(const QUuid& user, const QString& title, bool main)
{
    // The backend writes ids in lower case; clients must not depend on it.
    const QString id = uuidLower(QUuid::createUuid());
    server_->database().run(QStringLiteral("INSERT INTO chat_list (id, user_id, title, is_main) VALUES (?, ?, ?, ?)"),
                            {id, uuidLower(user), title, main ? 1 : 0});
    return chat(id, title, main);
}

std::vector<QJsonObject> SideChatModule::chats(const QUuid& user)
{
    std::vector<QJsonObject> list;
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT id, title, is_main FROM chat_list WHERE user_id = ? ORDER BY is_main DESC, rowid"),
        {uuidLower(user)});
    while (q.next())
        list.push_back(chat(q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0));
    if (list.empty())
        list.push_back(add(user, QStringLiteral("Main chat"), true));
    return list;
}

Response SideChatModule::list(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    QJsonArray items;
    StandInTransaction transaction(server_->database());
    for (const QJsonObject& item : chats(*user))
        items.append(item);
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    return Response::json(QJsonObject{{"items", items}});
}

Response SideChatModule::create(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    if (!request.jsonObject())
        return Response::error(422, QStringLiteral("the body must be a JSON object"));
    StandInTransaction transaction(server_->database());
    chats(*user);
    const QJsonObject created = add(*user, QStringLiteral("New chat"), false);
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    return Response::json(created);
}

Response SideChatModule::rename(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto body = request.jsonObject();
    if (!body || !body->value("title").isString())
        return Response::error(422, QStringLiteral("title is required"));
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    if (!id)
        return Response::error(404, QStringLiteral("Not found"));
    StandInTransaction transaction(server_->database());
    for (QJsonObject item : chats(*user)) {
        if (parseUuid(item.value("id").toString()) == id) {
            const QString title = body->value("title").toString();
            server_->database().run(QStringLiteral("UPDATE chat_list SET title = ? WHERE id = ? AND user_id = ?"),
                                    {title, item.value("id").toString(), uuidLower(*user)});
            if (const auto failure = transaction.commit())
                return writeFailed(*failure);
            item.insert("title", title);
            return Response::json(item);
        }
    }
    // The main chat a first look writes is kept even when the one asked for is not there.
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    return Response::error(404, QStringLiteral("Not found"));
}

} // namespace tessary::standin
