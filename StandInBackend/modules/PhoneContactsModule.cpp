#include "StandInBackend/modules/PhoneContactsModule.h"

#include "StandInBackend/StandInDatabase.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessary::standin {

namespace {

// Walks JSON text without building a document of it: what is asked for is decoded and the rest only
// checked, so that no text, whatever its shape, takes more memory than the values taken from it.
class JsonReader {
public:
    explicit JsonReader(QByteArrayView text) : text_(text) { }

    qsizetype at()
    {
        space();
        return at_;
    }
    char peek()
    {
        space();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    bool take(char c)
    {
        space();
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    bool atEnd()
    {
        space();
        return at_ == text_.size();
    }
    bool null() { return literal("null"); }

    std::optional<QString> string()
    {
        if (!take('"'))
            return std::nullopt;
        QString out;
        for (;;) {
            const qsizetype end = stringRun();
            if (end < 0)
                return std::nullopt;
            out += QString::fromUtf8(text_.sliced(at_, end - at_));
            at_ = end;
            if (text_[at_] == '"') {
                ++at_;
                return out;
            }
            const auto escaped = escape();
            if (!escaped)
                return std::nullopt;
            out += QChar(*escaped);
        }
    }

    // A whole number within 64 bits, written as an integer or as a number of whole value.
    std::optional<qint64> integer()
    {
        const QByteArrayView text = number();
        if (text.isEmpty())
            return std::nullopt;
        bool ok = false;
        if (!text.contains('.') && !text.contains('e') && !text.contains('E')) {
            const qint64 value = text.toLongLong(&ok);
            if (ok)
                return value;
        }
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value != std::floor(value) || value < -9223372036854775808.0
            || value >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(value);
    }

    // Any one value, checked and passed over.
    bool skip()
    {
        std::array<char, 512> open{};
        int depth = 0;
        for (;;) {
            const char c = peek();
            bool closed = false;
            if (c == '{' || c == '[') {
                ++at_;
                if (depth == int(open.size()))
                    return false;
                open[size_t(depth++)] = c;
                if (take(c == '{' ? '}' : ']')) {
                    --depth;
                    closed = true;
                } else if (c == '{' && !(skipString() && take(':'))) {
                    return false;
                }
                if (!closed)
                    continue;
            } else if (c == '"') {
                if (!skipString())
                    return false;
            } else if (c == 't' || c == 'f' || c == 'n') {
                if (!literal("true") && !literal("false") && !literal("null"))
                    return false;
            } else if (number().isEmpty()) {
                return false;
            }
            // After a value: the next one in its container, or the containers' ends.
            for (;;) {
                if (depth == 0)
                    return true;
                const char container = open[size_t(depth - 1)];
                if (take(',')) {
                    if (container == '{' && !(skipString() && take(':')))
                        return false;
                    break;
                }
                if (!take(container == '{' ? '}' : ']'))
                    return false;
                --depth;
            }
        }
    }

    // Calls `member` with each key, the reader at its value, which `member` reads or skips.
    template <typename F>
    bool object(F&& member)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            const auto key = string();
            if (!key || !take(':') || !member(*key))
                return false;
        } while (take(','));
        return take('}');
    }

