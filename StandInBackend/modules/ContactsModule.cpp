#include "StandInBackend/modules/ContactsModule.h"

#include "StandInBackend/modules/ConnectionsModule.h"

#include <QJsonDocument>

#include <algorithm>

namespace tessary::standin {

namespace {

const QString savedRoot = QStringLiteral("/api/v1/contacts/saved");
const QString googleContacts = QStringLiteral("/api/v1/connections/google/contacts");

const char* const givenNames[] = {"Ada",   "Bram", "Cleo", "Dara", "Émile", "Farah", "Gus",  "Hana",
                                  "Ivo",   "Juno", "Kai",  "Lena", "Milo",  "Nia",   "Otto", "Pia",
                                  "Quinn", "Rosa", "Sami", "Tove", "Uma",   "Vito",  "Wren", "Zoë"};
const char* const familyNames[] = {"Abbott", "Baker", "Castillo", "Dunn",  "Ekström",   "Fischer", "Garnier",
                                   "Holm",   "Ivers", "Jansen",   "Kowal", "Lindqvist", "Moreau",  "Novak",
                                   "Okafor", "Pike",  "Quist",    "Reyes", "Sato",      "Tanaka",  "Vale"};

QJsonArray values(std::initializer_list<std::pair<const char*, QString>> entries)
{
    QJsonArray out;
    for (const auto& [label, value] : entries)
        out.append(QJsonObject{{"label", QLatin1String(label)}, {"value", value}});
    return out;
}

// The fields of the n-th seeded contact: most have a name, some only a company or a number, every
// field kind turns up somewhere.
QJsonObject seededFields(int n)
{
    const QString given = QString::fromUtf8(givenNames[n % std::size(givenNames)]);
    const QString family = QString::fromUtf8(familyNames[(n / std::size(givenNames)) % std::size(familyNames)]);
    const QString phone = QStringLiteral("+1415555%1").arg(n % 10000, 4, 10, QLatin1Char('0'));
    QJsonObject fields{{"given_name", given}, {"family_name", family}, {"name", given + u' ' + family}};
    if (n % 97 == 5)
        fields = QJsonObject{{"company", QStringLiteral("Harbor Tools %1").arg(n)}};
    else if (n % 89 == 7)
        fields = QJsonObject{};
    fields.insert("phones", values({{"mobile", phone}}));
    if (n % 3 == 0)
        fields.insert("emails",
                      values({{"home", given.toLower() + QString::number(n) + QStringLiteral("@mail.example")}}));
    if (n % 4 == 0)
        fields.insert("company", QStringLiteral("Northwind"));
    if (n % 5 == 0)
        fields.insert("birthday", QJsonObject{{"month", 1 + n % 12}, {"day", 1 + n % 28}});
    if (n % 7 == 0)
        fields.insert("addresses", QJsonArray{QJsonObject{{"label", "home"},
                                                          {"line1", QStringLiteral("%1 Main St").arg(n)},
                                                          {"line2", ""},
                                                          {"city", "Springfield"},
                                                          {"state", "OR"},
                                                          {"postal_code", "97477"},
                                                          {"country", "US"},
                                                          {"is_default", true}}});
    if (n % 11 == 0)
        fields.insert(
            "custom_fields",
            QJsonArray{QJsonObject{
                {"id", QStringLiteral("met-%1").arg(n)}, {"label", "Met"}, {"type", "date"}, {"value", "2019-06-01"}}});
    if (n % 13 == 0) {
        fields.insert("nickname", given.left(2));
        fields.insert("notes", QStringLiteral("Prefers mornings."));
        fields.insert("gender", "female");
        fields.insert("legal_given_name", given);
    }
    return fields;
}

QJsonObject seededPerson(int n)
{
    const QString given = QString::fromUtf8(givenNames[(n + 5) % std::size(givenNames)]);
    const QString family = QString::fromUtf8(familyNames[(n + 3) % std::size(familyNames)]);
    QJsonObject person{
        {"resourceName", QStringLiteral("people/g%1").arg(n)},
        {"names",
         QJsonArray{QJsonObject{{"displayName", given + u' ' + family}, {"givenName", given}, {"familyName", family}}}},
        {"phoneNumbers", QJsonArray{QJsonObject{{"value", QStringLiteral("+1206555%1").arg(n, 4, 10, QLatin1Char('0'))},
                                                {"type", "mobile"},
                                                {"formattedType", "Mobile"}}}}};
    if (n % 3 == 0)
        person.insert("organizations", QJsonArray{QJsonObject{{"name", "Acme"}, {"title", "Engineer"}}});
    if (n % 4 == 0)
        person.insert("birthdays", QJsonArray{QJsonObject{{"date", QJsonObject{{"month", 1 + n % 12}, {"day", 2}}}}});
    if (n % 5 == 0)
        person.insert("urls", QJsonArray{QJsonObject{{"value", QStringLiteral("https://g%1.example").arg(n)}}});
    return person;
}

bool contains(const QJsonObject& contact, const QString& query, std::initializer_list<const char*> texts,
              std::initializer_list<const char*> lists)
{
    if (query.isEmpty())
        return true;
    for (const char* key : texts)
        if (contact.value(QLatin1String(key)).toString().contains(query, Qt::CaseInsensitive))
            return true;
    for (const char* key : lists)
        for (const QJsonValue& value : contact.value(QLatin1String(key)).toArray())
            if (value.toObject().value(u"value").toString().contains(query, Qt::CaseInsensitive))
                return true;
    return false;
}

QString googleName(const QJsonObject& person)
{
    return person.value(u"names").toArray().first().toObject().value(u"displayName").toString();
}

qsizetype encodedSize(const QJsonObject& contact)
{
    return QJsonDocument(contact).toJson(QJsonDocument::Compact).size();
}

} // namespace

std::optional<Response> ContactsModule::tooLarge(const Account& account, const Request& request,
                                                 const QJsonObject* replaced) const
{
    if (request.body.size() > maxContactBytes)
        return Response::error(413, QStringLiteral("The contact is too large."));
    const qsizetype freed = replaced ? encodedSize(*replaced) : 0;
    if (account.savedBytes - freed + request.body.size() > maxAccountBytes
        || totalBytes_ - freed + request.body.size() > maxTotalBytes)
        return Response::error(413, QStringLiteral("There is no room for more contacts."));
    return std::nullopt;
}

void ContactsModule::addSavedBytes(Account& account, qsizetype bytes)
{
    account.savedBytes += bytes;
    totalBytes_ += bytes;
}

QJsonObject ContactsModule::savedContact(const QString& id, qint64 version, const QJsonObject& fields, bool owner)
{
    QJsonObject out{{"id", id}, {"version", version}, {"is_owner", owner}};
    for (const char* key : {"name", "given_name", "family_name", "nickname", "company", "notes"})
        out.insert(QLatin1String(key), fields.value(QLatin1String(key)).toString());
    for (const char* key : {"phones", "emails", "addresses", "custom_fields"})
        out.insert(QLatin1String(key), fields.value(QLatin1String(key)).toArray());
    for (const char* key : {"birthday", "gender", "legal_given_name", "legal_middle_name", "legal_family_name"})
        if (fields.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), fields.value(QLatin1String(key)));
    return out;
}

