#include "StandInBackend/modules/PhoneContactsModule.h"

#include "StandInBackend/AccountRoom.h"

#include "StandInBackend/StandInDatabase.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include "StandInBackend/modules/ContactSearch.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QtConcurrent>

#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessary::standin {

namespace {

// Appends `text` (UTF-8) as a JSON string.
void appendJsonString(QByteArray& out, QByteArrayView text)
{
    out += '"';
    for (const char c : text) {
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

// A whole number within 64 bits, written as an integer or as a number of whole value.
std::optional<qint64> wholeNumber(QByteArrayView text)
{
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

// What a record was sent as: a record sent again as it was, where it was, is kept as it is. The seed is
// fixed, so that the next run tells the same records apart.
qint64 digestOf(QByteArrayView sent)
{
    return qint64(qHash(sent, size_t(0x5eedc0ffee)));
}

} // namespace

// One record as it is stored: its text in the record's own shape, compact and with its keys in order,
// its identifier's text as written and what it is searched by.
struct RecordText {
    QByteArray json;
    QByteArrayView identifier;
    QByteArray search; // UTF-8
    qsizetype bytes = 0; // what it is counted for
};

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
        rows += '[' + QByteArray::number(position) + ',';
        rows.append(record.identifier);
        rows += ',';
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

// A snapshot's body as read: its members, and its records in the stored shape.
struct SnapshotBody {
    bool whole = false; // one JSON object, nested no deeper than the reader goes, nothing after it
    std::optional<QString> generation; // a string
    bool revisionNumber = false;
    std::optional<qint64> revision; // a whole number
    std::optional<QString> access; // a string, of which no more than one byte past the longest access
    bool contacts = false; // a list
    bool records = false; // each of the list's elements an address-book record
    RecordTexts written; // the records that are not kept as they were
    bool failed = false; // the reader could not finish
};

namespace {

// "limited", the longest access the application sends.
constexpr qsizetype maxAccessBytes = 7;

// The digest and the bytes of each record a source holds, by place.
using KeptRecords = std::vector<std::optional<std::pair<qint64, qsizetype>>>;

// A text RapidJSON decodes in place, as its own in-situ stream does; read through itself rather than
// a copy, so that where it stands is known while the reader's handler runs.
class InPlace {
public:
    using Ch = char;
    explicit InPlace(char* text) : at_(text), out_(nullptr), begin_(text) { }
    char Peek() const { return *at_; }
    char Take() { return *at_++; }
    size_t Tell() const { return size_t(at_ - begin_); }
    char* PutBegin() { return out_ = at_; }
    void Put(char c) { *out_++ = c; }
    void Flush() { }
    size_t PutEnd(char* begin) { return size_t(out_ - begin); }

private:
    char* at_;
    char* out_;
    char* begin_;
};

// Reads a snapshot's body with RapidJSON's SAX reader: strict JSON and UTF-8, nested at most 512 deep,
// numbers checked and kept as written (in its recursive form: the iterative one, and strings decoded on
// its own stack, do arithmetic on a null pointer the first time they push). Nothing is built of the body but the records it holds, each read
// as the record's own decoding takes it (every plain field present and of its type, the optional ones
// absent, null or of their type, other keys passed over, the last of a repeated key counting) and
// written again without what it does not hold; its texts are kept as they were written. A record sent
// again as it was, where it was (`kept`), is counted and not written again.
class SnapshotReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SnapshotReader> {
public:
    static constexpr size_t maxDepth = 512;

    static SnapshotBody read(QByteArrayView text, const KeptRecords& kept)
    {
        // Decoded in place, in a copy: the texts as written are kept from the body itself.
        QByteArray decoded(text.data(), text.size());
        InPlace stream(decoded.data());
        SnapshotReader reader(text, stream, kept);
        rapidjson::Reader parser;
        constexpr unsigned flags =
            rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
        const bool parsed = !parser.Parse<flags>(stream, reader).IsError();
        // The stream reads a NUL byte as its end: the body must end there too.
        reader.out_.whole = parsed && reader.object_ && stream.Tell() == size_t(text.size());
        reader.out_.written.close();
        return std::move(reader.out_);
    }

    bool Null() { return scalar(Value::null, {}); }
    bool Bool(bool) { return scalar(Value::other, {}); }
    // The number's text as written, which ends where the stream stands (RapidJSON's own pointer is
    // right only for a stream it copies).
    bool RawNumber(const char*, rapidjson::SizeType length, bool)
    {
        return scalar(Value::number, text_.sliced(qsizetype(stream_.Tell()) - qsizetype(length), qsizetype(length)));
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return scalar(Value::string, QByteArrayView(text, qsizetype(length)));
    }
    bool StartObject() { return open(Value::object); }
    bool StartArray() { return open(Value::array); }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        const QByteArrayView key(text, qsizetype(length));
        const auto find = [&](const auto& names) {
            const auto found = std::find_if(names.begin(), names.end(), [&](const char* name) { return key == name; });
            return found == names.end() ? other : int(found - names.begin());
        };
        switch (frames_.back()) {
        case In::body: key_ = find(members); break;
        case In::record: key_ = find(keys); break;
        case In::entry: key_ = find(std::array{"label", "value"}); break;
        case In::birthday: key_ = find(std::array{"month", "day", "year"}); break;
        default: key_ = other;
        }
        mark_ = stream_.Tell();
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    enum class Value { null, string, number, object, array, other };
    // What an open container is.
    enum class In { body, contacts, record, list, entry, birthday, skipped };
    static constexpr int other = -1;
    static constexpr std::array<const char*, 4> members{"generation", "revision", "access", "contacts"};
    enum : int { generation, revision, access, contacts };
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
    enum : int { label, value };
    enum : int { month, day, year };

    SnapshotReader(QByteArrayView text, InPlace& stream, const KeptRecords& kept)
        : text_(text), stream_(stream), kept_(kept)
    {
    }

    bool building() const { return out_.records; }
    void fail() { out_.records = false; }
    // The text of the string just read, quotes and escapes as written: only space and the punctuation
    // between values stand before its opening quote.
    QByteArrayView written() const
    {
        const qsizetype begin = text_.indexOf('"', qsizetype(mark_));
        return text_.sliced(begin, qsizetype(stream_.Tell()) - begin);
    }

    bool scalar(Value kind, QByteArrayView decoded)
    {
        place(kind, decoded);
        mark_ = stream_.Tell();
        return true;
    }
    bool open(Value kind)
    {
        if (frames_.size() == maxDepth)
            return false;
        frames_.push_back(place(kind, {}));
        mark_ = stream_.Tell();
        return true;
    }

    // Takes the value that starts here, a scalar whole or a container's start; what the container is.
    In place(Value kind, QByteArrayView decoded)
    {
        if (frames_.empty()) {
            object_ = kind == Value::object;
            return object_ ? In::body : In::skipped;
        }
        const In in = frames_.back();
        if (in == In::skipped || (in != In::body && !building()))
            return In::skipped;
        switch (in) {
        case In::body: return member(kind, decoded);
        case In::contacts:
            if (kind != Value::object) {
                fail();
                return In::skipped;
            }
            draft_ = Draft{};
            draft_.begin = qsizetype(stream_.Tell()) - 1;
            return In::record;
        case In::record: return field(kind, decoded);
        case In::list:
            if (kind != Value::object) {
                fail();
                return In::skipped;
            }
            entry_ = Entry{};
            return In::entry;
        case In::entry:
            if (key_ == other)
                return In::skipped;
            if (kind != Value::string) {
                fail();
                return In::skipped;
            }
            (key_ == label ? entry_.label : entry_.value) = written();
            if (key_ == value)
                entry_.text = decoded;
            return In::skipped;
        case In::birthday:
            if (key_ == other)
                return In::skipped;
            if (key_ == year && kind == Value::null) {
                day_[year].reset();
                return In::skipped;
            }
            day_[size_t(key_)] = kind == Value::number ? wholeNumber(decoded) : std::nullopt;
            if (!day_[size_t(key_)])
                fail();
            return In::skipped;
        case In::skipped: break;
        }
        return In::skipped;
    }
    In member(Value kind, QByteArrayView decoded)
    {
        switch (key_) {
        case generation:
            out_.generation = kind == Value::string ? std::optional(QString::fromUtf8(decoded)) : std::nullopt;
            break;
        case revision:
            out_.revisionNumber = kind == Value::number;
            out_.revision = out_.revisionNumber ? wholeNumber(decoded) : std::nullopt;
            break;
        case access:
            // No access the application knows is longer than "limited": of a longer one only enough is kept
            // to refuse it.
            out_.access = kind == Value::string ? std::optional(
                              QString::fromUtf8(decoded.first(std::min<qsizetype>(decoded.size(), maxAccessBytes + 1))))
                                                : std::nullopt;
            break;
        case contacts:
            // The last list counts: one before it is read for nothing.
            out_.contacts = kind == Value::array;
            out_.records = out_.contacts;
            out_.written = RecordTexts{};
            return out_.contacts ? In::contacts : In::skipped;
        }
        return In::skipped;
    }
    In field(Value kind, QByteArrayView decoded)
    {
        if (key_ == other)
            return In::skipped;
        const auto at = size_t(key_);
        draft_.values[at] = {};
        draft_.own[at].clear();
        if (at == addresses || at == relationships || at == phones || at == emails) {
            if (kind != Value::array) {
                fail();
                return In::skipped;
            }
            list_ = at;
            draft_.own[at] = "[";
            listSearch_.clear();
            return In::list;
        }
        if (at == birthday && kind == Value::object) {
            day_ = {};
            return In::birthday;
        }
        if ((at == birthday || at == photo) && kind == Value::null)
            return In::skipped;
        if (kind != Value::string || at == birthday) {
            fail();
            return In::skipped;
        }
        draft_.values[at] = written();
        draft_.decoded[at] = decoded;
        return In::skipped;
    }

    bool close()
    {
        const In in = frames_.back();
        frames_.pop_back();
        mark_ = stream_.Tell();
        if (!building())
            return true;
        switch (in) {
        case In::record: finishRecord(); break;
        case In::list:
            draft_.own[list_] += ']';
            if (list_ == phones || list_ == emails)
                draft_.search[list_ == phones ? 0 : 1] = listSearch_;
            break;
        case In::entry: {
            if (entry_.label.isEmpty() || entry_.value.isEmpty()) {
                fail();
                break;
            }
            QByteArray& list = draft_.own[list_];
            if (list.size() > 1)
                list += ',';
            list += "{\"label\":";
            list.append(entry_.label);
            list += ",\"value\":";
            list.append(entry_.value);
            list += '}';
            if (list_ == phones || list_ == emails)
                appendSearchField(listSearch_, QString::fromUtf8(entry_.text));
            break;
        }
        case In::birthday:
            if (!day_[month] || !day_[day]) {
                fail();
                break;
            }
            draft_.own[birthday] =
                "{\"day\":" + QByteArray::number(*day_[day]) + ",\"month\":" + QByteArray::number(*day_[month]);
            if (day_[year])
                draft_.own[birthday] += ",\"year\":" + QByteArray::number(*day_[year]);
            draft_.own[birthday] += '}';
            break;
        default: break;
        }
        return true;
    }

    void finishRecord()
    {
        const auto present = [&](size_t i) { return !draft_.values[i].isEmpty() || !draft_.own[i].isEmpty(); };
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i != birthday && i != photo && !present(i)) {
                fail();
                return;
            }
        }
        const qint64 position = out_.written.count++;
        const qsizetype end = qsizetype(stream_.Tell());
        const qint64 digest = digestOf(text_.sliced(draft_.begin, end - draft_.begin));
        if (size_t(position) < kept_.size() && kept_[size_t(position)] && kept_[size_t(position)]->first == digest) {
            out_.written.bytes += kept_[size_t(position)]->second;
            return;
        }
        RecordText record;
        record.json = "{";
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!present(i))
                continue;
            if (record.json.size() > 1)
                record.json += ',';
            record.json += '"';
            record.json += keys[i];
            record.json += "\":";
            record.json.append(draft_.values[i].isEmpty() ? QByteArrayView(draft_.own[i]) : draft_.values[i]);
        }
        record.json += '}';
        QString search;
        for (const size_t i : {name, company, givenName, familyName, nickname})
            appendSearchField(search, QString::fromUtf8(draft_.decoded[i]));
        search += draft_.search[0];
        search += draft_.search[1];
        record.search = std::move(search).toUtf8();
        record.identifier = draft_.values[identifier];
        record.bytes = PhoneContactsModule::recordBytes + record.json.size() + record.search.size()
                       + 2 * draft_.decoded[identifier].size();
        out_.written.add(position, record, digest);
    }