    // Calls `element` with the reader at each element, which `element` reads.
    template <typename F>
    bool array(F&& element)
    {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (take(','));
        return take(']');
    }

private:
    void space()
    {
        while (at_ < text_.size()
               && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool literal(const char* word)
    {
        space();
        const QByteArrayView w(word);
        if (!text_.sliced(at_).startsWith(w))
            return false;
        at_ += w.size();
        return true;
    }
    // The code unit of the escape at the reader.
    std::optional<char16_t> escape()
    {
        if (++at_ >= text_.size())
            return std::nullopt;
        switch (text_[at_++]) {
        case '"': return u'"';
        case '\\': return u'\\';
        case '/': return u'/';
        case 'b': return u'\b';
        case 'f': return u'\f';
        case 'n': return u'\n';
        case 'r': return u'\r';
        case 't': return u'\t';
        case 'u': {
            if (at_ + 4 > text_.size())
                return std::nullopt;
            char16_t unit = 0;
            for (const char digit : text_.sliced(at_, 4)) {
                const int value = digit >= '0' && digit <= '9'   ? digit - '0'
                                  : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                  : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                                 : -1;
                if (value < 0)
                    return std::nullopt;
                unit = char16_t(unit * 16 + value);
            }
            at_ += 4;
            return unit;
        }
        default: return std::nullopt;
        }
    }
    bool skipString()
    {
        if (!take('"'))
            return false;
        for (;;) {
            const qsizetype end = stringRun();
            if (end < 0)
                return false;
            at_ = end;
            if (text_[at_] == '"') {
                ++at_;
                return true;
            }
            if (!escape())
                return false;
        }
    }
    // Where the plain text of a string that starts at the reader ends (at its quote or an escape), or -1
    // when the string does not end or its text is not UTF-8. Control characters are taken as they are,
    // as the documents the stand-in reads elsewhere take them.
    qsizetype stringRun()
    {
        // The next quote is looked for again only once the reader has passed it, so that a string of
        // many escapes is read once.
        if (quote_ < at_)
            quote_ = text_.indexOf('"', at_);
        if (quote_ < 0) {
            quote_ = text_.size();
            return -1;
        }
        if (quote_ == text_.size())
            return -1;
        const qsizetype backslash = text_.sliced(at_, quote_ - at_).indexOf('\\');
        const qsizetype end = backslash < 0 ? quote_ : at_ + backslash;
        return text_.sliced(at_, end - at_).isValidUtf8() ? end : -1;
    }
    // The text of the number at the reader, checked; empty when there is none.
    QByteArrayView number()
    {
        space();
        const qsizetype start = at_;
        const auto digits = [&] {
            const qsizetype from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
            return at_ > from;
        };
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        if (at_ < text_.size() && text_[at_] == '0')
            ++at_;
        else if (!digits())
            return {};
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits())
                return {};
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            if (!digits())
                return {};
        }
        return text_.sliced(start, at_ - start);
    }