void ContactsModule::seed(Account& account) const
{
    account.saved.push_back(savedContact(QStringLiteral("owner"), 1, QJsonObject{}, true));
    for (int n = 0; n < seededSaved; ++n)
        account.saved.push_back(savedContact(QStringLiteral("c%1").arg(account.nextID++), 1, seededFields(n)));
    for (const QJsonObject& contact : account.saved)
        account.savedBytes += encodedSize(contact);
    for (int n = 0; n < seededGoogle; ++n)
        account.google.push_back(seededPerson(n));
}

ContactsModule::Account& ContactsModule::account(const QUuid& user)
{
    auto it = accounts_.find(user);
    if (it == accounts_.end()) {
        Account fresh;
        seed(fresh);
        // Room for one more account and its seeds: the accounts asked for least recently go.
        while (!accounts_.empty()
               && (qsizetype(accounts_.size()) >= maxAccounts || totalBytes_ + fresh.savedBytes > maxTotalBytes)) {
            const auto oldest = std::min_element(accounts_.begin(), accounts_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
            totalBytes_ -= oldest->second.savedBytes;
            accounts_.erase(oldest);
        }
        totalBytes_ += fresh.savedBytes;
        it = accounts_.emplace(user, std::move(fresh)).first;
    }
    it->second.lastUse = ++uses_;
    return it->second;
}

std::optional<QJsonObject> ContactsModule::saved(const QUuid& user, const QString& id)
{
    for (const QJsonObject& contact : account(user).saved)
        if (contact.value(u"id").toString() == id)
            return contact;
    return std::nullopt;
}

void ContactsModule::install(StandInServer& server)
{
    server_ = &server;
    const auto bind = [this](Response (ContactsModule::*handler)(const Request&)) {
        return [this, handler](const Request& r) { return (this->*handler)(r); };
    };
    held.route(server, "GET", savedRoot, bind(&ContactsModule::list));
    held.route(server, "POST", savedRoot, bind(&ContactsModule::create));
    held.route(server, "PATCH", savedRoot + QStringLiteral("/{id}"), bind(&ContactsModule::change));
    held.route(server, "DELETE", savedRoot + QStringLiteral("/{id}"), bind(&ContactsModule::remove));
    held.route(server, "GET", QStringLiteral("/api/v1/people/{id}"), bind(&ContactsModule::person));
    held.route(server, "GET", googleContacts, bind(&ContactsModule::googleList));
    held.route(server, "GET", googleContacts + QStringLiteral("/{id}"), bind(&ContactsModule::googlePerson));
}

std::optional<QUuid> ContactsModule::user(const Request& request, Response& refusal)
{
    const auto found = server_->authenticate(request);
    if (!found)
        refusal = Response::unauthenticated(request);
    return found;
}

Response ContactsModule::list(const Request& request)
{
    Response refusal;
    const auto user = this->user(request, refusal);
    if (!user)
        return refusal;
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded).trimmed();
    const qint64 offset = std::max<qint64>(0, request.query.queryItemValue(QStringLiteral("offset")).toLongLong());
    qint64 limit = request.query.queryItemValue(QStringLiteral("limit")).toLongLong();
    limit = limit <= 0 ? pageSize : std::min<qint64>(limit, pageSize);
    QJsonArray page;
    qint64 matched = 0;
    bool more = false;
    for (const QJsonObject& contact : account(*user).saved) {
        if (contact.value(u"is_owner").toBool()
            || !contains(contact, query, {"name", "company", "given_name", "family_name", "nickname"},
                         {"phones", "emails"}))
            continue;
        if (matched++ < offset)
            continue;
        if (page.size() == limit) {
            more = true;
            break;
        }
        page.append(contact);
    }
    return Response::json(QJsonObject{{"contacts", page}, {"has_more", more}});
}

