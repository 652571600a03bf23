#include "StandInBackend/modules/PhoneContactsModule.h"

#include "StandInBackend/AccountRoom.h"

#include "StandInBackend/StandInDatabase.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <QDateTime>
#include <QHashFunctions>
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

    // Calls `member` with each key (its text as UTF-8), the reader at its value, which `member` reads or
    // skips.
    template <typename F>
    bool object(F&& member)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            const QByteArrayView token = rawString();
            if (token.isEmpty() || !take(':'))
                return false;
            QByteArray escaped;
            QByteArrayView key = token.sliced(1, token.size() - 2);
            if (key.contains('\\')) {
                escaped = JsonReader(token).string().value_or(QString()).toUtf8();
                key = escaped;
            }
            if (!member(key))
                return false;
        } while (take(','));
        return take('}');
    }

    // The text of the string at the reader, quotes and escapes as written, checked; empty when there is
    // none.
    QByteArrayView rawString()
    {
        const qsizetype start = at();
        if (!skipString())
            return {};
        return text_.sliced(start, at_ - start);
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
    // when the string does not end, holds a control character or is not UTF-8.
    qsizetype stringRun() const
    {
        bool plain = true;
        const char* const begin = text_.data();
        const char* at = begin + at_;
        const char* const end = begin + text_.size();
        for (; at < end; ++at) {
            const auto c = uchar(*at);
            if (c == '"' || c == '\\')
                break;
            if (c < 0x20)
                return -1;
            plain = plain && c < 0x80;
        }
        if (at == end)
            return -1;
        const qsizetype stop = at - begin;
        return plain || text_.sliced(at_, stop - at_).isValidUtf8() ? stop : -1;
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
};

// Appends `text` as a JSON string.
void appendJsonString(QByteArray& out, QStringView text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (uchar(c) < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[uchar(c) >> 4];
            out += "0123456789abcdef"[uchar(c) & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Between the fields of a search text.
constexpr QChar fieldSeparator = QChar(0x1f);

// One record as it is stored: its text in the record's own shape, compact and with its keys in order,
// its identifier's text as written and what it is searched by.
struct RecordText {
    QByteArray json;
    QByteArray identifier;
    QString search;
    qsizetype bytes = 0; // what it is counted for
};

// A list of labelled values, written again as the record holds them onto `out`; `values`, when given,
// receives each value's text, each followed by the separator.
bool readValues(JsonReader& in, QByteArray& out, QString* values)
{
    out = "[";
    if (values)
        values->clear();
    const bool read = in.array([&] {
        QByteArrayView label;
        QByteArrayView value;
        const bool entry = in.object([&](QByteArrayView key) {
            if (key == "label")
                return !(label = in.rawString()).isEmpty();
            if (key == "value")
                return !(value = in.rawString()).isEmpty();
            return in.skip();
        });
        if (!entry || label.isEmpty() || value.isEmpty())
            return false;
        if (out.size() > 1)
            out += ',';
        out += "{\"label\":";
        out += label;
        out += ",\"value\":";
        out += value;
        out += '}';
        if (values) {
            *values += JsonReader(value).string().value_or(QString());
            *values += fieldSeparator;
        }
        return true;
    });
    out += ']';
    return read;
}

bool readBirthday(JsonReader& in, QByteArray& out)
{
    std::optional<qint64> month;
    std::optional<qint64> day;
    std::optional<qint64> year;
    const bool read = in.object([&](QByteArrayView key) {
        if (key == "month" || key == "day") {
            auto& field = key == "month" ? month : day;
            field = in.integer();
            return field.has_value();
        }
        if (key == "year") {
            if (in.null()) {
                year.reset();
                return true;
            }
            year = in.integer();
            return year.has_value();
        }
        return in.skip();
    });
    if (!read || !month || !day)
        return false;
    out = "{\"day\":" + QByteArray::number(*day) + ",\"month\":" + QByteArray::number(*month);
    if (year)
        out += ",\"year\":" + QByteArray::number(*year);
    out += '}';
    return true;
}

// Reads a record as the record's own decoding takes it (every plain field present and of its type, the
// optional ones absent, null or of their type, other keys passed over, the last of a repeated key
// counting) and writes it again without what it does not hold. Its texts are kept as they were written.
std::optional<RecordText> readRecord(JsonReader& in)
{
    // In the order the record's keys are written.
    static constexpr std::array<const char*, 12> keys{"addresses",   "birthday",   "company",    "emails",
                                                      "family_name", "given_name", "identifier", "name",
                                                      "nickname",    "phones",     "photo",      "relationships"};
    enum : size_t {
        addresses,
        birthday,
        company,
        emails,
        familyName,
        givenName,
        identifier,
        name,
        nickname,
        phones,
        photo,
        relationships
    };
    // Each field's value as written (a string's own text, or a list or birthday written again); empty:
    // absent.
    std::array<QByteArrayView, keys.size()> values;
    std::array<QByteArray, 5> written; // the lists and the birthday, by their place in `lists`
    constexpr std::array<size_t, 5> lists{addresses, relationships, phones, emails, birthday};
    QString phoneValues;
    QString emailValues;
    const bool read = in.object([&](QByteArrayView key) {
        const auto field = std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
        if (field == keys.end())
            return in.skip();
        const auto at = size_t(field - keys.begin());
        const auto list = std::find(lists.begin(), lists.end(), at);
        QByteArray* own = list == lists.end() ? nullptr : &written[size_t(list - lists.begin())];
        bool ok = false;
        if (at == birthday) {
            if (in.null()) {
                values[at] = {};
                return true;
            }
            ok = readBirthday(in, *own);
        } else if (own) {
            ok = readValues(in, *own, at == phones ? &phoneValues : at == emails ? &emailValues : nullptr);
        } else if (at == photo && in.null()) {
            values[at] = {};
            return true;
        } else {
            values[at] = in.rawString();
            return !values[at].isEmpty();
        }
        if (ok)
            values[at] = *own;
        return ok;
    });
    if (!read)
        return std::nullopt;
    for (size_t i = 0; i < keys.size(); ++i)
        if (i != birthday && i != photo && values[i].isEmpty())
            return std::nullopt;
    RecordText out;
    out.json.reserve(512);
    out.json = "{";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (values[i].isEmpty())
            continue;
        if (out.json.size() > 1)
            out.json += ',';
        out.json += '"';
        out.json += keys[i];
        out.json += "\":";
        out.json += values[i];
    }
    out.json += '}';
    // What a query is looked for in, case folded as a case-insensitive match folds.
    const auto text = [&](size_t i) { return JsonReader(values[i]).string().value_or(QString()); };
    QString search;
    for (const size_t i : {name, company, givenName, familyName, nickname}) {
        search += text(i);
        search += fieldSeparator;
    }
    search += phoneValues;
    search += emailValues;
    search = search.toCaseFolded();
    out.identifier = values[identifier].toByteArray();
    out.search = search;
    out.bytes = PhoneContactsModule::recordBytes + out.json.size() + search.toUtf8().size()
                + 2 * text(identifier).toUtf8().size();
    return out;
}

// What a record was sent as: a record sent again as it was, where it was, is kept as it is. The seed is
// fixed, so that the next run tells the same records apart.
qint64 digestOf(QByteArrayView sent)
{
    return qint64(qHash(sent, size_t(0x5eedc0ffee)));
}

// The records of a snapshot that are to be written, in the stored shape: their texts, and their rows'
// values (place, identifier, search text, digest, bytes), each as one JSON array; and how many records
// the snapshot holds and what they all are counted for, those kept as they were among them.
struct RecordTexts {
    QByteArray bodies = "[";
    QByteArray rows = "[";
    qint64 count = 0;
    qsizetype bytes = 0;

    void add(qint64 position, const RecordText& record, qint64 digest)
    {
        if (rows.size() > 1) {
            bodies += ',';
            rows += ',';
        }
        bodies += record.json;
        rows += '[' + QByteArray::number(position) + ',' + record.identifier + ',';
        appendJsonString(rows, record.search);
        rows += ',' + QByteArray::number(digest) + ',' + QByteArray::number(record.bytes) + ']';
        bytes += record.bytes;
    }
    void close()
    {
        bodies += ']';
        rows += ']';
    }
};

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
                          " digest INTEGER NOT NULL, bytes INTEGER NOT NULL, body INTEGER NOT NULL,"
                          " PRIMARY KEY (account, source_order, position))"
                          " WITHOUT ROWID"));
    // The lookups by identifier name this index: without statistics the planner takes the account's
    // whole directory for a few rows.
    db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS phone_directory_by_identifier"
                          " ON phone_directory_records(account, identifier, shown)"));
    db.run(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS phone_directory_bodies (id INTEGER PRIMARY KEY, json BLOB NOT NULL)"));
    // While a change is made: the records it brings, and the identifiers it touches.
    db.run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS phone_directory_incoming ("
                          " position INTEGER PRIMARY KEY, identifier TEXT NOT NULL, search TEXT NOT NULL,"
                          " digest INTEGER NOT NULL, bytes INTEGER NOT NULL, listed INTEGER NOT NULL)"));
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
        RecordTexts records;
        JsonReader in(text);
        in.array([&] {
            const qsizetype begin = in.at();
            const auto record = readRecord(in);
            if (record)
                records.add(records.count++, *record, digestOf(text.sliced(begin, in.at() - begin)));
            return record.has_value();
        });
        records.close();
        replaceRecords(Directory{account->second, 0}, order, records.bodies, records.rows, records.count);
        db.run(QStringLiteral("INSERT INTO phone_directory_sources (account, installation, source_order, generation,"
                              " revision, access, updated_at, count, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {account->second, old.value(0), order, old.value(1), old.value(2), old.value(3), old.value(4),
                old.value(5), qint64(records.bytes)});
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

