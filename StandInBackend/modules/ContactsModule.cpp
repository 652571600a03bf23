/*
 * Serves each account's saved contacts over HTTP, along with a read-only list of made-up Google
 * people. Seeded contacts are computed from a number and take a database row once they are changed
 * or removed, so reads lay the stored rows, ordered by `seq`, over the computed ones. A write
 * reads the account's counts with `kept`, looks the contact up, asks `noRoom` whether the new size
 * fits, and then lets `store` save the row and the counts in one transaction. `install` has to run
 * first: it sets the server pointer, creates and migrates the tables, and loads the running byte
 * total that `store` and `remove` keep in step.
 */
#include "StandInBackend/modules/ContactsModule.h"

#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/modules/ContactSearch.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/contacts/ContactRecords.h"

#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <type_traits>

namespace tessary::standin {

namespace {

const QString savedRoot = QStringLiteral("/api/v1/contacts/saved");
const QString googleContacts = QStringLiteral("/api/v1/connections/google/contacts");

// The order and number of names decide who each seeded contact is. Reordering or adding one
// renames the seeded contacts that accounts have not saved over.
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
    // The family name moves on once per full round of given names: n = 25 gives Bram (25 % 24 = 1)
    // and Baker (25 / 24 = 1). With 24 given and 21 family names, pairs repeat after 504.
    const QString family = QString::fromUtf8(familyNames[(n / std::size(givenNames)) % std::size(familyNames)]);
    // The number is padded to four digits, so n = 42 ends in 0042.
    const QString phone = QStringLiteral("+1415555%1").arg(n % 10000, 4, 10, QLatin1Char('0'));
    QJsonObject fields{{"given_name", given}, {"family_name", family}, {"name", given + u' ' + family}};
    // These two cases replace the name fields, but the steps below still add to what is left. n =
    // 7 keeps no name yet gets a phone and an address, and n = 296 has its "Harbor Tools 296"
    // overwritten by "Northwind".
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
    // The day stays within 1 to 28, so it exists in every month: n = 60 gives month 1, day 5.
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
        // n = 13 is Nia, nicknamed "Ni".
        fields.insert("nickname", given.left(2));
        fields.insert("notes", QStringLiteral("Prefers mornings."));
        fields.insert("gender", "female");
        fields.insert("legal_given_name", given);
    }
    return fields;
}