    // The record being read.
    struct Draft {
        qsizetype begin = 0; // of its text
        std::array<QByteArrayView, keys.size()> values; // a string's text as written
        std::array<QByteArray, keys.size()> own; // a list or the birthday, written again
        std::array<QByteArrayView, keys.size()> decoded; // a string's own text
        std::array<QString, 2> search; // the phones' values and the emails', as searched
    };
    // A labelled value being read.
    struct Entry {
        QByteArrayView label;
        QByteArrayView value;
        QByteArrayView text; // the value's own text
    };

    QByteArrayView text_;
    InPlace& stream_;
    const KeptRecords& kept_;
    SnapshotBody out_;
    std::vector<In> frames_;
    bool object_ = false;
    int key_ = other;
    size_t mark_ = 0; // where the last value, key or container's end ended
    Draft draft_;
    size_t list_ = 0;
    QString listSearch_;
    Entry entry_;
    std::array<std::optional<qint64>, 3> day_;
};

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
    // One snapshot is read at a time: each holds a copy of its body while it is.
    reader_.setMaxThreadCount(1);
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
    held.routeLater(server, "POST", QStringLiteral("/api/v1/contacts/sources/{installation}/snapshot"),
                    [this](const Request& r, Later later) { snapshot(r, std::move(later)); });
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
        // Read as the list of a snapshot; the records up to the first one of another shape are kept.
        const QByteArray text = "{\"contacts\":" + old.value(6).toByteArray() + '}';
        const RecordTexts records = SnapshotReader::read(text, {}).written;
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