    QByteArrayView text_;
    qsizetype at_ = 0;
    qsizetype quote_ = -1;
};

// The record decoders take what the record's own decoding takes: every plain field present and of its
// type, the optional ones absent, null or of their type, other keys passed over.
bool readValues(JsonReader& in, std::vector<PhoneContactValue>& out)
{
    out.clear();
    return in.array([&] {
        PhoneContactValue value;
        bool label = false;
        bool text = false;
        const bool read = in.object([&](const QString& key) {
            if (key == u"label" || key == u"value") {
                const auto s = in.string();
                if (!s)
                    return false;
                (key == u"label" ? value.label : value.value) = *s;
                (key == u"label" ? label : text) = true;
                return true;
            }
            return in.skip();
        });
        if (!read || !label || !text)
            return false;
        out.push_back(std::move(value));
        return true;
    });
}

std::optional<PhoneContactBirthday> readBirthday(JsonReader& in)
{
    PhoneContactBirthday birthday;
    bool month = false;
    bool day = false;
    const bool read = in.object([&](const QString& key) {
        if (key == u"month" || key == u"day") {
            const auto n = in.integer();
            if (!n)
                return false;
            (key == u"month" ? birthday.month : birthday.day) = *n;
            (key == u"month" ? month : day) = true;
            return true;
        }
        if (key == u"year") {
            if (in.null()) {
                birthday.year.reset();
                return true;
            }
            birthday.year = in.integer();
            return birthday.year.has_value();
        }
        return in.skip();
    });
    if (!read || !month || !day)
        return std::nullopt;
    return birthday;
}

std::optional<PhoneContactRecord> readRecord(JsonReader& in)
{
    PhoneContactRecord record;
    const std::pair<const char16_t*, QString PhoneContactRecord::*> texts[] = {
        {u"identifier", &PhoneContactRecord::identifier}, {u"name", &PhoneContactRecord::name},
        {u"given_name", &PhoneContactRecord::given_name}, {u"family_name", &PhoneContactRecord::family_name},
        {u"nickname", &PhoneContactRecord::nickname},     {u"company", &PhoneContactRecord::company}};
    const std::pair<const char16_t*, std::vector<PhoneContactValue> PhoneContactRecord::*> lists[] = {
        {u"phones", &PhoneContactRecord::phones},
        {u"emails", &PhoneContactRecord::emails},
        {u"addresses", &PhoneContactRecord::addresses},
        {u"relationships", &PhoneContactRecord::relationships}};
    unsigned seen = 0;
    const bool read = in.object([&](const QString& key) {
        for (size_t i = 0; i < std::size(texts); ++i) {
            if (key == QStringView(texts[i].first)) {
                const auto s = in.string();
                if (!s)
                    return false;
                record.*texts[i].second = *s;
                seen |= 1u << i;
                return true;
            }
        }
        for (size_t i = 0; i < std::size(lists); ++i) {
            if (key == QStringView(lists[i].first)) {
                seen |= 1u << (std::size(texts) + i);
                return readValues(in, record.*lists[i].second);
            }
        }
        if (key == u"birthday") {
            if (in.null()) {
                record.birthday.reset();
                return true;
            }
            record.birthday = readBirthday(in);
            return record.birthday.has_value();
        }
        if (key == u"photo") {
            if (in.null()) {
                record.photo.reset();
                return true;
            }
            record.photo = in.string();
            return record.photo.has_value();
        }
        return in.skip();
    });
    if (!read || seen != (1u << (std::size(texts) + std::size(lists))) - 1)
        return std::nullopt;
    return record;
}

// Between the fields of a search text.
constexpr QChar fieldSeparator = QChar(0x1f);

// What a record is searched by, case folded as a case-insensitive match folds: a query matches the
// record when it is found in one of these fields.
QString searchText(const PhoneContactRecord& record)
{
    QString text;
    for (const QString* field :
         {&record.name, &record.company, &record.given_name, &record.family_name, &record.nickname}) {
        text += *field;
        text += fieldSeparator;
    }
    for (const auto* list : {&record.phones, &record.emails}) {
        for (const PhoneContactValue& value : *list) {
            text += value.value;
            text += fieldSeparator;
        }
    }
    return text.toCaseFolded();
}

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

// Where an installation's records come: in the order installations compare.
QByteArray orderOf(const QUuid& installation)
{
    return char(int(installation.variant()) + 1) + installation.toRfc4122();
}

// Runs `head` ("INSERT INTO t (a, b)") over rows of `width` values, many rows a statement.
void insertRows(const StandInDatabase& db, const QString& head, qsizetype width, const QVariantList& values)
{
    constexpr qsizetype rowsAtOnce = 256;
    const QString row = QLatin1Char('(') + QStringLiteral("?, ").repeated(width - 1) + QStringLiteral("?)");
    const qsizetype rows = values.size() / width;
    for (qsizetype first = 0; first < rows; first += rowsAtOnce) {
        const qsizetype count = std::min(rowsAtOnce, rows - first);
        QString sql = head + QStringLiteral(" VALUES ") + row;
        for (qsizetype i = 1; i < count; ++i)
            sql += QStringLiteral(", ") + row;
        db.run(sql, values.mid(first * width, count * width));
    }
}

// An answer whose JSON text is already made.
Response jsonText(QByteArray body)
{
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    r.body = std::move(body);
    return r;
}

} // namespace