QJsonObject seededPerson(int n)
{
    // The offsets keep these people apart from the saved contacts of the same number: person 0 is
    // Farah Dunn, while seeded fields 0 are Ada Abbott. Here both names move on with each n.
    const QString given = QString::fromUtf8(givenNames[(n + 5) % std::size(givenNames)]);
    const QString family = QString::fromUtf8(familyNames[(n + 3) % std::size(familyNames)]);
    // `googlePerson` finds a person by this resource name, so the id in its route is the part
    // after "people/", such as "g12".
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

QString googleName(const QJsonObject& person)
{
    // A missing or misshapen step yields an empty value, so a person without names has the name
    // "".
    return person.value(u"names").toArray().first().toObject().value(u"displayName").toString();
}

// What a contact is searched by: a query matches the contact when it is found in one of these fields.
QString searchText(const QJsonObject& contact)
{
    QString text;
    // Notes, addresses and custom fields are not searched. An absent field still adds its
    // separator, so even a contact without text gets a search text and stays listed.
    for (const char* key : {"name", "company", "given_name", "family_name", "nickname"})
        appendSearchField(text, contact.value(QLatin1String(key)).toString());
    // Each number and address is a field of its own, so a query cannot match across the end of one
    // and the start of the next.
    for (const char* key : {"phones", "emails"})
        for (const QJsonValue& value : contact.value(QLatin1String(key)).toArray())
            appendSearchField(text, value.toObject().value(u"value").toString());
    return text;
}

QByteArray compactText(const QJsonObject& contact)
{
    // The list route joins these texts with stored ones into one array, so both are made in this
    // same form.
    return QJsonDocument(contact).toJson(QJsonDocument::Compact);
}

QVariant blobOrNull(const std::optional<QByteArray>& bytes)
{
    // The null is typed as a byte array and is stored as SQL NULL, which in the `json` column
    // means removed.
    return bytes ? QVariant(*bytes) : QVariant(QMetaType::fromType<QByteArray>());
}

// An answer whose JSON text is already made.
Response jsonText(QByteArray body, int status = 200)
{
    Response r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    r.body = std::move(body);
    return r;
}

// The number of a contact the stand-in makes from its number: 0 for the owner's card, n for "c<n>" up
// to the account's seeds.
std::optional<qint64> seededNumber(const QString& id, qint64 seeds)
{
    // The owner's card has number 0 and lies outside the "c" ids, so it is found even with no
    // seeds at all.
    if (id == u"owner")
        return 0;
    bool number = false;
    const qint64 n = id.startsWith(u'c') ? id.mid(1).toLongLong(&number) : 0;
    // Building the id again and comparing rejects other spellings of the same number: "c07" parses
    // as 7 but is not "c7". Otherwise a change under such a spelling would store a second row with
    // the same `seq`.
    if (!number || n < 1 || n > seeds || id != QStringLiteral("c%1").arg(n))
        return std::nullopt;
    return n;
}

QJsonObject seededContact(qint64 number)
{
    // Ids start at 1 and seeded fields at 0, so "c1" is made from fields 0. The result has to be
    // the same on each call, version included, because nothing is stored until the contact is
    // first changed.
    return number == 0
               ? ContactsModule::savedContact(QStringLiteral("owner"), 1, QJsonObject{}, true)
               : ContactsModule::savedContact(QStringLiteral("c%1").arg(number), 1, seededFields(int(number - 1)));
}

// The contact fields of a body, each in the shape the contact record gives it; none when one has
// another. A field left out takes its empty value; other keys are not kept.
std::optional<QJsonObject> contactFields(const QJsonObject& body)
{
    QJsonObject out;
    try {
        // A null here goes to the decoder, while the lists and optional fields below treat null as
        // left out.
        for (const char* key : {"name", "given_name", "family_name", "nickname", "company", "notes"}) {
            const QJsonValue value = body.value(QLatin1String(key));
            if (!value.isUndefined())
                out.insert(QLatin1String(key), json::decode<QString>(value));
        }
        // Decoding into the record type and encoding again is what checks each entry's shape. The
        // `type_identity` argument only carries `T`, so that the lambda can be called without
        // spelling out template arguments.
        const auto list = [&]<typename T>(const char* key, std::type_identity<T>) {
            const QJsonValue value = body.value(QLatin1String(key));
            if (!value.isUndefined() && !value.isNull())
                out.insert(QLatin1String(key), json::encode(json::decode<std::vector<T>>(value)));
        };
        list("phones", std::type_identity<NativeContactValue>{});
        list("emails", std::type_identity<NativeContactValue>{});
        list("addresses", std::type_identity<NativeContactAddress>{});
        list("custom_fields", std::type_identity<NativeContactCustomField>{});
        // These stay absent when not given, instead of becoming empty text, and `savedContact`
        // keeps that difference.
        for (const char* key : {"gender", "legal_given_name", "legal_middle_name", "legal_family_name"}) {
            const QJsonValue value = body.value(QLatin1String(key));
            if (!value.isUndefined() && !value.isNull())
                out.insert(QLatin1String(key), json::decode<QString>(value));
        }
        const QJsonValue birthday = body.value(u"birthday");
        if (!birthday.isUndefined() && !birthday.isNull())
            out.insert(u"birthday", json::encode(json::decode<NativeContactBirthday>(birthday)));
    } catch (const json::DecodeError&) {
        // One misshapen field refuses the whole body, which `create` and `change` answer with 422.
        return std::nullopt;
    }
    return out;
}

} // namespace

QJsonObject ContactsModule::savedContact(const QString& id, qint64 version, const QJsonObject& fields, bool owner)
{
    // Id, version and ownership come from the arguments and never from `fields`, so a request body
    // cannot set them.
    QJsonObject out{{"id", id}, {"version", version}, {"is_owner", owner}};
    // A missing key reads as empty text here and as an empty array below, so a saved contact
    // carries all of these keys.
    for (const char* key : {"name", "given_name", "family_name", "nickname", "company", "notes"})
        out.insert(QLatin1String(key), fields.value(QLatin1String(key)).toString());
    for (const char* key : {"phones", "emails", "addresses", "custom_fields"})
        out.insert(QLatin1String(key), fields.value(QLatin1String(key)).toArray());
    // Copied only when present: a contact without a birthday has no such key at all.
    for (const char* key : {"birthday", "gender", "legal_given_name", "legal_middle_name", "legal_family_name"})
        if (fields.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), fields.value(QLatin1String(key)));
    return out;
}

