#include "StandInBackend/modules/PhoneContactsModule.h"

#include "StandInBackend/StandInDatabase.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace tessary::standin {

namespace {

bool matches(const QJsonObject& record, const QString& query)
{
    if (query.isEmpty())
        return true;
    for (const char* key : {"name", "company", "given_name", "family_name", "nickname"}) {
        if (record.value(QLatin1String(key)).toString().contains(query, Qt::CaseInsensitive))
            return true;
    }
    for (const char* list : {"phones", "emails"}) {
        for (const QJsonValue& value : record.value(QLatin1String(list)).toArray()) {
            if (value.toObject().value(u"value").toString().contains(query, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

} // namespace

void PhoneContactsModule::install(StandInServer& server)
{
    server_ = &server;
    StandInDatabase& db = server.database();
    // An account's row says it is connected.
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS phone_contact_accounts (user_id TEXT PRIMARY KEY)"));
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS phone_contact_sources ("
                          " user_id TEXT NOT NULL, installation TEXT NOT NULL, generation TEXT NOT NULL,"
                          " revision INTEGER NOT NULL, access TEXT NOT NULL, updated_at TEXT NOT NULL,"
                          " count INTEGER NOT NULL, contacts BLOB NOT NULL, PRIMARY KEY (user_id, installation))"));
    QSqlQuery total = db.run(QStringLiteral("SELECT (SELECT COUNT(*) FROM phone_contact_accounts),"
                                            " (SELECT COUNT(*) FROM phone_contact_sources),"
                                            " (SELECT COALESCE(SUM(LENGTH(contacts)), 0) FROM phone_contact_sources)"));
    if (total.next())
        totalBytes_ = qsizetype(total.value(0).toLongLong() + total.value(1).toLongLong()) * rowBytes
                      + qsizetype(total.value(2).toLongLong());

    held.route(server, "GET", QStringLiteral("/api/v1/contacts"), [this](const Request& r) {
        const auto user = server_->authenticate(r);
        return user ? status(*user) : Response::unauthenticated(r);
    });
    held.route(server, "POST", QStringLiteral("/api/v1/contacts/connect"),
               [this](const Request& r) { return connect(r); });
    held.route(server, "POST", QStringLiteral("/api/v1/contacts/sources/{installation}/snapshot"),
               [this](const Request& r) { return snapshot(r); });
    held.route(server, "DELETE", QStringLiteral("/api/v1/contacts/sources/{installation}/{generation}"),
               [this](const Request& r) { return withdraw(r); });
    held.route(server, "DELETE", QStringLiteral("/api/v1/contacts"),
               [this](const Request& r) { return disconnect(r); });
    held.route(server, "GET", QStringLiteral("/api/v1/contacts/directory"),
               [this](const Request& r) { return directory(r); });
    held.route(server, "GET", QStringLiteral("/api/v1/contacts/directory/{id}"),
               [this](const Request& r) { return contact(r); });
}

bool PhoneContactsModule::connected(const QUuid& user) const
{
    return server_->database()
        .run(QStringLiteral("SELECT 1 FROM phone_contact_accounts WHERE user_id = ?"), {uuidLower(user)})
        .next();
}

std::vector<PhoneContactsModule::Kept> PhoneContactsModule::sources(const QUuid& user) const
{
    std::vector<Kept> out;
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT installation, generation, revision, access, updated_at, count, contacts"
                       " FROM phone_contact_sources WHERE user_id = ?"),
        {uuidLower(user)});
    while (q.next())
        out.push_back(Kept{QUuid(q.value(0).toString()), QUuid(q.value(1).toString()), q.value(2).toLongLong(),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toLongLong(),
                           q.value(6).toByteArray()});
    std::sort(out.begin(), out.end(), [](const Kept& a, const Kept& b) { return a.installation < b.installation; });
    return out;
}

std::optional<PhoneContactsModule::Kept> PhoneContactsModule::source(const QUuid& user, const QUuid& installation) const
{
    for (Kept& kept : sources(user))
        if (kept.installation == installation)
            return std::move(kept);
    return std::nullopt;
}

const PhoneContactsModule::Account* PhoneContactsModule::account(const QUuid& user) const
{
    read_.reset();
    if (!connected(user))
        return nullptr;
    Account account{true, {}};
    for (const Kept& kept : sources(user))
        account.sources[kept.installation] = Source{kept.generation, kept.revision, kept.access,
                                                    QJsonDocument::fromJson(kept.contacts).array(), kept.updatedAt};
    read_ = std::move(account);
    return &*read_;
}

QJsonArray PhoneContactsModule::records(const std::vector<Kept>& sources) const
{
    QJsonArray out;
    QSet<QString> seen;
    for (const Kept& source : sources) {
        for (const QJsonValue& value : QJsonDocument::fromJson(source.contacts).array()) {
            const QString id = value.toObject().value(u"identifier").toString();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            out.append(value);
        }
    }
    return out;
}

std::optional<Response> PhoneContactsModule::noRoom(qsizetype bytes) const
{
    if (totalBytes_ + bytes > maxTotalBytes)
        return Response::error(413, QStringLiteral("There is no room for more contacts."));
    return std::nullopt;
}

Response PhoneContactsModule::status(const QUuid& user)
{
    QJsonArray list;
    const std::vector<Kept> kept = sources(user);
    for (const Kept& source : kept) {
        list.append(QJsonObject{{"installation_id", uuidUpper(source.installation)},
                                {"generation", uuidUpper(source.generation)},
                                {"revision", source.revision},
                                {"access", source.access},
                                {"count", source.count}});
    }
    return Response::json(
        QJsonObject{{"connected", connected(user)}, {"count", records(kept).size()}, {"sources", list}});
}

Response PhoneContactsModule::connect(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto body = request.jsonObject();
    const auto installation = body ? parseUuid(body->value(u"installation_id").toString()) : std::nullopt;
    if (!installation)
        return Response::error(422, QStringLiteral("installation_id must be a UUID."));
    const bool known = connected(*user);
    const bool fresh = !source(*user, *installation);
    const qsizetype bytes = (known ? 0 : rowBytes) + (fresh ? rowBytes + 2 : 0);
    if (auto refused = noRoom(bytes))
        return *refused;
    const StandInDatabase& db = server_->database();
    if (!known)
        db.run(QStringLiteral("INSERT INTO phone_contact_accounts (user_id) VALUES (?)"), {uuidLower(*user)});
    if (fresh)
        db.run(QStringLiteral("INSERT INTO phone_contact_sources"
                              " (user_id, installation, generation, revision, access, updated_at, count, contacts)"
                              " VALUES (?, ?, ?, 0, 'full', '', 0, ?)"),
               {uuidLower(*user), uuidLower(*installation), uuidLower(QUuid::createUuid()), QByteArray("[]")});
    totalBytes_ += bytes;
    return status(*user);
}

Response PhoneContactsModule::snapshot(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto installation = parseUuid(request.params.value(QStringLiteral("installation")));
    const auto kept = installation ? source(*user, *installation) : std::nullopt;
    if (!kept)
        return Response::error(404, QStringLiteral("No such source."));
    if (request.body.size() > maxSnapshotBytes)
        return Response::error(413, QStringLiteral("The snapshot is too large."));
    const auto body = request.jsonObject();
    if (!body || !body->value(u"contacts").isArray() || !body->value(u"revision").isDouble()
        || !body->value(u"access").isString())
        return Response::error(422, QStringLiteral("generation, revision, access and contacts are required."));
    if (parseUuid(body->value(u"generation").toString()) != kept->generation)
        return Response::error(409, QStringLiteral("The generation was replaced."));
    if (body->value(u"revision").toInteger() != kept->revision)
        return Response::error(409, QStringLiteral("The revision moved on."));
    // Kept in the record's own shape, as compact text: what is counted is what is held.
    QByteArray contacts;
    qsizetype count = 0;
    try {
        const auto records = json::decode<std::vector<PhoneContactRecord>>(body->value(u"contacts"));
        count = qsizetype(records.size());
        contacts = json::toBytes(json::encode(records));
    } catch (const json::DecodeError&) {
        return Response::error(422, QStringLiteral("Each contact must be an address-book record."));
    }
    const qsizetype bytes = contacts.size() - kept->contacts.size();
    if (auto refused = noRoom(bytes))
        return *refused;
    server_->database().run(
        QStringLiteral(
            "UPDATE phone_contact_sources SET revision = ?, access = ?, updated_at = ?, count = ?, contacts = ?"
            " WHERE user_id = ? AND installation = ?"),
        {kept->revision + 1, body->value(u"access").toString(),
         formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds), qint64(count),
         contacts, uuidLower(*user), uuidLower(*installation)});
    totalBytes_ += bytes;
    ++snapshotsAccepted;
    return status(*user);
}

void PhoneContactsModule::forget(const QUuid& user, const std::optional<QUuid>& installation)
{
    for (const Kept& kept : sources(user)) {
        if (!installation || kept.installation == *installation) {
            server_->database().run(
                QStringLiteral("DELETE FROM phone_contact_sources WHERE user_id = ? AND installation = ?"),
                {uuidLower(user), uuidLower(kept.installation)});
            totalBytes_ -= rowBytes + kept.contacts.size();
        }
    }
    if (!installation && connected(user)) {
        server_->database().run(QStringLiteral("DELETE FROM phone_contact_accounts WHERE user_id = ?"),
                                {uuidLower(user)});
        totalBytes_ -= rowBytes;
    }
}

Response PhoneContactsModule::withdraw(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto installation = parseUuid(request.params.value(QStringLiteral("installation")));
    const auto generation = parseUuid(request.params.value(QStringLiteral("generation")));
    const auto kept = installation ? source(*user, *installation) : std::nullopt;
    if (!kept || kept->generation != generation)
        return Response::error(404, QStringLiteral("No such source."));
    forget(*user, installation);
    return status(*user);
}

Response PhoneContactsModule::disconnect(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    forget(*user, std::nullopt);
    return status(*user);
}

Response PhoneContactsModule::directory(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const std::vector<Kept> kept = sources(*user);
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    const qint64 offset = std::max<qint64>(0, request.query.queryItemValue(QStringLiteral("offset")).toLongLong());
    QJsonArray found;
    for (const QJsonValue& value : records(kept)) {
        if (matches(value.toObject(), query))
            found.append(value);
    }
    QJsonArray page;
    for (qint64 i = offset; i < found.size() && page.size() < pageSize; ++i)
        page.append(found.at(i));
    QString updated;
    for (const Kept& source : kept)
        updated = std::max(updated, source.updatedAt);
    QJsonObject answer{{"connected", connected(*user)},
                       {"count", found.size()},
                       {"contacts", page},
                       {"has_more", offset + page.size() < found.size()}};
    if (!updated.isEmpty())
        answer.insert(u"updated_at", updated);
    return Response::json(answer);
}

Response PhoneContactsModule::contact(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const QString id = request.params.value(QStringLiteral("id"));
    for (const QJsonValue& value : records(sources(*user))) {
        if (value.toObject().value(u"identifier").toString() == id)
            return Response::json(value);
    }
    return Response::error(404, QStringLiteral("No such contact."));
}

} // namespace tessary::standin
