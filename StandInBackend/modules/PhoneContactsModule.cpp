#include "StandInBackend/modules/PhoneContactsModule.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <QDateTime>
#include <QSet>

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

const PhoneContactsModule::Account* PhoneContactsModule::account(const QUuid& user) const
{
    const auto found = accounts_.find(user);
    return found == accounts_.end() ? nullptr : &found->second;
}

QJsonArray PhoneContactsModule::records(const Account& account) const
{
    QJsonArray out;
    QSet<QString> seen;
    for (const auto& [installation, source] : account.sources) {
        for (const QJsonValue& value : source.contacts) {
            const QString id = value.toObject().value(u"identifier").toString();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            out.append(value);
        }
    }
    return out;
}

Response PhoneContactsModule::status(const QUuid& user)
{
    const Account& account = accounts_[user];
    QJsonArray sources;
    for (const auto& [installation, source] : account.sources) {
        sources.append(QJsonObject{{"installation_id", uuidUpper(installation)},
                                   {"generation", uuidUpper(source.generation)},
                                   {"revision", source.revision},
                                   {"access", source.access},
                                   {"count", source.contacts.size()}});
    }
    return Response::json(
        QJsonObject{{"connected", account.connected}, {"count", records(account).size()}, {"sources", sources}});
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
    Account& account = accounts_[*user];
    account.connected = true;
    if (!account.sources.count(*installation))
        account.sources[*installation] = Source{QUuid::createUuid(), 0, QStringLiteral("full"), {}, {}};
    return status(*user);
}

Response PhoneContactsModule::snapshot(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto installation = parseUuid(request.params.value(QStringLiteral("installation")));
    Account& account = accounts_[*user];
    if (!installation || !account.sources.count(*installation))
        return Response::error(404, QStringLiteral("No such source."));
    if (request.body.size() > maxSnapshotBytes)
        return Response::error(413, QStringLiteral("The snapshot is too large."));
    const auto body = request.jsonObject();
    if (!body || !body->value(u"contacts").isArray() || !body->value(u"revision").isDouble()
        || !body->value(u"access").isString())
        return Response::error(422, QStringLiteral("generation, revision, access and contacts are required."));
    Source& source = account.sources[*installation];
    if (parseUuid(body->value(u"generation").toString()) != source.generation)
        return Response::error(409, QStringLiteral("The generation was replaced."));
    if (body->value(u"revision").toInteger() != source.revision)
        return Response::error(409, QStringLiteral("The revision moved on."));
    source.revision += 1;
    source.access = body->value(u"access").toString();
    source.contacts = body->value(u"contacts").toArray();
    source.updatedAt = formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds);
    ++snapshotsAccepted;
    return status(*user);
}

Response PhoneContactsModule::withdraw(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto installation = parseUuid(request.params.value(QStringLiteral("installation")));
    const auto generation = parseUuid(request.params.value(QStringLiteral("generation")));
    Account& account = accounts_[*user];
    const auto found = installation ? account.sources.find(*installation) : account.sources.end();
    if (found == account.sources.end() || found->second.generation != generation)
        return Response::error(404, QStringLiteral("No such source."));
    account.sources.erase(found);
    return status(*user);
}

Response PhoneContactsModule::disconnect(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    accounts_.erase(*user);
    return status(*user);
}

Response PhoneContactsModule::directory(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const Account& account = accounts_[*user];
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    const qint64 offset = std::max<qint64>(0, request.query.queryItemValue(QStringLiteral("offset")).toLongLong());
    QJsonArray found;
    for (const QJsonValue& value : records(account)) {
        if (matches(value.toObject(), query))
            found.append(value);
    }
    QJsonArray page;
    for (qint64 i = offset; i < found.size() && page.size() < pageSize; ++i)
        page.append(found.at(i));
    QString updated;
    for (const auto& [installation, source] : account.sources)
        updated = std::max(updated, source.updatedAt);
    QJsonObject answer{{"connected", account.connected},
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
    for (const QJsonValue& value : records(accounts_[*user])) {
        if (value.toObject().value(u"identifier").toString() == id)
            return Response::json(value);
    }
    return Response::error(404, QStringLiteral("No such contact."));
}

} // namespace tessary::standin