ContactsModule::Row ContactsModule::rowOf(const std::optional<QJsonObject>& contact)
{
    // A row takes one of three shapes: a removal mark with neither text, the owner's card with
    // `json` but no search text, and a listed contact with both. The count follows: `rowBytes`
    // plus the texts that are there.
    Row row;
    row.bytes = rowBytes;
    if (!contact)
        return row;
    row.json = compactText(*contact);
    row.bytes += row.json->size();
    if (!contact->value(u"is_owner").toBool()) {
        row.search = searchText(*contact);
        // Counted in UTF-8 bytes, like the JSON text, and not in characters: "Zoë" counts four.
        row.bytes += row.search->toUtf8().size();
    }
    return row;
}

void ContactsModule::install(StandInServer& server)
{
    server_ = &server;
    StandInDatabase& db = server.database();
    // `seeds` is written with an account's first saved row and read back from then on. That keeps
    // a stored `seq` meaning the same contact even if the number of seeds for new accounts
    // changes.
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS saved_contact_accounts ("
                          " user_id TEXT PRIMARY KEY, seeds INTEGER NOT NULL, next_id INTEGER NOT NULL,"
                          " bytes INTEGER NOT NULL)"));
    // A row without text marks a seeded contact that was removed; one without search text is not listed
    // (the owner's card, a removal mark). The search text comes before the text so that a search reads
    // no more of a large contact than what it is searched by.
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS saved_contact_rows ("
                          " user_id TEXT NOT NULL, id TEXT NOT NULL, seq INTEGER NOT NULL, bytes INTEGER NOT NULL,"
                          " search TEXT, json BLOB, PRIMARY KEY (user_id, id))"));
    // Serves the reads that need removal marks too: `forEach` and the seeded part of `list`.
    db.run(
        QStringLiteral("CREATE INDEX IF NOT EXISTS saved_contact_rows_in_order ON saved_contact_rows(user_id, seq)"));
    // Leaves out marks and owner's cards, so paging through later contacts does not step over
    // them.
    db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS saved_contact_rows_listed ON saved_contact_rows(user_id, seq)"
                          " WHERE search IS NOT NULL"));
    // Has to come after the new tables exist and before the total is read, since it fills the rows
    // and raises the accounts' counts.
    migrate();
    // Summed once at start. From here on the total lives in memory and moves with each committed
    // write.
    QSqlQuery total = db.run(QStringLiteral("SELECT COALESCE(SUM(bytes), 0) FROM saved_contact_accounts"));
    totalBytes_ = total.next() ? total.value(0).toLongLong() : 0;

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