void PhoneContactsModule::install(StandInServer& server)
{
    server_ = &server;
    StandInDatabase& db = server.database();
    // An account's row says it is connected. A record's row keeps its search text beside its place in
    // the directory, and its text apart, so that walking the directory reads no texts it does not send.
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS phone_directory_accounts ("
                          " id INTEGER PRIMARY KEY, user_id TEXT NOT NULL UNIQUE, count INTEGER NOT NULL)"));
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS phone_directory_sources ("
                          " account INTEGER NOT NULL, installation TEXT NOT NULL, source_order BLOB NOT NULL,"
                          " generation TEXT NOT NULL, revision INTEGER NOT NULL, access TEXT NOT NULL,"
                          " updated_at TEXT NOT NULL, count INTEGER NOT NULL, bytes INTEGER NOT NULL,"
                          " PRIMARY KEY (account, installation))"));
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS phone_directory_records ("
                          " account INTEGER NOT NULL, source_order BLOB NOT NULL, position INTEGER NOT NULL,"
                          " identifier TEXT NOT NULL, shown INTEGER NOT NULL, search TEXT NOT NULL,"
                          " body INTEGER NOT NULL, PRIMARY KEY (account, source_order, position)) WITHOUT ROWID"));
    db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS phone_directory_by_identifier"
                          " ON phone_directory_records(account, identifier)"));
    db.run(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS phone_directory_bodies (id INTEGER PRIMARY KEY, json BLOB NOT NULL)"));
    // The identifiers a change touches, while it is made.
    db.run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS phone_directory_touched ("
                          " identifier TEXT PRIMARY KEY, old INTEGER NOT NULL)"));
    migrate();
    QSqlQuery total = db.run(QStringLiteral("SELECT (SELECT COUNT(*) FROM phone_directory_accounts),"
                                            " (SELECT COUNT(*) FROM phone_directory_sources),"
                                            " (SELECT COALESCE(SUM(bytes), 0) FROM phone_directory_sources)"));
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

void PhoneContactsModule::migrate()
{
    const StandInDatabase& db = server_->database();
    if (!db.run(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'phone_contact_sources'"))
             .next())
        return;
    StandInTransaction transaction(db);
    std::map<QString, qint64> accounts;
    QSqlQuery users = db.run(QStringLiteral("SELECT user_id FROM phone_contact_accounts"));
    while (users.next()) {
        const QSqlQuery made = db.run(
            QStringLiteral("INSERT INTO phone_directory_accounts (user_id, count) VALUES (?, 0)"), {users.value(0)});
        accounts[users.value(0).toString()] = made.lastInsertId().toLongLong();
    }
    // One snapshot at a time: each is as large as an upload.
    QSqlQuery keys = db.run(QStringLiteral("SELECT rowid, user_id, installation FROM phone_contact_sources"));
    std::vector<std::pair<qint64, QString>> sources;
    while (keys.next())
        sources.emplace_back(keys.value(0).toLongLong(), keys.value(1).toString());
    for (const auto& [rowid, user] : sources) {
        const auto account = accounts.find(user);
        if (account == accounts.end())
            continue;
        QSqlQuery old = db.run(QStringLiteral("SELECT installation, generation, revision, access, updated_at, count,"
                                              " contacts FROM phone_contact_sources WHERE rowid = ?"),
                               {rowid});
        if (!old.next())
            continue;
        const QByteArray order = orderOf(QUuid(old.value(0).toString()));
        const QByteArray text = old.value(6).toByteArray();
        std::vector<Stored> records;
        JsonReader in(text);
        in.array([&] {
            auto record = readRecord(in);
            if (record)
                records.push_back(stored(*record));
            return record.has_value();
        });
        qsizetype bytes = 0;
        for (const Stored& record : records)
            bytes += record.bytes;
        replaceRecords(Directory{account->second, 0}, order, records);
        db.run(QStringLiteral("INSERT INTO phone_directory_sources (account, installation, source_order, generation,"
                              " revision, access, updated_at, count, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {account->second, old.value(0), order, old.value(1), old.value(2), old.value(3), old.value(4),
                old.value(5), qint64(bytes)});
    }
    db.run(QStringLiteral("DROP TABLE phone_contact_sources"));
    db.run(QStringLiteral("DROP TABLE phone_contact_accounts"));
    if (const auto failure = transaction.commit())
        qWarning("[StandIn] The directory of an earlier run was not moved: %s", qPrintable(failure->error.text()));
}

std::optional<PhoneContactsModule::Directory> PhoneContactsModule::directoryOf(const QUuid& user) const
{
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT id, count FROM phone_directory_accounts WHERE user_id = ?"), {uuidLower(user)});
    if (!q.next())
        return std::nullopt;
    return Directory{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

std::vector<PhoneContactsModule::Kept> PhoneContactsModule::sources(qint64 account) const
{
    std::vector<Kept> out;
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT installation, source_order, generation, revision, access, updated_at, count, bytes"
                       " FROM phone_directory_sources WHERE account = ? ORDER BY source_order"),
        {account});
    while (q.next())
        out.push_back(Kept{QUuid(q.value(0).toString()), q.value(1).toByteArray(), QUuid(q.value(2).toString()),
                           q.value(3).toLongLong(), q.value(4).toString(), q.value(5).toString(),
                           q.value(6).toLongLong(), qsizetype(q.value(7).toLongLong())});
    return out;
}

std::optional<PhoneContactsModule::Kept> PhoneContactsModule::source(qint64 account, const QUuid& installation) const
{
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT source_order, generation, revision, access, updated_at, count, bytes"
                       " FROM phone_directory_sources WHERE account = ? AND installation = ?"),
        {account, uuidLower(installation)});
    if (!q.next())
        return std::nullopt;
    return Kept{installation,
                q.value(0).toByteArray(),
                QUuid(q.value(1).toString()),
                q.value(2).toLongLong(),
                q.value(3).toString(),
                q.value(4).toString(),
                q.value(5).toLongLong(),
                qsizetype(q.value(6).toLongLong())};
}