void PhoneContactsModule::replaceRecords(const Directory& account, const QByteArray& order, const QByteArray& bodies,
                                         const QByteArray& rows, qint64 count)
{
    const StandInDatabase& db = server_->database();
    const QVariantList here{account.id, order};
    db.run(QStringLiteral("DELETE FROM temp.phone_directory_incoming"));
    db.run(QStringLiteral("DELETE FROM temp.phone_directory_touched"));
    // The rows go in as one list that SQLite reads itself: a statement a record would spend more on binding
    // than on writing.
    db.run(QStringLiteral(
               "INSERT INTO temp.phone_directory_incoming (position, identifier, search, digest, bytes, listed)"
               " SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'),"
               " json_extract(value, '$[3]'), json_extract(value, '$[4]'), key FROM json_each(CAST(? AS TEXT))"),
           {rows});
    // What is not kept goes: the places written anew, and those past the snapshot's end.
    const QString gone = QStringLiteral(" account = ? AND source_order = ? AND (position >= ? OR position IN"
                                        " (SELECT position FROM temp.phone_directory_incoming))");
    const QVariantList goneValues{account.id, order, count};
    db.run(QStringLiteral("INSERT OR IGNORE INTO temp.phone_directory_touched (identifier, old)"
                          " SELECT identifier, 1 FROM phone_directory_records WHERE")
               + gone,
           goneValues);
    db.run(QStringLiteral("DELETE FROM phone_directory_bodies WHERE id IN"
                          " (SELECT body FROM phone_directory_records WHERE")
               + gone + u')',
           goneValues);
    db.run(QStringLiteral("DELETE FROM phone_directory_records WHERE") + gone, goneValues);
    if (rows.size() > 2) {
        // The bare MAX() is read from the end of the table, not by walking it.
        QSqlQuery last = db.run(QStringLiteral("SELECT MAX(id) FROM phone_directory_bodies"));
        const qint64 first = (last.next() ? last.value(0).toLongLong() : 0) + 1;
        db.run(QStringLiteral("INSERT INTO phone_directory_bodies (id, json)"
                              " SELECT ? + key, CAST(value AS BLOB) FROM json_each(CAST(? AS TEXT))"),
               {first, bodies});
        db.run(QStringLiteral("INSERT INTO phone_directory_records"
                              " (account, source_order, position, identifier, shown, search, digest, bytes, body)"
                              " SELECT ?, ?, position, identifier, 0, search, digest, bytes, ? + listed"
                              " FROM temp.phone_directory_incoming"),
               {account.id, order, first});
        db.run(QStringLiteral("INSERT OR IGNORE INTO temp.phone_directory_touched (identifier, old)"
                              " SELECT identifier, 0 FROM temp.phone_directory_incoming"));
    }
    // Of the identifiers touched, those the directory showed before: all the source had, and the new
    // ones another source shows (its records' marks still stand).
    QSqlQuery before =
        db.run(QStringLiteral("SELECT (SELECT COUNT(*) FROM temp.phone_directory_touched WHERE old = 1)"
                              " + (SELECT COUNT(*) FROM temp.phone_directory_touched t WHERE t.old = 0 AND EXISTS"
                              " (SELECT 1 FROM phone_directory_records r INDEXED BY phone_directory_by_identifier"
                              " WHERE r.account = ? AND r.identifier = t.identifier AND r.shown = 1))"),
               {account.id});
    const qint64 shownBefore = before.next() ? before.value(0).toLongLong() : 0;
    // Each touched identifier is shown by its first record, in installation order, then upload order.
    db.run(QStringLiteral("UPDATE phone_directory_records INDEXED BY phone_directory_by_identifier SET shown = 0"
                          " WHERE account = ? AND shown = 1"
                          " AND identifier IN (SELECT identifier FROM temp.phone_directory_touched)"),
           {account.id});
    db.run(QStringLiteral(
               "UPDATE phone_directory_records INDEXED BY phone_directory_by_identifier SET shown = 1"
               " WHERE account = ?"
               " AND identifier IN (SELECT identifier FROM temp.phone_directory_touched)"
               " AND NOT EXISTS (SELECT 1 FROM phone_directory_records e INDEXED BY phone_directory_by_identifier"
               " WHERE e.account = phone_directory_records.account"
               " AND e.identifier = phone_directory_records.identifier"
               " AND (e.source_order, e.position)"
               " < (phone_directory_records.source_order, phone_directory_records.position))"),
           {account.id});
    QSqlQuery after =
        db.run(QStringLiteral("SELECT COUNT(*) FROM temp.phone_directory_touched t WHERE EXISTS"
                              " (SELECT 1 FROM phone_directory_records r INDEXED BY phone_directory_by_identifier"
                              " WHERE r.account = ? AND r.identifier = t.identifier)"),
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
    std::map<QByteArray, Span> members{{"generation", {}}, {"revision", {}}, {"access", {}}, {"contacts", {}}};
    const QByteArrayView text(request.body);
    JsonReader in(text);
    const bool whole = in.object([&](QByteArrayView key) {
        const qsizetype begin = in.at();
        if (!in.skip())
            return false;
        if (const auto member = members.find(key.toByteArray()); member != members.end())
            member->second = Span{begin, in.at()};
        return true;
    }) && in.atEnd();
    // A member other than the list is a single value, read as a document would read it.
    const auto value = [&](const char* key) {
        const Span span = members[key];
        if (span.begin < 0 || text[span.begin] == '{' || text[span.begin] == '[')
            return QJsonValue(QJsonValue::Undefined);
        return QJsonDocument::fromJson('[' + text.sliced(span.begin, span.end - span.begin).toByteArray() + ']')
            .array()
            .at(0);
    };
    const Span contactsSpan = members["contacts"];
    // No access the application knows is longer than "limited": a longer one is not read at all.
    if (members["access"].end - members["access"].begin > 16)
        return Response::error(422, QStringLiteral("access must be \"full\" or \"limited\"."));
    const QJsonValue revision = value("revision");
    const QJsonValue access = value("access");
    if (!whole || contactsSpan.begin < 0 || text[contactsSpan.begin] != '[' || !revision.isDouble()
        || !access.isString())
        return Response::error(422, QStringLiteral("generation, revision, access and contacts are required."));
    // What the address book let the application read: it knows no other access.
    if (access.toString() != u"full" && access.toString() != u"limited")
        return Response::error(422, QStringLiteral("access must be \"full\" or \"limited\"."));
    if (parseUuid(value("generation").toString()) != kept->generation)
        return Response::error(409, QStringLiteral("The generation was replaced."));
    if (revision.toInteger() != kept->revision)
        return Response::error(409, QStringLiteral("The revision moved on."));
    // Kept in the record's own shape, as compact text: what is counted is what is held. A record sent
    // again as it was, where it was, is neither read nor written again.
    std::vector<std::optional<std::pair<qint64, qsizetype>>> before; // by place: its digest and bytes
    QSqlQuery stored =
        server_->database().run(QStringLiteral("SELECT position, digest, bytes FROM phone_directory_records"
                                               " WHERE account = ? AND source_order = ?"),
                                {account->id, kept->order});
    while (stored.next()) {
        const auto position = size_t(stored.value(0).toLongLong());
        if (position >= before.size())
            before.resize(position + 1);
        before[position] = std::pair(stored.value(1).toLongLong(), qsizetype(stored.value(2).toLongLong()));
    }
    stored.finish();
    RecordTexts records;
    qsizetype bytes = 0;
    const QByteArrayView list = text.sliced(contactsSpan.begin, contactsSpan.end - contactsSpan.begin);
    JsonReader contacts(list);
    const bool read = contacts.array([&] {
        if (contacts.peek() != '{')
            return false;
        const qsizetype begin = contacts.at();
        const qint64 position = records.count++;
        JsonReader element = contacts;
        if (!contacts.skip())
            return false;
        const QByteArrayView sent = list.sliced(begin, contacts.at() - begin);
        const qint64 digest = digestOf(sent);
        if (size_t(position) < before.size() && before[size_t(position)] && before[size_t(position)]->first == digest) {
            bytes += before[size_t(position)]->second;
            return true;
        }
        const auto record = readRecord(element);
        if (!record)
            return false;
        records.add(position, *record, digest);
        bytes += record->bytes;
        return true;
    });
    if (!read)
        return Response::error(422, QStringLiteral("Each contact must be an address-book record."));
    records.close();
    // The source keeps its access beside its records.
    bytes += storedBytes(access.toString());
    if (auto refused = noRoom(bytes - kept->bytes))
        return *refused;
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    replaceRecords(*account, kept->order, records.bodies, records.rows, records.count);
    db.run(QStringLiteral("UPDATE phone_directory_sources SET revision = ?, access = ?, updated_at = ?, count = ?,"
                          " bytes = ? WHERE account = ? AND installation = ?"),
           {kept->revision + 1, access.toString(),
            formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds), records.count,
            qint64(bytes), account->id, uuidLower(*installation)});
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
    replaceRecords(*account, kept->order, QByteArrayLiteral("[]"), QByteArrayLiteral("[]"), 0);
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
    if (!updated.isEmpty()) {
        body += ",\"updated_at\":";
        appendJsonString(body, updated);
    }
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
            QStringLiteral("SELECT b.json FROM phone_directory_records r INDEXED BY phone_directory_by_identifier"
                           " JOIN phone_directory_bodies b ON b.id = r.body"
                           " WHERE r.account = ? AND r.identifier = ? AND r.shown = 1"),
            {account->id, id});
        if (q.next())
            return jsonText(q.value(0).toByteArray());
    }
    return Response::error(404, QStringLiteral("No such contact."));
}

} // namespace tessary::standin