Response ContactsModule::person(const Request& request)
{
    Response refusal;
    const auto user = this->user(request, refusal);
    if (!user)
        return refusal;
    const QString id = request.params.value(QStringLiteral("id"));
    for (const QJsonObject& contact : account(*user).saved)
        if (id == u"me" ? contact.value(u"is_owner").toBool() : contact.value(u"id").toString() == id)
            return Response::json(contact);
    return Response::error(404, QStringLiteral("No such contact."));
}

Response ContactsModule::create(const Request& request)
{
    Response refusal;
    const auto user = this->user(request, refusal);
    if (!user)
        return refusal;
    Account& a = account(*user);
    if (auto refused = tooLarge(a, request, nullptr))
        return *refused;
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(422, QStringLiteral("The body must be a contact."));
    const QJsonObject contact = savedContact(QStringLiteral("c%1").arg(a.nextID++), 1, *body);
    a.saved.push_back(contact);
    addSavedBytes(a, encodedSize(contact));
    if (std::exchange(failAfterApplying, false))
        return Response::error(500, QStringLiteral("The contact was stored, the answer was lost."));
    return Response::json(contact, 201);
}

Response ContactsModule::change(const Request& request)
{
    Response refusal;
    const auto user = this->user(request, refusal);
    if (!user)
        return refusal;
    if (request.body.size() > maxContactBytes)
        return Response::error(413, QStringLiteral("The contact is too large."));
    const auto body = request.jsonObject();
    if (!body || !body->value(u"version").isDouble())
        return Response::error(422, QStringLiteral("A change carries the version it was made at."));
    const QString id = request.params.value(QStringLiteral("id"));
    Account& a = account(*user);
    for (QJsonObject& contact : a.saved) {
        if (contact.value(u"id").toString() != id)
            continue;
        const qint64 version = contact.value(u"version").toInteger();
        if (body->value(u"version").toInteger() != version)
            return Response::error(409, QStringLiteral("This contact changed elsewhere."));
        if (auto refused = tooLarge(a, request, &contact))
            return *refused;
        const qsizetype before = encodedSize(contact);
        contact = savedContact(id, version + 1, *body, contact.value(u"is_owner").toBool());
        addSavedBytes(a, encodedSize(contact) - before);
        if (std::exchange(failAfterApplying, false))
            return Response::error(500, QStringLiteral("The change was stored, the answer was lost."));
        return Response::json(contact);
    }
    return Response::error(404, QStringLiteral("No such contact."));
}