const PhoneContactsModule::Account* PhoneContactsModule::account(const QUuid& user) const
{
    read_.reset();
    const auto directory = directoryOf(user);
    if (!directory)
        return nullptr;
    Account account{true, {}};
    for (const Kept& kept : sources(directory->id)) {
        QJsonArray contacts;
        QSqlQuery q = server_->database().run(
            QStringLiteral("SELECT b.json FROM phone_directory_records r JOIN phone_directory_bodies b ON b.id = r.body"
                           " WHERE r.account = ? AND r.source_order = ? ORDER BY r.position"),
            {directory->id, kept.order});
        while (q.next())
            contacts.append(QJsonDocument::fromJson(q.value(0).toByteArray()).object());
        account.sources[kept.installation] =
            Source{kept.generation, kept.revision, kept.access, contacts, kept.updatedAt};
    }
    read_ = std::move(account);
    return &*read_;
}

PhoneContactsModule::Stored PhoneContactsModule::stored(const PhoneContactRecord& record)
{
    Stored out{record.identifier, searchText(record), json::toBytes(json::encode(record)), 0};
    out.bytes = recordBytes + out.json.size() + out.search.toUtf8().size() + 2 * out.identifier.toUtf8().size();
    return out;
}

void PhoneContactsModule::replaceRecords(const Directory& account, const QByteArray& order,
                                         const std::vector<Stored>& records)
{
    const StandInDatabase& db = server_->database();
    const QVariantList here{account.id, order};
    db.run(QStringLiteral("DELETE FROM temp.phone_directory_touched"));
    db.run(QStringLiteral("INSERT OR IGNORE INTO temp.phone_directory_touched (identifier, old)"
                          " SELECT identifier, 1 FROM phone_directory_records WHERE account = ? AND source_order = ?"),
           here);
    db.run(QStringLiteral("DELETE FROM phone_directory_bodies WHERE id IN"
                          " (SELECT body FROM phone_directory_records WHERE account = ? AND source_order = ?)"),
           here);
    db.run(QStringLiteral("DELETE FROM phone_directory_records WHERE account = ? AND source_order = ?"), here);
    if (!records.empty()) {
        QSqlQuery last = db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM phone_directory_bodies"));
        const qint64 first = (last.next() ? last.value(0).toLongLong() : 0) + 1;
        QVariantList bodies;
        QVariantList rows;
        bodies.reserve(qsizetype(records.size()) * 2);
        rows.reserve(qsizetype(records.size()) * 7);
        for (size_t i = 0; i < records.size(); ++i) {
            const qint64 body = first + qint64(i);
            bodies << body << records[i].json;
            rows << account.id << order << qint64(i) << records[i].identifier << 0 << records[i].search << body;
        }
        insertRows(db, QStringLiteral("INSERT INTO phone_directory_bodies (id, json)"), 2, bodies);
        insertRows(db,
                   QStringLiteral("INSERT INTO phone_directory_records"
                                  " (account, source_order, position, identifier, shown, search, body)"),
                   7, rows);
        db.run(
            QStringLiteral("INSERT OR IGNORE INTO temp.phone_directory_touched (identifier, old)"
                           " SELECT identifier, 0 FROM phone_directory_records WHERE account = ? AND source_order = ?"),
            here);
    }
    // Of the identifiers touched, those the directory showed before: all the source had, and the new
    // ones another source shows (its records' marks still stand).
    QSqlQuery before = db.run(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM temp.phone_directory_touched WHERE old = 1)"
                       " + (SELECT COUNT(*) FROM temp.phone_directory_touched t WHERE t.old = 0 AND EXISTS"
                       " (SELECT 1 FROM phone_directory_records r WHERE r.account = ? AND r.identifier = t.identifier"
                       " AND r.shown = 1))"),
        {account.id});
    const qint64 shownBefore = before.next() ? before.value(0).toLongLong() : 0;
    // Each touched identifier is shown by its first record, in installation order, then upload order.
    db.run(QStringLiteral("UPDATE phone_directory_records SET shown = 0 WHERE account = ? AND shown = 1"
                          " AND identifier IN (SELECT identifier FROM temp.phone_directory_touched)"),
           {account.id});
    db.run(QStringLiteral("UPDATE phone_directory_records SET shown = 1 WHERE account = ?"
                          " AND identifier IN (SELECT identifier FROM temp.phone_directory_touched)"
                          " AND NOT EXISTS (SELECT 1 FROM phone_directory_records e"
                          " WHERE e.account = phone_directory_records.account"
                          " AND e.identifier = phone_directory_records.identifier"
                          " AND (e.source_order, e.position)"
                          " < (phone_directory_records.source_order, phone_directory_records.position))"),
           {account.id});
    QSqlQuery after = db.run(QStringLiteral("SELECT COUNT(*) FROM temp.phone_directory_touched t WHERE EXISTS"
                                            " (SELECT 1 FROM phone_directory_records r WHERE r.account = ?"
                                            " AND r.identifier = t.identifier)"),
                             {account.id});
    const qint64 shownAfter = after.next() ? after.value(0).toLongLong() : 0;
    db.run(QStringLiteral("UPDATE phone_directory_accounts SET count = count + ? WHERE id = ?"),
           {shownAfter - shownBefore, account.id});
}