void ContactsModule::migrate()
{
    const StandInDatabase& db = server_->database();
    // The old table is dropped once its contacts are moved, so on later starts this finds nothing
    // and returns.
    if (!db.run(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'saved_contacts'")).next())
        return;
    // Each contact now also counts its search text: the accounts' counts grow by it.
    StandInTransaction transaction(db);
    std::map<QString, qsizetype> grown;
    QSqlQuery old = db.run(QStringLiteral("SELECT user_id, id, seq, json FROM saved_contacts"));
    while (old.next()) {
        std::optional<QJsonObject> contact;
        // A null text is a removal mark and has to stay one. Parsed as an empty object it would
        // become a listed contact.
        if (!old.value(3).isNull())
            contact = QJsonDocument::fromJson(old.value(3).toString().toUtf8()).object();
        const Row row = rowOf(contact);
        // The row and its JSON count as already included, so what is left is the search text. A
        // row with 300 bytes of JSON and 40 of search text adds 40, and a mark or the owner's card
        // adds 0.
        grown[old.value(0).toString()] += row.bytes - rowBytes - (row.json ? row.json->size() : 0);
        db.run(QStringLiteral("INSERT OR REPLACE INTO saved_contact_rows (user_id, id, seq, bytes, search, json)"
                              " VALUES (?, ?, ?, ?, ?, ?)"),
               {old.value(0), old.value(1), old.value(2), qint64(row.bytes), textOrNull(row.search),
                blobOrNull(row.json)});
    }
    for (const auto& [user, bytes] : grown)
        db.run(QStringLiteral("UPDATE saved_contact_accounts SET bytes = bytes + ? WHERE user_id = ?"),
               {qint64(bytes), user});
    // The drop belongs to the same transaction as the copies, so the old table goes only together
    // with a finished move.
    db.run(QStringLiteral("DROP TABLE saved_contacts"));
    // A failure is logged and `install` goes on with the new tables.
    if (const auto failure = transaction.commit())
        qWarning("[StandIn] The saved contacts of an earlier run were not moved: %s",
                 qPrintable(failure->error.text()));
}

ContactsModule::Kept ContactsModule::kept(const QUuid& user) const
{
    // `stored` tells the two results apart. With 100 seeds, an account without a row holds 0 bytes
    // and its next id is 101, because "c1" to "c100" are taken by the seeds.
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT seeds, next_id, bytes FROM saved_contact_accounts WHERE user_id = ?"),
        {uuidLower(user)});
    if (q.next())
        return Kept{q.value(0).toLongLong(), q.value(1).toLongLong(), qsizetype(q.value(2).toLongLong()), true};
    // Not saved to yet: its seeds as they stand, and a row of its own once it keeps something.
    return Kept{seededSaved, qint64(seededSaved) + 1, 0, false};
}

std::optional<ContactsModule::Found> ContactsModule::find(const QUuid& user, const Kept& account,
                                                          const QString& id) const
{
    // There are three outcomes: nothing for an unknown id, a result without a contact for a
    // removed one, and a result with a contact. The stored row is asked first because it overrides
    // the seed of the same id.
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT seq, json, bytes FROM saved_contact_rows WHERE user_id = ? AND id = ?"),
        {uuidLower(user), id});
    if (q.next()) {
        Found found{q.value(0).toLongLong(), std::nullopt, qsizetype(q.value(2).toLongLong())};
        if (!q.value(1).isNull())
            found.contact = QJsonDocument::fromJson(q.value(1).toByteArray()).object();
        return found;
    }
    // A seed that was never saved over holds 0 bytes, so its first change is charged for the whole
    // row.
    if (const auto seq = seededNumber(id, account.seeds))
        return Found{*seq, seededContact(*seq), 0};
    return std::nullopt;
}

std::optional<QByteArray> ContactsModule::storedText(const QString& userKey, qint64 seq) const
{
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT json FROM saved_contact_rows WHERE user_id = ? AND seq = ?"), {userKey, seq});
    // A removed contact and a number without a row give the same answer.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toByteArray();
}

void ContactsModule::forEach(const QUuid& user, const std::function<bool(const QJsonObject&)>& visit) const
{
    const Kept account = kept(user);
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT seq, json FROM saved_contact_rows WHERE user_id = ? ORDER BY seq"), {uuidLower(user)});
    // The query stays on the next stored row until the loop reaches its number. With rows 3 and 7
    // and 10 seeds, 3 and 7 come from the table and the rest of 0 to 10 are computed.
    bool more = q.next();
    // The seeded numbers first, each as saved over or as made; then what was made since, in order.
    for (qint64 seq = 0; seq <= account.seeds; ++seq) {
        if (more && q.value(0).toLongLong() == seq) {
            // Both values are read before the query moves on, since `next` replaces the current
            // row.
            const bool removed = q.value(1).isNull();
            const QJsonObject contact = QJsonDocument::fromJson(q.value(1).toByteArray()).object();
            more = q.next();
            if (removed)
                continue;
            if (!visit(contact))
                return;
        } else if (!visit(seededContact(seq))) {
            return;
        }
    }
    // What remains has numbers past the seeds. Removal marks are passed over and a visitor that
    // returns false ends the walk, as above.
    for (; more; more = q.next())
        if (!q.value(1).isNull() && !visit(QJsonDocument::fromJson(q.value(1).toByteArray()).object()))
            return;
}