void PhoneContactsModule::snapshot(const Request& request, Later later)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return later.send(Response::unauthenticated(request));
    const auto installation = parseUuid(request.params.value(QStringLiteral("installation")));
    const auto account = installation ? directoryOf(*user) : std::nullopt;
    const auto kept = account ? source(account->id, *installation) : std::nullopt;
    if (!kept)
        return later.send(Response::error(404, QStringLiteral("No such source.")));
    if (request.body.size() > maxSnapshotBytes)
        return later.send(Response::error(413, QStringLiteral("The snapshot is too large.")));
    // What the source holds now, by place: a record sent again as it was, where it was, is neither
    // written nor read again.
    KeptRecords before;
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
    // The body is read off this thread; what comes back is written against the source as it is then,
    // and only while its client still waits.
    QFuture<SnapshotBody> reading =
        QtConcurrent::run(&reader_, [body = request.body, before = std::move(before), hook = whileReading] {
            if (hook)
                hook();
            try {
                return SnapshotReader::read(body, before);
            } catch (...) {
                SnapshotBody failed;
                failed.failed = true;
                return failed;
            }
        });
    reading.then(&context_, [this, request, later = std::move(later), installation = *installation,
                             generation = kept->generation, revision = kept->revision](SnapshotBody read) {
        if (!later.wanted())
            return;
        if (auto answer = keep(request, installation, generation, revision, read))
            later.send(*answer);
        else
            snapshot(request, later);
    });
}