std::optional<Response> PhoneContactsModule::noRoom(qsizetype bytes) const
{
    if (totalBytes_ + bytes > maxTotalBytes)
        return Response::error(413, QStringLiteral("There is no room for more contacts."));
    return std::nullopt;
}

Response PhoneContactsModule::status(const QUuid& user)
{
    const auto directory = directoryOf(user);
    QJsonArray list;
    if (directory) {
        for (const Kept& source : sources(directory->id)) {
            list.append(QJsonObject{{"installation_id", uuidUpper(source.installation)},
                                    {"generation", uuidUpper(source.generation)},
                                    {"revision", source.revision},
                                    {"access", source.access},
                                    {"count", source.count}});
        }
    }
    return Response::json(QJsonObject{
        {"connected", directory.has_value()}, {"count", directory ? directory->count : 0}, {"sources", list}});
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
    const auto known = directoryOf(*user);
    const bool fresh = !known || !source(known->id, *installation);
    const qsizetype bytes = (known ? 0 : rowBytes) + (fresh ? rowBytes : 0);
    if (auto refused = noRoom(bytes))
        return *refused;
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    qint64 account = known ? known->id : 0;
    if (!known) {
        const QSqlQuery made = db.run(
            QStringLiteral("INSERT INTO phone_directory_accounts (user_id, count) VALUES (?, 0)"), {uuidLower(*user)});
        account = made.lastInsertId().toLongLong();
    }
    if (fresh)
        db.run(QStringLiteral("INSERT INTO phone_directory_sources (account, installation, source_order, generation,"
                              " revision, access, updated_at, count, bytes) VALUES (?, ?, ?, ?, 0, 'full', '', 0, 0)"),
               {account, uuidLower(*installation), orderOf(*installation), uuidLower(QUuid::createUuid())});
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    totalBytes_ += bytes;
    return status(*user);
}