const std::vector<QString>& ContactsModule::seededSearch(qint64 seeds) const
{
    // The index is the contact's number, so the owner's slot has to be filled for entry 1 to be
    // "c1".
    if (seededSearch_.empty())
        seededSearch_.emplace_back(); // the owner's card is not listed
    // The size is also the next number to make. The list grows to the largest `seeds` asked for
    // and is shared by all accounts, since a seed is the same for each of them.
    while (qint64(seededSearch_.size()) <= seeds)
        seededSearch_.push_back(searchText(seededContact(qint64(seededSearch_.size()))));
    return seededSearch_;
}

std::optional<Response> ContactsModule::noRoom(const Kept& account, qsizetype bytes) const
{
    // An account's first contact brings the account's own row.
    bytes += account.stored ? 0 : rowBytes;
    // `bytes` is a difference and may be negative: replacing 1,000 bytes with 900 asks for -100.
    // Reaching a limit exactly still fits. `store` does not check, so callers ask here first with
    // the same difference.
    if (account.bytes + bytes > maxAccountBytes || totalBytes_ + bytes > maxTotalBytes)
        return Response::error(413, QStringLiteral("There is no room for more contacts."));
    return std::nullopt;
}

std::optional<Response> ContactsModule::store(const QUuid& user, const Kept& account, const QString& id, qint64 seq,
                                              const Row& row, qsizetype bytes)
{
    const StandInDatabase& db = server_->database();
    const QString key = uuidLower(user);
    // Has to match what `noRoom` adds, or the counts would drift from what was checked.
    bytes += account.stored ? 0 : rowBytes;
    StandInTransaction transaction(db);
    // Replaces the contact's earlier row, if it has one. With a next id of 101, saving over number
    // 5 leaves it at 101, and storing number 101 moves it to 102.
    db.run(QStringLiteral("INSERT OR REPLACE INTO saved_contact_rows (user_id, id, seq, bytes, search, json)"
                          " VALUES (?, ?, ?, ?, ?, ?)"),
           {key, id, seq, qint64(row.bytes), textOrNull(row.search), blobOrNull(row.json)});
    // A seeded contact saved over keeps its number: the next id stays past every id made.
    db.run(QStringLiteral("INSERT OR REPLACE INTO saved_contact_accounts (user_id, seeds, next_id, bytes)"
                          " VALUES (?, ?, ?, ?)"),
           {key, account.seeds, std::max(account.nextID, seq + 1), qint64(account.bytes + bytes)});
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    // Moved only after the commit, so a failed write leaves the total in memory equal to the
    // accounts' sum.
    totalBytes_ += bytes;
    return std::nullopt;
}

std::vector<QJsonObject> ContactsModule::google() const
{
    std::vector<QJsonObject> people;
    for (int n = 0; n < seededGoogle; ++n)
        people.push_back(seededPerson(n));
    return people;
}

ContactsModule::Account ContactsModule::account(const QUuid& user) const
{
    const Kept stored = kept(user);
    Account out{{}, stored.nextID, stored.stored ? stored.bytes : 0};
    // Removed contacts are not visited, and the owner's card, number 0, comes first.
    forEach(user, [&out](const QJsonObject& contact) {
        out.saved.push_back(contact);
        return true;
    });
    return out;
}

std::optional<QJsonObject> ContactsModule::saved(const QUuid& user, const QString& id) const
{
    const auto found = find(user, kept(user), id);
    // An unknown id and a removed contact both come out as nothing.
    return found ? found->contact : std::nullopt;
}

void ContactsModule::add(const QUuid& user, const QJsonObject& contact)
{
    // The contact keeps its own id but takes its place from the next number. That id must be new
    // to the account, because the row's whole size is added to the count. The limits are not
    // asked, so a test can fill an account past them.
    const Kept account = kept(user);
    const Row row = rowOf(contact);
    if (store(user, account, contact.value(u"id").toString(), account.nextID, row, row.bytes))
        qWarning("[StandIn] A contact added for a test was not stored.");
}