Response ContactsModule::remove(const Request& request)
{
    Response refusal;
    const auto user = this->user(request, refusal);
    if (!user)
        return refusal;
    const QString id = request.params.value(QStringLiteral("id"));
    Account& a = account(*user);
    auto& contacts = a.saved;
    for (auto it = contacts.begin(); it != contacts.end(); ++it) {
        if (it->value(u"id").toString() != id)
            continue;
        bool given = false;
        const qint64 version = request.query.queryItemValue(QStringLiteral("version")).toLongLong(&given);
        if (it->value(u"is_owner").toBool())
            return Response::error(403, QStringLiteral("Your own card stays."));
        if (!given || version != it->value(u"version").toInteger())
            return Response::error(409, QStringLiteral("This contact changed elsewhere."));
        addSavedBytes(a, -encodedSize(*it));
        contacts.erase(it);
        return Response::empty();
    }
    return Response::error(404, QStringLiteral("No such contact."));
}

std::optional<Response> ContactsModule::googleRefusal(const Request& request, std::optional<QUuid>& user)
{
    Response refusal;
    user = this->user(request, refusal);
    if (!user)
        return refusal;
    const QJsonObject connection = server_->module<ConnectionsModule>().connection(*user, QStringLiteral("google"));
    if (connection.value(u"status").toString() != u"connected"
        || !connection.value(u"capabilities").toArray().contains(QStringLiteral("contacts")))
        return Response::error(409, QStringLiteral("Reconnect Google to restore access."));
    return std::nullopt;
}

Response ContactsModule::googleList(const Request& request)
{
    std::optional<QUuid> user;
    if (auto refusal = googleRefusal(request, user))
        return *refusal;
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded).trimmed();
    const QString token = request.query.queryItemValue(QStringLiteral("page_token"), QUrl::FullyDecoded);
    const auto& people = account(*user).google;
    if (!query.isEmpty()) {
        // A search answers its matches at once, the way Google's search does.
        QJsonArray results;
        for (const QJsonObject& person : people) {
            if (googleName(person).contains(query, Qt::CaseInsensitive))
                results.append(QJsonObject{{"person", person}});
        }
        return Response::json(QJsonObject{{"results", results}});
    }
    const qint64 start = token.isEmpty() ? 0 : token.mid(1).toLongLong();
    QJsonArray page;
    for (qint64 i = std::max<qint64>(0, start); i < qint64(people.size()) && page.size() < googlePageSize; ++i)
        page.append(people[size_t(i)]);
    QJsonObject answer{{"connections", page}};
    const qint64 next = start + page.size();
    if (repeatPageToken && !token.isEmpty())
        answer.insert("nextPageToken", token);
    else if (next < qint64(people.size()))
        answer.insert("nextPageToken", QStringLiteral("p%1").arg(next));
    return Response::json(answer);
}

Response ContactsModule::googlePerson(const Request& request)
{
    std::optional<QUuid> user;
    if (auto refusal = googleRefusal(request, user))
        return *refusal;
    const QString name = QStringLiteral("people/") + request.params.value(QStringLiteral("id"));
    for (const QJsonObject& person : account(*user).google)
        if (person.value(u"resourceName").toString() == name)
            return Response::json(person);
    return Response::error(404, QStringLiteral("No such contact."));
}

} // namespace tessary::standin