Response PhoneContactsModule::snapshot(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto installation = parseUuid(request.params.value(QStringLiteral("installation")));
    const auto account = installation ? directoryOf(*user) : std::nullopt;
    const auto kept = account ? source(account->id, *installation) : std::nullopt;
    if (!kept)
        return Response::error(404, QStringLiteral("No such source."));
    if (request.body.size() > maxSnapshotBytes)
        return Response::error(413, QStringLiteral("The snapshot is too large."));
    // The body's shape is checked as it is read, and only its values are made: a body of many small
    // values takes no more memory than the records it holds.
    struct Span {
        qsizetype begin = -1;
        qsizetype end = -1;
    };
    std::map<QString, Span> members{{QStringLiteral("generation"), {}},
                                    {QStringLiteral("revision"), {}},
                                    {QStringLiteral("access"), {}},
                                    {QStringLiteral("contacts"), {}}};
    const QByteArrayView text(request.body);
    JsonReader in(text);
    const bool whole = in.object([&](const QString& key) {
        const qsizetype begin = in.at();
        if (!in.skip())
            return false;
        if (const auto member = members.find(key); member != members.end())
            member->second = Span{begin, in.at()};
        return true;
    }) && in.atEnd();
    // A member other than the list is a single value, read as a document would read it.
    const auto value = [&](const char* key) {
        const Span span = members[QLatin1String(key)];
        if (span.begin < 0 || text[span.begin] == '{' || text[span.begin] == '[')
            return QJsonValue(QJsonValue::Undefined);
        return QJsonDocument::fromJson('[' + text.sliced(span.begin, span.end - span.begin).toByteArray() + ']')
            .array()
            .at(0);
    };
    const Span list = members[QStringLiteral("contacts")];
    const QJsonValue revision = value("revision");
    const QJsonValue access = value("access");
    if (!whole || list.begin < 0 || text[list.begin] != '[' || !revision.isDouble() || !access.isString())
        return Response::error(422, QStringLiteral("generation, revision, access and contacts are required."));
    if (parseUuid(value("generation").toString()) != kept->generation)
        return Response::error(409, QStringLiteral("The generation was replaced."));
    if (revision.toInteger() != kept->revision)
        return Response::error(409, QStringLiteral("The revision moved on."));
    // Kept in the record's own shape, as compact text: what is counted is what is held.
    std::vector<Stored> records;
    qsizetype bytes = 0;
    JsonReader contacts(text.sliced(list.begin, list.end - list.begin));
    const bool read = contacts.array([&] {
        if (contacts.peek() != '{')
            return false;
        const auto record = readRecord(contacts);
        if (!record)
            return false;
        records.push_back(stored(*record));
        bytes += records.back().bytes;
        return true;
    });
    if (!read)
        return Response::error(422, QStringLiteral("Each contact must be an address-book record."));
    if (auto refused = noRoom(bytes - kept->bytes))
        return *refused;
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    replaceRecords(*account, kept->order, records);
    db.run(QStringLiteral("UPDATE phone_directory_sources SET revision = ?, access = ?, updated_at = ?, count = ?,"
                          " bytes = ? WHERE account = ? AND installation = ?"),
           {kept->revision + 1, access.toString(),
            formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds),
            qint64(records.size()), qint64(bytes), account->id, uuidLower(*installation)});
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    totalBytes_ += bytes - kept->bytes;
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
    const auto account = installation ? directoryOf(*user) : std::nullopt;
    const auto kept = account ? source(account->id, *installation) : std::nullopt;
    if (!kept || kept->generation != generation)
        return Response::error(404, QStringLiteral("No such source."));
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    replaceRecords(*account, kept->order, {});
    db.run(QStringLiteral("DELETE FROM phone_directory_sources WHERE account = ? AND installation = ?"),
           {account->id, uuidLower(*installation)});
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    totalBytes_ -= rowBytes + kept->bytes;
    return status(*user);
}

Response PhoneContactsModule::disconnect(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto account = directoryOf(*user);
    if (!account)
        return status(*user);
    qsizetype freed = rowBytes;
    for (const Kept& kept : sources(account->id))
        freed += rowBytes + kept.bytes;
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    db.run(QStringLiteral("DELETE FROM phone_directory_bodies WHERE id IN"
                          " (SELECT body FROM phone_directory_records WHERE account = ?)"),
           {account->id});
    db.run(QStringLiteral("DELETE FROM phone_directory_records WHERE account = ?"), {account->id});
    db.run(QStringLiteral("DELETE FROM phone_directory_sources WHERE account = ?"), {account->id});
    db.run(QStringLiteral("DELETE FROM phone_directory_accounts WHERE id = ?"), {account->id});
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    totalBytes_ -= freed;
    return status(*user);
}