std::optional<Response> PhoneContactsModule::keep(const Request& request, const QUuid& installation,
                                                  const QUuid& generation, qint64 revision, SnapshotBody& read)
{
    if (read.failed)
        return Response::error(500, QStringLiteral("The server could not save this."));
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto account = directoryOf(*user);
    const auto kept = account ? source(account->id, installation) : std::nullopt;
    if (!kept)
        return Response::error(404, QStringLiteral("No such source."));
    if (!read.whole || !read.contacts || !read.revisionNumber || !read.access)
        return Response::error(422, QStringLiteral("generation, revision, access and contacts are required."));
    // What the address book let the application read: it knows no other access.
    if (*read.access != u"full" && *read.access != u"limited")
        return Response::error(422, QStringLiteral("access must be \"full\" or \"limited\"."));
    if (parseUuid(read.generation.value_or(QString())) != kept->generation)
        return Response::error(409, QStringLiteral("The generation was replaced."));
    if (read.revision != kept->revision)
        return Response::error(409, QStringLiteral("The revision moved on."));
    if (!read.records)
        return Response::error(422, QStringLiteral("Each contact must be an address-book record."));
    // Read against the records the source held then, which the same generation at the same revision
    // holds still; a body sent for where the source has moved to since is read again.
    if (kept->generation != generation || kept->revision != revision)
        return std::nullopt;
    RecordTexts& records = read.written;
    // The source keeps its access beside its records.
    const qsizetype bytes = records.bytes + storedBytes(*read.access);
    if (auto refused = noRoom(bytes - kept->bytes))
        return *refused;
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    replaceRecords(*account, kept->order, records.bodies, records.rows, records.count);
    db.run(QStringLiteral("UPDATE phone_directory_sources SET revision = ?, access = ?, updated_at = ?, count = ?,"
                          " bytes = ? WHERE account = ? AND installation = ?"),
           {kept->revision + 1, *read.access,
            formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds), records.count,
            qint64(bytes), account->id, uuidLower(installation)});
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
    const qint64 offset = std::max<qint64>(0, request.query.queryItemValue(QStringLiteral("offset")).toLongLong());
    const StandInDatabase& db = server_->database();
    const QString needle = searchNeedle(request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded));
    qint64 count = 0;
    std::vector<QByteArray> page;
    QString updated;
    if (account) {
        const auto text = [&](qint64 body) {
            QSqlQuery q = db.run(QStringLiteral("SELECT json FROM phone_directory_bodies WHERE id = ?"), {body});
            return q.next() ? q.value(0).toByteArray() : QByteArray();
        };
        const bool all = needle.isEmpty();
        const QString filter = all ? QString() : QStringLiteral(" AND instr(search, ?) > 0");
        QVariantList values{account->id};
        if (!all)
            values << needle;
        if (all) {
            count = account->count;
        } else {
            QSqlQuery q = db.run(
                QStringLiteral("SELECT COUNT(*) FROM phone_directory_records WHERE account = ? AND shown = 1") + filter,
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
        appendJsonString(body, updated.toUtf8());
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
