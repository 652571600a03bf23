/*
 * Serves an account's chat list from the database: one route lists the chats, one starts a side
 * chat and one changes a title. Each handler authenticates first, then works inside one
 * transaction and commits it before it builds a success answer. They share chats(), which writes
 * the main chat for an account that has no rows, so even a listing can write. The bytes a chat
 * takes are also counted in the account's room: install() recounts them from the table, and add()
 * and rename() account for later changes.
 */
#include "StandInBackend/modules/SideChatModule.h"

#include "StandInBackend/AccountRoom.h"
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

// What a chat is counted for in its account's room.
qsizetype chatBytes(const QString& title)
{
    // Must stay the same sum as the SQL in install(), or a recount would disagree with what add()
    // counted.
    return AccountRoom::itemBytes + storedBytes(title);
}

const QString noRoom = QStringLiteral("There is no room for more chats.");

} // namespace

void SideChatModule::install(StandInServer& server)
{
    server_ = &server;
    const QString base = QStringLiteral("/api/v1/conversations/chats");
    server.route("GET", base, [this](const Request& r) { return list(r); });
    server.route("POST", base, [this](const Request& r) { return create(r); });
    server.route("PATCH", base + QStringLiteral("/{id}"), [this](const Request& r) { return rename(r); });
    // The cast to BLOB makes length() count bytes instead of characters, so in a UTF-8 database an
    // "é" counts as 2.
    server.room().recount(QStringLiteral("chats"),
                          QStringLiteral("SELECT user_id, SUM(%1 + length(CAST(title AS BLOB))) FROM chat_list"
                                         " GROUP BY user_id")
                              .arg(AccountRoom::itemBytes));
}

// Checks no limit itself: create() does that beforehand, and the main chat is written without
// asking. The answer is built from the arguments, not read back from the table.
QJsonObject SideChatModule::add(const QUuid& user, const QString& title, bool main)
{
    // The backend writes ids in lower case; clients must not depend on it.
    const QString id = uuidLower(QUuid::createUuid());
    server_->database().run(QStringLiteral("INSERT INTO chat_list (id, user_id, title, is_main) VALUES (?, ?, ?, ?)"),
                            {id, uuidLower(user), title, main ? 1 : 0});
    server_->room().count(user, chatBytes(title));
    return chat(id, title, main);
}

std::vector<QJsonObject> SideChatModule::chats(const QUuid& user)
{
    std::vector<QJsonObject> list;
    // is_main is 1 or 0, so descending order puts the main chat first; rowid then keeps the side
    // chats in the order they were inserted.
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
    // Opened before chats() is called, because a first look inserts the main chat and needs a
    // transaction around it.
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
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    if (!request.jsonObject())
        return Response::error(422, QStringLiteral("the body must be a JSON object"));
    StandInTransaction transaction(server_->database());
    // SUM over no rows is NULL, hence the COALESCE. An account with a main chat and three side
    // chats gives 4 and 1, so side is 3.
    QSqlQuery counted = server_->database().run(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(is_main), 0) FROM chat_list WHERE user_id = ?"),
        {uuidLower(*user)});
    const qint64 all = counted.next() ? counted.value(0).toLongLong() : 0;
    const qint64 side = all - counted.value(1).toLongLong();
    // Ends the read here so that its statement is not still active during the inserts and the
    // commit below.
    counted.finish();
    // The main chat has to come before the first side chat. Otherwise the list would no longer be
    // empty, and chats() would never write a main one.
    if (all == 0)
        chats(*user);
    const QString title = QStringLiteral("New chat");
    // The main chat is left out of the limit: with 499 side chats one more is accepted, with 500
    // it is refused. fits() is asked for the same bytes that add() counts afterwards.
    if (side >= maxSideChats || !server_->room().fits(*user, chatBytes(title)))
        return Response::error(413, noRoom);
    const QJsonObject created = add(*user, title, false);
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    return Response::json(created);
}

Response SideChatModule::rename(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    if (!body || !body->value("title").isString())
        return Response::error(422, QStringLiteral("title is required"));
    const QString title = body->value("title").toString();
    if (!fitsBound(title, maxTitleUnits, maxTitleCharacters))
        return Response::error(422, QStringLiteral("The title is too long."));
    // An id that does not parse gets the same 404 as one that is not in the list.
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    if (!id)
        return Response::error(404, QStringLiteral("Not found"));
    StandInTransaction transaction(server_->database());
    // Only the account's own chats are searched, so the id of another account's chat ends in the
    // 404 below. Each item is a copy, which lets the answer be edited in place.
    for (QJsonObject item : chats(*user)) {
        // Compares parsed values, so an id sent in upper case still finds its row.
        if (parseUuid(item.value("id").toString()) == id) {
            // Only the difference between the titles matters, as the item bytes were counted when
            // the chat was added. It is negative when the new title is shorter.
            const qsizetype more = storedBytes(title) - storedBytes(item.value("title").toString());
            if (auto refused = server_->room().take(*user, more, noRoom))
                return *refused;
            // The text comparison in SQL is exact, so the stored spelling of the id is bound, not
            // the one from the request.
            server_->database().run(QStringLiteral("UPDATE chat_list SET title = ? WHERE id = ? AND user_id = ?"),
                                    {title, item.value("id").toString(), uuidLower(*user)});
            if (const auto failure = transaction.commit())
                return writeFailed(*failure);
            // The item was read before the update and still carries the old title.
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