Response PhoneContactsModule::directory(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto account = directoryOf(*user);
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    const qint64 offset = std::max<qint64>(0, request.query.queryItemValue(QStringLiteral("offset")).toLongLong());
    const StandInDatabase& db = server_->database();
    const QString needle = query.toCaseFolded();
    qint64 count = 0;
    std::vector<QByteArray> page;
    QString updated;
    if (account) {
        const auto text = [&](qint64 body) {
            QSqlQuery q = db.run(QStringLiteral("SELECT json FROM phone_directory_bodies WHERE id = ?"), {body});
            return q.next() ? q.value(0).toByteArray() : QByteArray();
        };
        if (needle.contains(fieldSeparator)) {
            // The search text holds each field whole: a query that holds the separator may match across
            // two fields there, and is checked against the record itself.
            QSqlQuery q = db.run(QStringLiteral("SELECT body FROM phone_directory_records WHERE account = ?"
                                                " AND shown = 1 AND instr(search, ?) > 0"
                                                " ORDER BY source_order, position"),
                                 {account->id, needle});
            while (q.next()) {
                const QByteArray record = text(q.value(0).toLongLong());
                if (!matches(QJsonDocument::fromJson(record).object(), query))
                    continue;
                if (count++ >= offset && qint64(page.size()) < pageSize)
                    page.push_back(record);
            }
        } else {
            const bool all = needle.isEmpty();
            const QString filter = all ? QString() : QStringLiteral(" AND instr(search, ?) > 0");
            QVariantList values{account->id};
            if (!all)
                values << needle;
            if (all) {
                count = account->count;
            } else {
                QSqlQuery q = db.run(
                    QStringLiteral("SELECT COUNT(*) FROM phone_directory_records WHERE account = ? AND shown = 1")
                        + filter,
                    values);
                count = q.next() ? q.value(0).toLongLong() : 0;
            }
            QSqlQuery q = db.run(QStringLiteral("SELECT body FROM phone_directory_records WHERE account = ?"
                                                " AND shown = 1")
                                     + filter + QStringLiteral(" ORDER BY source_order, position LIMIT ? OFFSET ?"),
                                 values + QVariantList{pageSize, offset});
            std::vector<qint64> bodies;
            while (q.next())
                bodies.push_back(q.value(0).toLongLong());
            for (const qint64 body : bodies)
                page.push_back(text(body));
        }
        for (const Kept& source : sources(account->id))
            updated = std::max(updated, source.updatedAt);
    }
    // The stored texts go out as they are, never parsed again.
    QByteArray body = QByteArrayLiteral("{\"connected\":") + (account ? "true" : "false") + ",\"contacts\":[";
    for (size_t i = 0; i < page.size(); ++i) {
        if (i)
            body += ',';
        body += page[i];
    }
    body += "],\"count\":" + QByteArray::number(count)
            + ",\"has_more\":" + (offset + qint64(page.size()) < count ? "true" : "false");
    if (!updated.isEmpty())
        body += ",\"updated_at\":" + json::toBytes(QJsonValue(updated));
    body += '}';
    return jsonText(std::move(body));
}

Response PhoneContactsModule::contact(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const QString id = request.params.value(QStringLiteral("id"));
    if (const auto account = directoryOf(*user)) {
        // An identifier's first record is the one the directory shows.
        QSqlQuery q = server_->database().run(
            QStringLiteral("SELECT b.json FROM phone_directory_records r JOIN phone_directory_bodies b ON b.id = r.body"
                           " WHERE r.account = ? AND r.identifier = ? AND r.shown = 1"),
            {account->id, id});
        if (q.next())
            return jsonText(q.value(0).toByteArray());
    }
    return Response::error(404, QStringLiteral("No such contact."));
}

} // namespace tessary::standin