std::optional<QUuid> ContactsModule::user(const Request& request, Response& refusal)
{
    // `refusal` is written only when no user is returned, so handlers read it in that case alone.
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
    // Text that is no number parses as 0, so a missing or malformed offset starts at the
    // beginning, as a negative one does.
    const qint64 offset = std::max<qint64>(0, request.query.queryItemValue(QStringLiteral("offset")).toLongLong());
    qint64 limit = request.query.queryItemValue(QStringLiteral("limit")).toLongLong();
    // A missing, malformed or negative limit means a full page, and a larger one is cut to it.
    limit = limit <= 0 ? pageSize : std::min<qint64>(limit, pageSize);
    // Prepared like the search texts, or the plain substring match would miss on case. A query of
    // nothing but blanks becomes empty and lists everything.
    const QString needle =
        searchNeedle(request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded)).trimmed();
    const Kept account = kept(*user);
    const QString key = uuidLower(*user);
    const StandInDatabase& db = server_->database();

    std::vector<QByteArray> page;
    bool more = false;
    qint64 matched = 0;
    // Takes a match; false once the page is full.
    const auto take = [&](const std::function<QByteArray()>& text) {
        // `text` is a function so that skipped matches are never read or built. With offset 1,
        // limit 2 and five matches, the first is skipped, two are kept and the fourth sets `more`.
        if (matched++ < offset)
            return true;
        if (qint64(page.size()) == limit) {
            more = true;
            return false;
        }
        page.push_back(text());
        return true;
    };

    // The seeded numbers, each as made or as saved over; the numbers are few, and made alike for every
    // account.
    const std::vector<QString>& seeded = seededSearch(account.seeds);
    // Answers a row for each number saved over, with whether it matches, instead of the matches
    // alone. A number missing from the result would be taken for an untouched seed, and a removed
    // or renamed contact would show up as first made.
    QSqlQuery over =
        needle.isEmpty()
            ? db.run(QStringLiteral("SELECT seq, search IS NOT NULL FROM saved_contact_rows"
                                    " WHERE user_id = ? AND seq BETWEEN 1 AND ? ORDER BY seq"),
                     {key, account.seeds})
            : db.run(QStringLiteral("SELECT seq, search IS NOT NULL AND instr(search, ?) > 0 FROM saved_contact_rows"
                                    " WHERE user_id = ? AND seq BETWEEN 1 AND ? ORDER BY seq"),
                     {needle, key, account.seeds});
    bool overNext = over.next();
    bool going = true;
    // Starts at 1 because the owner's card is not listed.
    for (qint64 seq = 1; going && seq <= account.seeds; ++seq) {
        if (overNext && over.value(0).toLongLong() == seq) {
            const bool hit = over.value(1).toBool();
            overNext = over.next();
            // A row that does not match is passed over without trying the seed's own text.
            if (hit)
                going = take([&] { return storedText(key, seq).value_or(QByteArray()); });
        } else if (seeded[size_t(seq)].contains(needle)) {
            going = take([&] { return compactText(seededContact(seq)); });
        }
    }
    // Then what was made since, a page of it read from where the offset falls.
    if (going) {
        // `matched` is how many of the offset's matches the seeds used up: offset 120 after 100
        // seeded matches skips 20 here. Once the page has begun, it is 0.
        const qint64 skip = std::max<qint64>(0, offset - matched);
        // Asks for one more than fits, to learn whether another page follows: limit 50 with 30
        // taken reads up to 21. When the seeds filled the page exactly, it reads one row and takes
        // none.
        const qint64 wanted = limit - qint64(page.size()) + 1;
        QSqlQuery rest =
            needle.isEmpty()
                ? db.run(QStringLiteral("SELECT json FROM saved_contact_rows WHERE user_id = ? AND seq > ?"
                                        " AND search IS NOT NULL ORDER BY seq LIMIT ? OFFSET ?"),
                         {key, account.seeds, wanted, skip})
                : db.run(
                    QStringLiteral("SELECT json FROM saved_contact_rows WHERE user_id = ? AND seq > ?"
                                   " AND search IS NOT NULL AND instr(search, ?) > 0 ORDER BY seq LIMIT ? OFFSET ?"),
                    {key, account.seeds, needle, wanted, skip});
        while (rest.next()) {
            if (qint64(page.size()) == limit) {
                more = true;
                break;
            }
            page.push_back(rest.value(0).toByteArray());
        }
    }
    // The stored texts go out as they are, never parsed again.
    QByteArray body = QByteArrayLiteral("{\"contacts\":[");
    for (size_t i = 0; i < page.size(); ++i) {
        if (i)
            body += ',';
        body += page[i];
    }
    body += more ? QByteArrayLiteral("],\"has_more\":true}") : QByteArrayLiteral("],\"has_more\":false}");
    return jsonText(std::move(body));
}

Response ContactsModule::person(const Request& request)
{
    Response refusal;
    const auto user = this->user(request, refusal);
    if (!user)
        return refusal;
    const QString id = request.params.value(QStringLiteral("id"));
    const QString key = uuidLower(*user);
    // "me" stands for the owner's card, whose stored id is "owner".
    const QString wanted = id == u"me" ? QStringLiteral("owner") : id;
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT json FROM saved_contact_rows WHERE user_id = ? AND id = ?"), {key, wanted});
    if (q.next()) {
        // The row is a removal mark. Going on to the seed below would bring the contact back.
        if (q.value(0).isNull())
            return Response::error(404, QStringLiteral("No such contact."));
        return jsonText(q.value(0).toByteArray());
    }
    if (const auto seq = seededNumber(wanted, kept(*user).seeds))
        return jsonText(compactText(seededContact(*seq)));
    return Response::error(404, QStringLiteral("No such contact."));
}

Response ContactsModule::create(const Request& request)
{
    Response refusal;
    const auto user = this->user(request, refusal);
    if (!user)
        return refusal;
    // Checked before the body is parsed, so an oversized one costs no parsing.
    if (request.body.size() > maxContactBytes)
        return Response::error(413, QStringLiteral("The contact is too large."));
    const auto body = request.jsonObject();
    const auto fields = body ? contactFields(*body) : std::nullopt;
    if (!fields)
        return Response::error(422, QStringLiteral("The body must be a contact."));
    const Kept account = kept(*user);
    // The id and the row's `seq` come from the same number, so contacts made later list in the
    // order they were made.
    const QString id = QStringLiteral("c%1").arg(account.nextID);
    const QJsonObject contact = savedContact(id, 1, *fields);
    const Row row = rowOf(contact);
    if (auto refused = noRoom(account, row.bytes))
        return *refused;
    // The id is answered only once it is kept: a refused write hands it out to no one.
    if (auto failed = store(*user, account, id, account.nextID, row, row.bytes))
        return *failed;
    // The flag is cleared as it is read, so it spoils one answer. The contact is already kept at
    // this point, and a client that sends the request again makes a second one.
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
    // Checked apart from the fields because `contactFields` ignores the version key.
    if (!body || !body->value(u"version").isDouble())
        return Response::error(422, QStringLiteral("A change carries the version it was made at."));
    const auto fields = contactFields(*body);
    if (!fields)
        return Response::error(422, QStringLiteral("The body must be a contact."));
    const QString id = request.params.value(QStringLiteral("id"));
    const Kept account = kept(*user);
    const auto found = find(*user, account, id);
    // A removed contact cannot be changed back into being: its mark answers like an unknown id.
    if (!found || !found->contact)
        return Response::error(404, QStringLiteral("No such contact."));
    const qint64 version = found->contact->value(u"version").toInteger();
    // Two clients that both read version 3 cannot overwrite each other: the first change stores
    // version 4, and the second gets 409.
    if (body->value(u"version").toInteger() != version)
        return Response::error(409, QStringLiteral("This contact changed elsewhere."));
    // The new fields replace the old ones entirely, so what the body leaves out is emptied or
    // dropped. Ownership is taken from the stored contact.
    const QJsonObject contact = savedContact(id, version + 1, *fields, found->contact->value(u"is_owner").toBool());
    const Row row = rowOf(contact);
    // Only the difference is charged: a row going from 700 to 650 bytes gives back 50, and a
    // seed's first change pays for the whole row.
    if (auto refused = noRoom(account, row.bytes - found->bytes))
        return *refused;
    // Keeps the contact's number, and with it its place in the list.
    if (auto failed = store(*user, account, id, found->seq, row, row.bytes - found->bytes))
        return *failed;
    if (std::exchange(failAfterApplying, false))
        return Response::error(500, QStringLiteral("The change was stored, the answer was lost."));
    return Response::json(contact);
}

Response ContactsModule::remove(const Request& request)
{
    Response refusal;
    const auto user = this->user(request, refusal);
    if (!user)
        return refusal;
    const QString id = request.params.value(QStringLiteral("id"));
    const Kept account = kept(*user);
    const auto found = find(*user, account, id);
    // Removing the same contact twice answers 404 the second time.
    if (!found || !found->contact)
        return Response::error(404, QStringLiteral("No such contact."));
    bool given = false;
    const qint64 version = request.query.queryItemValue(QStringLiteral("version")).toLongLong(&given);
    // Comes before the version check, so the owner's card answers 403 whatever version is sent.
    if (found->contact->value(u"is_owner").toBool())
        return Response::error(403, QStringLiteral("Your own card stays."));
    // A missing or unreadable version counts as a conflict, so nothing is removed without naming
    // the version seen.
    if (!given || version != found->contact->value(u"version").toInteger())
        return Response::error(409, QStringLiteral("This contact changed elsewhere."));
    // Numbers past the seeds exist only as rows, so deleting the row is enough. The next id is not
    // lowered, so a removed contact's id is not given out again.
    if (found->seq > account.seeds) {
        // The row and the room it took go together, or neither does.
        const StandInDatabase& db = server_->database();
        StandInTransaction transaction(db);
        db.run(QStringLiteral("DELETE FROM saved_contact_rows WHERE user_id = ? AND id = ?"), {uuidLower(*user), id});
        // Runs between the two writes, while the transaction is still open.
        if (midRemoval)
            midRemoval();
        db.run(QStringLiteral("UPDATE saved_contact_accounts SET bytes = bytes - ? WHERE user_id = ?"),
               {qint64(found->bytes), uuidLower(*user)});
        if (const auto failure = transaction.commit())
            return writeFailed(*failure);
        totalBytes_ -= found->bytes;
        return Response::empty();
    }
    // A seeded contact would come back from its number: a mark keeps it removed.
    const Row mark = rowOf(std::nullopt);
    // Removing a seed that was never saved over takes room, since the mark is a new row, so a full
    // account can be refused. Removing one that was saved over gives back what its texts took.
    if (auto refused = noRoom(account, mark.bytes - found->bytes))
        return *refused;
    if (auto failed = store(*user, account, id, found->seq, mark, mark.bytes - found->bytes))
        return *failed;
    return Response::empty();
}

std::optional<Response> ContactsModule::googleRefusal(const Request& request, std::optional<QUuid>& user)
{
    // Fills `user` for the caller and returns nothing when the request may go on.
    Response refusal;
    user = this->user(request, refusal);
    if (!user)
        return refusal;
    const QJsonObject connection = server_->module<ConnectionsModule>().connection(*user, QStringLiteral("google"));
    // Being connected is not enough: the connection must also have been granted contacts. It is
    // looked up on each request, so a disconnect counts from the next one.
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
    const std::vector<QJsonObject> people = google();
    // A search ignores the page token.
    if (!query.isEmpty()) {
        // A search answers its matches at once, the way Google's search does.
        QJsonArray results;
        for (const QJsonObject& person : people) {
            // Only the display name is matched, not numbers or organizations.
            if (googleName(person).contains(query, Qt::CaseInsensitive))
                results.append(QJsonObject{{"person", person}});
        }
        return Response::json(QJsonObject{{"results", results}});
    }
    // Drops the token's first letter: "p50" starts at person 50. A token without a readable number
    // starts again from the first person.
    const qint64 start = token.isEmpty() ? 0 : token.mid(1).toLongLong();
    QJsonArray page;
    for (qint64 i = std::max<qint64>(0, start); i < qint64(people.size()) && page.size() < googlePageSize; ++i)
        page.append(people[size_t(i)]);
    QJsonObject answer{{"connections", page}};
    // With 120 people and 50 a page, the answers carry "p50", then "p100", then no token, which
    // ends the list.
    const qint64 next = start + page.size();
    // Hands back the token just received, so a client that follows it gets the same page again.
    // The first page has no token to repeat and gets the usual one.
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
    // The route carries the bare id, so "g12" is looked for as "people/g12".
    const QString name = QStringLiteral("people/") + request.params.value(QStringLiteral("id"));
    for (const QJsonObject& person : google())
        if (person.value(u"resourceName").toString() == name)
            return Response::json(person);
    return Response::error(404, QStringLiteral("No such contact."));
}

} // namespace tessary::standin
