#include "StandInBackend/modules/PhoneContactsModule.h"

#include "StandInBackend/AccountRoom.h"

#include "StandInBackend/StandInDatabase.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include "StandInBackend/modules/ContactSearch.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHashFunctions>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>
#include <QtConcurrent>

#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <limits>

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

// The records of a snapshot that are to be written, in the stored shape and in chunks a slice writes at
// once; and how many records the snapshot holds and what they all are counted for, those kept as they
// were among them.
struct RecordTexts {
    // What one chunk holds at most beside its count of records.
    static constexpr qsizetype maxChunkBytes = 1024 * 1024;
    // Records written together: their texts, and their rows' values (place, identifier, search text,
    // digest, bytes), each as one JSON array; and the first and last place among them.
    struct Chunk {
        QByteArray bodies = "[";
        QByteArray rows = "[";
        qint64 first = 0;
        qint64 last = 0;
        int records = 0;
        bool open = true;
        void close()
        {
            if (!std::exchange(open, false))
                return;
            bodies += ']';
            rows += ']';
        }
    };
    std::vector<Chunk> chunks;
    int perChunk = 128;
    qint64 count = 0;
    qsizetype bytes = 0;

    void add(qint64 position, const RecordText& record, qint64 digest)
    {
        if (chunks.empty() || chunks.back().records >= perChunk || chunks.back().bodies.size() >= maxChunkBytes) {
            close();
            chunks.emplace_back();
            chunks.back().first = position;
        }
        Chunk& chunk = chunks.back();
        if (chunk.records > 0) {
            chunk.bodies += ',';
            chunk.rows += ',';
        }
        chunk.bodies += record.json;
        chunk.rows += '[' + QByteArray::number(position) + ',';
        chunk.rows.append(record.identifier);
        chunk.rows += ',';
        appendJsonString(chunk.rows, record.search);
        chunk.rows += ',' + QByteArray::number(digest) + ',' + QByteArray::number(record.bytes) + ']';
        chunk.last = position;
        ++chunk.records;
        bytes += record.bytes;
    }
    void close()
    {
        if (!chunks.empty())
            chunks.back().close();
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

// What a source keeps of a snapshot: its records and, beside them, its access.
qsizetype keptBytes(const SnapshotBody& read)
{
    return read.written.bytes + (read.access ? storedBytes(*read.access) : 0);
}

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

    static SnapshotBody read(QByteArrayView text, const KeptRecords& kept, int perChunk)
    {
        // Decoded in place, in a copy: the texts as written are kept from the body itself.
        QByteArray decoded(text.data(), text.size());
        InPlace stream(decoded.data());
        SnapshotReader reader(text, stream, kept);
        reader.perChunk_ = perChunk;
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
            out_.written.perChunk = perChunk_;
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
    int perChunk_ = 128;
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

// The version no account reaches: where a row's life, or its showing, has no end, and where a row that is
// not shown would start showing.
constexpr qint64 never = std::numeric_limits<qint64>::max();

// A statement's text with NEVER written as that version.
QString sql(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1String("NEVER"), QString::number(never));
}

// The first of an identifier's rows, in installation order, then upload order, among those whose life
// ends as `live` says, as a statement that takes the account. While a change is written the rows it
// replaces end at the account's next version, and those live there, only they, have no end; the index
// leads to the first of each kind at once.
QString firstRow(const QString& columns, const QString& identifier, const QString& live)
{
    return sql("SELECT %1 FROM phone_directory_records INDEXED BY phone_directory_records_by_identifier"
               " WHERE account = ? AND identifier = %2 AND live_until %3 ORDER BY source_order, position LIMIT 1")
        .arg(columns, identifier, live);
}

const char* const createRecords =
    "CREATE TABLE IF NOT EXISTS phone_directory_records ("
    " account INTEGER NOT NULL, source_order BLOB NOT NULL, position INTEGER NOT NULL,"
    " live_from INTEGER NOT NULL, live_until INTEGER NOT NULL, shown_from INTEGER NOT NULL,"
    " shown_until INTEGER NOT NULL, identifier TEXT NOT NULL, search TEXT NOT NULL, digest INTEGER NOT NULL,"
    " bytes INTEGER NOT NULL, body INTEGER NOT NULL,"
    " PRIMARY KEY (account, source_order, position, live_from))"
    " WITHOUT ROWID";

// A new account's number: past every number a row still carries, so that rows an account left behind
// while they are deleted never become another's.
const char* const newAccount = "INSERT INTO phone_directory_accounts (id, user_id, count, version) VALUES"
                               " (1 + max(COALESCE((SELECT MAX(id) FROM phone_directory_accounts), 0),"
                               " COALESCE((SELECT MAX(account) FROM phone_directory_records), 0)), ?, 0, 0)";

} // namespace

// A snapshot's records, or a withdraw, written under the account's next version: the rows it brings and
// the rows it replaces marked as gone there, then which row shows each identifier those touch, then the
// account moved to that version. Until then every read goes on at the version the account is at.
struct PhoneContactsModule::Staging {
    Request request;
    Later later;
    std::function<void()> done;
    QUuid user;
    Directory account; // as it stood when the change began
    Kept source; // the same
    std::shared_ptr<SnapshotBody> body; // none for a withdraw
    bool cleanFirst = false; // what an earlier change did not land is taken back first
    bool wrote = false; // a slice of it has landed
    bool abandoned = false;
    bool answered = false;
    size_t written = 0; // chunks of the body
    qint64 retired = 0; // the next place past the snapshot's end whose record goes
    QSet<QString> touched;
    std::vector<QByteArray> identifiers; // the touched ones, as JSON arrays without their brackets
    int listed = 0; // in the last array
    size_t marked = 0; // arrays whose rows are marked
    qint64 shownChange = 0; // how many more identifiers the directory shows with it
    std::optional<RowKey> cleaned; // how far taking back has come

    qint64 version() const { return account.version + 1; }
    Step step() const
    {
        if (abandoned || cleanFirst)
            return Step::cleaning;
        if ((body && written < body->written.chunks.size()) || retired < source.count)
            return Step::records;
        if (marked < identifiers.size())
            return Step::shown;
        return Step::landing;
    }
};

void PhoneContactsModule::install(StandInServer& server)
{
    server_ = &server;
    // One snapshot is read at a time: each holds a copy of its body while it is.
    reader_.setMaxThreadCount(1);
    // A moment between slices: what came in meanwhile, which takes the event loop a few turns to answer,
    // is answered before the next one.
    slicer_.setSingleShot(true);
    slicer_.setTimerType(Qt::PreciseTimer);
    slicer_.setInterval(2);
    QObject::connect(&slicer_, &QTimer::timeout, &context_, [this] { nextSlice(); });
    StandInDatabase& db = server.database();
    // An account's row says it is connected. A record's row keeps its search text beside its place in
    // the directory, and its text apart, so that walking the directory reads no texts it does not send.
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS phone_directory_accounts ("
                          " id INTEGER PRIMARY KEY, user_id TEXT NOT NULL UNIQUE, count INTEGER NOT NULL,"
                          " version INTEGER NOT NULL DEFAULT 0)"));
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS phone_directory_sources ("
                          " account INTEGER NOT NULL, installation TEXT NOT NULL, source_order BLOB NOT NULL,"
                          " generation TEXT NOT NULL, revision INTEGER NOT NULL, access TEXT NOT NULL,"
                          " updated_at TEXT NOT NULL, count INTEGER NOT NULL, bytes INTEGER NOT NULL,"
                          " PRIMARY KEY (account, installation))"));
    moveLayout();
    // A record's row is live, and shown, in the versions of its account from one to another.
    db.run(QString::fromLatin1(createRecords));
    // The lookups by identifier name this index: without statistics the planner takes the account's
    // whole directory for a few rows.
    db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS phone_directory_records_by_identifier"
                          " ON phone_directory_records(account, identifier, live_until, source_order, position)"));
    db.run(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS phone_directory_bodies (id INTEGER PRIMARY KEY, json BLOB NOT NULL)"));
    migrate();
    settle();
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
    held.routeLater(server, "POST", QStringLiteral("/api/v1/contacts/connect"), [this](const Request& r, Later later) {
        inTurn(r, std::move(later), [this](const Request& r) { return connect(r); });
    });
    held.routeLater(server, "POST", QStringLiteral("/api/v1/contacts/sources/{installation}/snapshot"),
                    [this](const Request& r, Later later) { snapshot(r, std::move(later)); });
    held.routeLater(server, "DELETE", QStringLiteral("/api/v1/contacts/sources/{installation}/{generation}"),
                    [this](const Request& r, Later later) { withdraw(r, std::move(later)); });
    held.routeLater(server, "DELETE", QStringLiteral("/api/v1/contacts"), [this](const Request& r, Later later) {
        inTurn(r, std::move(later), [this](const Request& r) { return disconnect(r); });
    });
    held.route(server, "GET", QStringLiteral("/api/v1/contacts/directory"),
               [this](const Request& r) { return directory(r); });
    held.route(server, "GET", QStringLiteral("/api/v1/contacts/directory/{id}"),
               [this](const Request& r) { return contact(r); });
}

void PhoneContactsModule::moveLayout()
{
    const StandInDatabase& db = server_->database();
    const auto has = [&](const char* table, const char* column) {
        return db
            .run(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                 {QString::fromLatin1(table), QString::fromLatin1(column)})
            .next();
    };
    if (!has("phone_directory_accounts", "version")) {
        if (const auto failure = db.write(
                QStringLiteral("ALTER TABLE phone_directory_accounts ADD COLUMN version INTEGER NOT NULL DEFAULT 0")))
            qWarning("[StandIn] The directory's accounts were not moved: %s", qPrintable(failure->error.text()));
    }
    // An earlier run kept one flag for what shows: the rows it kept are live, and shown, from version 0.
    if (!has("phone_directory_records", "shown"))
        return;
    StandInTransaction transaction(db);
    db.run(QStringLiteral("ALTER TABLE phone_directory_records RENAME TO phone_directory_records_shown"));
    db.run(QString::fromLatin1(createRecords));
    db.run(sql("INSERT INTO phone_directory_records (account, source_order, position, live_from, live_until,"
               " shown_from, shown_until, identifier, search, digest, bytes, body)"
               " SELECT account, source_order, position, 0, NEVER, CASE shown WHEN 1 THEN 0 ELSE NEVER END, NEVER,"
               " identifier, search, digest, bytes, body FROM phone_directory_records_shown"));
    db.run(QStringLiteral("DROP TABLE phone_directory_records_shown"));
    if (const auto failure = transaction.commit())
        qWarning("[StandIn] The directory of an earlier run was not moved: %s", qPrintable(failure->error.text()));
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
        const QSqlQuery made = db.run(QString::fromLatin1(newAccount), {users.value(0)});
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
        const RecordTexts records = SnapshotReader::read(text, {}, recordsPerChunk).written;
        for (const RecordTexts::Chunk& chunk : records.chunks)
            insertRows(account->second, order, chunk.bodies, chunk.rows, 0);
        db.run(QStringLiteral("INSERT INTO phone_directory_sources (account, installation, source_order, generation,"
                              " revision, access, updated_at, count, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {account->second, old.value(0), order, old.value(1), old.value(2), old.value(3), old.value(4),
                old.value(5), qint64(records.bytes)});
    }
    // Each identifier shows its first record.
    for (const auto& [user, account] : accounts) {
        int shown = 0;
        (void)db.write(sql("UPDATE phone_directory_records SET shown_from = 0, shown_until = NEVER WHERE account = ?"
                           " AND NOT EXISTS (SELECT 1 FROM phone_directory_records e WHERE e.account = ?"
                           " AND e.identifier = phone_directory_records.identifier AND (e.source_order, e.position)"
                           " < (phone_directory_records.source_order, phone_directory_records.position))"),
                       {account, account}, &shown);
        db.run(QStringLiteral("UPDATE phone_directory_accounts SET count = ? WHERE id = ?"), {shown, account});
    }
    db.run(QStringLiteral("DROP TABLE phone_contact_sources"));
    db.run(QStringLiteral("DROP TABLE phone_contact_accounts"));
    if (const auto failure = transaction.commit())
        qWarning("[StandIn] The directory of an earlier run was not moved: %s", qPrintable(failure->error.text()));
}

void PhoneContactsModule::settle()
{
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    // A row not live at its account's version goes: one a change replaced, one a change that did not land
    // wrote, one of an account that is gone.
    const QString live = QStringLiteral(
        "EXISTS (SELECT 1 FROM phone_directory_accounts a WHERE a.id = phone_directory_records.account"
        " AND phone_directory_records.live_from <= a.version AND a.version < phone_directory_records.live_until)");
    db.run(QStringLiteral("DELETE FROM phone_directory_bodies WHERE id IN"
                          " (SELECT body FROM phone_directory_records WHERE NOT ")
           + live + u')');
    db.run(QStringLiteral("DELETE FROM phone_directory_records WHERE NOT ") + live);
    // What such a change marked on the rows that stay is taken back: each is live on.
    db.run(sql("UPDATE phone_directory_records SET live_until = NEVER WHERE live_until < NEVER"));
    for (const char* column : {"shown_from", "shown_until"})
        db.run(sql("UPDATE phone_directory_records SET %1 = NEVER WHERE %1 < NEVER AND %1 >"
                   " (SELECT version FROM phone_directory_accounts a WHERE a.id = phone_directory_records.account)")
                   .arg(QLatin1String(column)));
    if (const auto failure = transaction.commit()) {
        qWarning("[StandIn] The directory was not settled: %s", qPrintable(failure->error.text()));
        QSqlQuery all = db.run(QStringLiteral("SELECT id FROM phone_directory_accounts"));
        while (all.next())
            residue_.insert(all.value(0).toLongLong());
    }
}

std::optional<PhoneContactsModule::Directory> PhoneContactsModule::directoryOf(const QUuid& user) const
{
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT id, count, version FROM phone_directory_accounts WHERE user_id = ?"), {uuidLower(user)});
    if (!q.next())
        return std::nullopt;
    return Directory{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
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
                           " WHERE r.account = ? AND r.source_order = ? AND r.live_from <= ? AND ? < r.live_until"
                           " ORDER BY r.position"),
            {directory->id, kept.order, directory->version, directory->version});
        while (q.next())
            contacts.append(QJsonDocument::fromJson(q.value(0).toByteArray()).object());
        account.sources[kept.installation] =
            Source{kept.generation, kept.revision, kept.access, contacts, kept.updatedAt};
    }
    read_ = std::move(account);
    return &*read_;
}

void PhoneContactsModule::insertRows(qint64 account, const QByteArray& order, const QByteArray& bodies,
                                     const QByteArray& rows, qint64 version)
{
    const StandInDatabase& db = server_->database();
    // The bare MAX() is read from the end of the table, not by walking it.
    QSqlQuery last = db.run(QStringLiteral("SELECT MAX(id) FROM phone_directory_bodies"));
    const qint64 first = (last.next() ? last.value(0).toLongLong() : 0) + 1;
    last.finish();
    db.run(QStringLiteral("INSERT INTO phone_directory_bodies (id, json)"
                          " SELECT ? + key, CAST(value AS BLOB) FROM json_each(CAST(? AS TEXT))"),
           {first, bodies});
    // The rows go in as one list that SQLite reads itself: a statement a record would spend more on binding
    // than on writing.
    db.run(sql("INSERT INTO phone_directory_records (account, source_order, position, live_from, live_until,"
               " shown_from, shown_until, identifier, search, digest, bytes, body)"
               " SELECT ?, ?, json_extract(value, '$[0]'), ?, NEVER, NEVER, NEVER, json_extract(value, '$[1]'),"
               " json_extract(value, '$[2]'), json_extract(value, '$[3]'), json_extract(value, '$[4]'), ? + key"
               " FROM json_each(CAST(? AS TEXT))"),
           {account, order, version, first, rows});
}

std::pair<QString, QVariantList> PhoneContactsModule::rowsOf(qint64 account, const std::optional<QByteArray>& order,
                                                             const std::optional<RowKey>& after,
                                                             const std::optional<RowKey>& upTo)
{
    QString where = QStringLiteral("account = ?");
    QVariantList values{account};
    // Within one source the key that follows is the place and version alone: compared with the source
    // too, the planner would sort the source's rows to walk them.
    const QString key =
        order ? QStringLiteral("(position, live_from)") : QStringLiteral("(source_order, position, live_from)");
    const auto bound = [&](const RowKey& row) {
        if (!order)
            values << row.order;
        values << row.position << row.from;
        return order ? QStringLiteral("(?, ?)") : QStringLiteral("(?, ?, ?)");
    };
    if (order) {
        where += QStringLiteral(" AND source_order = ?");
        values << *order;
    }
    if (after)
        where += QStringLiteral(" AND ") + key + QStringLiteral(" > ") + bound(*after);
    if (upTo)
        where += QStringLiteral(" AND ") + key + QStringLiteral(" <= ") + bound(*upTo);
    return {where, values};
}

std::optional<PhoneContactsModule::RowKey> PhoneContactsModule::keyAfter(qint64 account,
                                                                         const std::optional<QByteArray>& order,
                                                                         const std::optional<RowKey>& after,
                                                                         int count) const
{
    auto [where, values] = rowsOf(account, order, after, std::nullopt);
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT source_order, position, live_from FROM phone_directory_records WHERE ") + where
            + (order ? QStringLiteral(" ORDER BY position, live_from")
                     : QStringLiteral(" ORDER BY source_order, position, live_from"))
            + QStringLiteral(" LIMIT 1 OFFSET ?"),
        values << std::max(count, 1) - 1);
    if (!q.next())
        return std::nullopt;
    return RowKey{q.value(0).toByteArray(), q.value(1).toLongLong(), q.value(2).toLongLong()};
}

void PhoneContactsModule::change(const QUuid& user, Change change)
{
    std::deque<Change>& queue = changes_[user];
    queue.push_back(std::move(change));
    if (queue.size() == 1)
        nextChange(user);
}

void PhoneContactsModule::nextChange(const QUuid& user)
{
    // The change runs from here; its place stays taken until it is through.
    const Change change = std::exchange(changes_[user].front(), {});
    change([this, user, context = QPointer<QObject>(&context_)] {
        if (!context)
            return;
        const auto queue = changes_.find(user);
        queue->second.pop_front();
        if (queue->second.empty())
            changes_.erase(queue);
        else
            QTimer::singleShot(0, &context_, [this, user] { nextChange(user); });
    });
}

void PhoneContactsModule::inTurn(const Request& request, Later later, std::function<Response(const Request&)> handler)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return later.send(Response::unauthenticated(request));
    change(*user, [request, later = std::move(later), handler = std::move(handler)](std::function<void()> done) {
        // A client gone wants nothing kept for it.
        if (later.wanted())
            later.send(handler(request));
        done();
    });
}

void PhoneContactsModule::stage(const Request& request, Later later, std::function<void()> done, const QUuid& user,
                                const Directory& account, const Kept& source, std::shared_ptr<SnapshotBody> body)
{
    auto staging = std::make_shared<Staging>();
    staging->request = request;
    staging->later = std::move(later);
    staging->done = std::move(done);
    staging->user = user;
    staging->account = account;
    staging->source = source;
    staging->retired = body ? body->written.count : 0;
    staging->body = std::move(body);
    staging->cleanFirst = residue_.count(account.id) > 0;
    schedule(staging);
}

void PhoneContactsModule::inSlice(std::function<void()> work)
{
    slices_.push_back(std::move(work));
    if (slices_.size() == 1)
        slicer_.start();
}

void PhoneContactsModule::nextSlice()
{
    // The slice keeps its place while it runs: what it queues waits for the next turn.
    const auto work = std::exchange(slices_.front(), {});
    work();
    slices_.pop_front();
    if (!slices_.empty())
        slicer_.start();
}

void PhoneContactsModule::schedule(const std::shared_ptr<Staging>& staging)
{
    auto next = [this, staging, context = QPointer<QObject>(&context_)] {
        if (context)
            inSlice([this, staging] { slice(staging); });
    };
    if (betweenSlices)
        betweenSlices(staging->step(), std::move(next));
    else
        next();
}

void PhoneContactsModule::slice(const std::shared_ptr<Staging>& staging)
{
    Staging& s = *staging;
    const Step step = s.step();
    if (step == Step::cleaning)
        return clean(staging);
    // Nothing of it lands for a client gone, or signed out.
    if (!s.later.wanted())
        return abandon(staging, std::nullopt);
    if (!server_->authenticate(s.request))
        return abandon(staging, Response::unauthenticated(s.request));
    if (step == Step::landing)
        return land(staging);
    QElapsedTimer clock;
    clock.start();
    StandInTransaction transaction(server_->database());
    do {
        if (step == Step::shown)
            markShown(s);
        else if (s.body && s.written < s.body->written.chunks.size())
            writeChunk(s, qsizetype(s.written++));
        else
            retire(s);
    } while (s.step() == step && clock.elapsed() < sliceMs && !transaction.failure());
    if (const auto failure = transaction.commit())
        return abandon(staging, writeFailed(*failure));
    s.wrote = true;
    schedule(staging);
}

void PhoneContactsModule::writeChunk(Staging& s, qsizetype at)
{
    const RecordTexts::Chunk& chunk = s.body->written.chunks[size_t(at)];
    // What the chunk's places hold now is gone in the next version.
    server_->database().run(
        sql("UPDATE phone_directory_records SET live_until = ? WHERE account = ? AND source_order = ?"
            " AND live_from <= ? AND live_until = NEVER"
            " AND position IN (SELECT json_extract(value, '$[0]') FROM json_each(CAST(? AS TEXT)))"),
        {s.version(), s.account.id, s.source.order, s.account.version, chunk.rows});
    insertRows(s.account.id, s.source.order, chunk.bodies, chunk.rows, s.version());
    touch(s, chunk.first, chunk.last);
}

void PhoneContactsModule::retire(Staging& s)
{
    const qint64 from = s.retired;
    const qint64 to = std::min(s.source.count, from + recordsPerChunk);
    server_->database().run(sql("UPDATE phone_directory_records SET live_until = ? WHERE account = ?"
                                " AND source_order = ? AND position >= ? AND position < ? AND live_from <= ?"
                                " AND live_until = NEVER"),
                            {s.version(), s.account.id, s.source.order, from, to, s.account.version});
    touch(s, from, to - 1);
    s.retired = to;
}

void PhoneContactsModule::touch(Staging& s, qint64 from, qint64 to)
{
    QSqlQuery q = server_->database().run(
        // Not DISTINCT: the planner would walk the account's whole index by identifier for it.
        QStringLiteral("SELECT identifier FROM phone_directory_records WHERE account = ? AND source_order = ?"
                       " AND position >= ? AND position <= ? AND (live_from = ? OR live_until = ?)"),
        {s.account.id, s.source.order, from, to, s.version(), s.version()});
    while (q.next()) {
        const QString identifier = q.value(0).toString();
        if (s.touched.contains(identifier))
            continue;
        s.touched.insert(identifier);
        if (s.identifiers.empty() || s.listed >= recordsPerChunk
            || s.identifiers.back().size() >= RecordTexts::maxChunkBytes) {
            s.identifiers.emplace_back();
            s.listed = 0;
        } else {
            s.identifiers.back() += ',';
        }
        appendJsonString(s.identifiers.back(), identifier.toUtf8());
        ++s.listed;
    }
}

void PhoneContactsModule::markShown(Staging& s)
{
    const StandInDatabase& db = server_->database();
    const qint64 account = s.account.id;
    const qint64 next = s.version();
    // Of each identifier the places of three rows: the first the change replaces and the first it keeps,
    // live now both, and the first live in the next version.
    QString firsts = QStringLiteral("SELECT ");
    QVariantList values;
    const std::pair<const char*, QVariantList> kinds[] = {
        {"= ?", {account, next}}, {"= NEVER AND live_from <= ?", {account, s.account.version}}, {"= NEVER", {account}}};
    for (const auto& [live, bound] : kinds) {
        for (const char* column : {"source_order", "position", "live_from"}) {
            if (!values.isEmpty())
                firsts += u',';
            firsts += u'(' + firstRow(QLatin1String(column), QStringLiteral("j.value"), sql(live)) + u')';
            values += bound;
        }
    }
    QSqlQuery found = db.run(firsts + QStringLiteral(" FROM json_each(CAST(? AS TEXT)) j"),
                             values << '[' + s.identifiers[s.marked++] + ']');
    // The identifier's row shown now is its first live now; the first live in the next version shows there.
    struct Place {
        QByteArray order;
        qint64 position = 0;
        qint64 from = 0;
    };
    const auto place = [&](int at) -> std::optional<Place> {
        if (found.value(at).isNull())
            return std::nullopt;
        return Place{found.value(at).toByteArray(), found.value(at + 1).toLongLong(), found.value(at + 2).toLongLong()};
    };
    const auto before = [](const Place& a, const Place& b) {
        return std::tie(a.order, a.position) < std::tie(b.order, b.position);
    };
    // The places whose rows stop and start showing, by their source and version, as lists of positions.
    std::map<std::pair<QByteArray, qint64>, QByteArray> stop;
    std::map<std::pair<QByteArray, qint64>, QByteArray> start;
    const auto add = [](auto& into, const Place& place) {
        QByteArray& list = into[{place.order, place.from}];
        list += (list.isEmpty() ? '[' : ',') + QByteArray::number(place.position);
    };
    while (found.next()) {
        const auto replaced = place(0);
        const auto kept = place(3);
        const auto shown = replaced && (!kept || before(*replaced, *kept)) ? replaced : kept;
        const auto first = place(6);
        s.shownChange += int(first.has_value()) - int(shown.has_value());
        if (shown && first && shown->order == first->order && shown->position == first->position
            && shown->from == first->from)
            continue;
        if (shown)
            add(stop, *shown);
        if (first)
            add(start, *first);
    }
    found.finish();
    const QString rows = QStringLiteral(" WHERE account = ? AND source_order = ? AND live_from = ?"
                                        " AND position IN (SELECT value FROM json_each(CAST(? AS TEXT)))");
    for (const auto& [where, positions] : stop)
        db.run(QStringLiteral("UPDATE phone_directory_records SET shown_until = ?") + rows,
               {next, account, where.first, where.second, positions + ']'});
    for (const auto& [where, positions] : start)
        db.run(sql("UPDATE phone_directory_records SET shown_from = ?, shown_until = NEVER") + rows,
               {next, account, where.first, where.second, positions + ']'});
}

void PhoneContactsModule::land(const std::shared_ptr<Staging>& staging)
{
    Staging& s = *staging;
    const auto account = directoryOf(s.user);
    const bool same = account && account->id == s.account.id && account->version == s.account.version;
    const auto kept = same ? source(account->id, s.source.installation) : std::nullopt;
    if (!kept || kept->generation != s.source.generation)
        return abandon(staging, Response::error(404, QStringLiteral("No such source.")));
    if (kept->revision != s.source.revision)
        return abandon(staging, Response::error(409, QStringLiteral("The revision moved on.")));
    // Counted against the directory as it stands now.
    const qsizetype growth = s.body ? keptBytes(*s.body) - kept->bytes : -(rowBytes + kept->bytes);
    if (s.body) {
        if (auto refused = noRoom(growth))
            return abandon(staging, *refused);
    }
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    if (s.body) {
        db.run(QStringLiteral("UPDATE phone_directory_sources SET revision = ?, access = ?, updated_at = ?, count = ?,"
                              " bytes = ? WHERE account = ? AND installation = ?"),
               {kept->revision + 1, *s.body->access,
                formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds),
                s.body->written.count, qint64(keptBytes(*s.body)), account->id, uuidLower(kept->installation)});
    } else {
        db.run(QStringLiteral("DELETE FROM phone_directory_sources WHERE account = ? AND installation = ?"),
               {account->id, uuidLower(kept->installation)});
    }
    db.run(QStringLiteral("UPDATE phone_directory_accounts SET version = ?, count = count + ? WHERE id = ?"),
           {s.version(), s.shownChange, account->id});
    if (const auto failure = transaction.commit())
        return abandon(staging, writeFailed(*failure));
    totalBytes_ += growth;
    if (s.body)
        ++snapshotsAccepted;
    if (s.wrote)
        purge(account->id, kept->order);
    s.answered = true;
    s.later.send(status(s.user));
    finish(staging);
}

void PhoneContactsModule::abandon(const std::shared_ptr<Staging>& staging, std::optional<Response> answer)
{
    Staging& s = *staging;
    if (answer && !std::exchange(s.answered, true) && s.later.wanted())
        s.later.send(*answer);
    if (!s.wrote)
        return finish(staging);
    s.abandoned = true;
    residue_.insert(s.account.id);
    schedule(staging);
}

void PhoneContactsModule::clean(const std::shared_ptr<Staging>& staging)
{
    Staging& s = *staging;
    const StandInDatabase& db = server_->database();
    const qint64 account = s.account.id;
    QElapsedTimer clock;
    clock.start();
    // What is read here belongs to the transaction too: a read that fails deletes nothing.
    StandInTransaction transaction(db);
    QSqlQuery at = db.run(QStringLiteral("SELECT version FROM phone_directory_accounts WHERE id = ?"), {account});
    const std::optional<qint64> version = at.next() ? std::optional(at.value(0).toLongLong()) : std::nullopt;
    at.finish();
    // Of an account that is gone every row goes anyway.
    bool through = !version;
    while (!through) {
        const auto upTo = keyAfter(account, std::nullopt, s.cleaned, recordsPerChunk);
        const auto [where, values] = rowsOf(account, std::nullopt, s.cleaned, upTo);
        const QVariantList bound = values + QVariantList{*version};
        db.run(QStringLiteral("DELETE FROM phone_directory_bodies WHERE id IN (SELECT body FROM"
                              " phone_directory_records WHERE ")
                   + where + QStringLiteral(" AND live_from > ?)"),
               bound);
        db.run(QStringLiteral("DELETE FROM phone_directory_records WHERE ") + where
                   + QStringLiteral(" AND live_from > ?"),
               bound);
        for (const char* column : {"live_until", "shown_until", "shown_from"})
            db.run(sql("UPDATE phone_directory_records SET %1 = NEVER WHERE ").arg(QLatin1String(column)) + where
                       + sql(" AND %1 > ? AND %1 < NEVER").arg(QLatin1String(column)),
                   bound);
        s.cleaned = upTo;
        through = !upTo;
        if (clock.elapsed() >= sliceMs || transaction.failure())
            break;
    }
    if (const auto failure = transaction.commit()) {
        // It stays for the account's next change, or the next open, to take back.
        qWarning("[StandIn] What a change to the directory wrote was not taken back: %s",
                 qPrintable(failure->error.text()));
        if (s.cleanFirst && !std::exchange(s.answered, true) && s.later.wanted())
            s.later.send(writeFailed(*failure));
        return finish(staging);
    }
    if (!through)
        return schedule(staging);
    residue_.erase(account);
    s.cleaned.reset();
    if (std::exchange(s.cleanFirst, false) && !s.abandoned)
        return schedule(staging);
    finish(staging);
}

void PhoneContactsModule::finish(const std::shared_ptr<Staging>& staging)
{
    if (const auto done = std::exchange(staging->done, {}))
        done();
}

void PhoneContactsModule::purge(qint64 account, std::optional<QByteArray> order)
{
    purges_.push_back(Purge{account, std::move(order), std::nullopt});
    if (purges_.size() == 1)
        inSlice([this] { purgeSlice(); });
}

void PhoneContactsModule::purgeSlice()
{
    Purge& purge = purges_.front();
    const StandInDatabase& db = server_->database();
    QElapsedTimer clock;
    clock.start();
    // What is read here belongs to the transaction too: a read that fails deletes nothing.
    StandInTransaction transaction(db);
    QSqlQuery at = db.run(QStringLiteral("SELECT version FROM phone_directory_accounts WHERE id = ?"), {purge.account});
    // Of an account that is gone every row is dead; of one that stays, those no longer live at its version.
    const QString dead = at.next() ? QStringLiteral(" AND live_until <= %1").arg(at.value(0).toLongLong()) : QString();
    at.finish();
    bool through = false;
    while (!through) {
        const auto upTo = keyAfter(purge.account, purge.order, purge.done, recordsPerChunk);
        const auto [where, values] = rowsOf(purge.account, purge.order, purge.done, upTo);
        db.run(QStringLiteral("DELETE FROM phone_directory_bodies WHERE id IN (SELECT body FROM"
                              " phone_directory_records WHERE ")
                   + where + dead + u')',
               values);
        db.run(QStringLiteral("DELETE FROM phone_directory_records WHERE ") + where + dead, values);
        purge.done = upTo;
        through = !upTo;
        if (clock.elapsed() >= sliceMs || transaction.failure())
            break;
    }
    const auto failure = transaction.commit();
    if (failure)
        qWarning("[StandIn] Rows the directory no longer reads were not deleted, until the next open: %s",
                 qPrintable(failure->error.text()));
    if (failure || through)
        purges_.pop_front();
    if (!purges_.empty())
        inSlice([this] { purgeSlice(); });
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
        const QSqlQuery made = db.run(QString::fromLatin1(newAccount), {uuidLower(*user)});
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
                                               " WHERE account = ? AND source_order = ? AND live_from <= ?"
                                               " AND ? < live_until"),
                                {account->id, kept->order, account->version, account->version});
    while (stored.next()) {
        const auto position = size_t(stored.value(0).toLongLong());
        if (position >= before.size())
            before.resize(position + 1);
        before[position] = std::pair(stored.value(1).toLongLong(), qsizetype(stored.value(2).toLongLong()));
    }
    stored.finish();
    // The body is read off this thread; what comes back is written in its turn among the account's
    // changes, against the source as it is then, and only while its client still waits.
    QFuture<SnapshotBody> reading = QtConcurrent::run(
        &reader_, [body = request.body, before = std::move(before), hook = whileReading, perChunk = recordsPerChunk] {
            if (hook)
                hook();
            try {
                return SnapshotReader::read(body, before, perChunk);
            } catch (...) {
                SnapshotBody failed;
                failed.failed = true;
                return failed;
            }
        });
    reading.then(&context_, [this, request, later = std::move(later), user = *user, installation = *installation,
                             generation = kept->generation, revision = kept->revision](SnapshotBody read) {
        if (!later.wanted())
            return;
        change(user, [this, request, later, installation, generation, revision,
                      body = std::make_shared<SnapshotBody>(std::move(read))](std::function<void()> done) {
            keep(request, later, installation, generation, revision, body, std::move(done));
        });
    });
}

void PhoneContactsModule::keep(const Request& request, Later later, const QUuid& installation, const QUuid& generation,
                               qint64 revision, std::shared_ptr<SnapshotBody> read, std::function<void()> done)
{
    const auto answer = [&](const Response& response) {
        later.send(response);
        done();
    };
    if (!later.wanted())
        return done();
    if (read->failed)
        return answer(Response::error(500, QStringLiteral("The server could not save this.")));
    const auto user = server_->authenticate(request);
    if (!user)
        return answer(Response::unauthenticated(request));
    const auto account = directoryOf(*user);
    const auto kept = account ? source(account->id, installation) : std::nullopt;
    if (!kept)
        return answer(Response::error(404, QStringLiteral("No such source.")));
    if (!read->whole || !read->contacts || !read->revisionNumber || !read->access)
        return answer(Response::error(422, QStringLiteral("generation, revision, access and contacts are required.")));
    // What the address book let the application read: it knows no other access.
    if (*read->access != u"full" && *read->access != u"limited")
        return answer(Response::error(422, QStringLiteral("access must be \"full\" or \"limited\".")));
    if (parseUuid(read->generation.value_or(QString())) != kept->generation)
        return answer(Response::error(409, QStringLiteral("The generation was replaced.")));
    if (read->revision != kept->revision)
        return answer(Response::error(409, QStringLiteral("The revision moved on.")));
    if (!read->records)
        return answer(Response::error(422, QStringLiteral("Each contact must be an address-book record.")));
    // Read against the records the source held then, which the same generation at the same revision
    // holds still; a body sent for where the source has moved to since is read again.
    if (kept->generation != generation || kept->revision != revision) {
        snapshot(request, std::move(later));
        return done();
    }
    if (auto refused = noRoom(keptBytes(*read) - kept->bytes))
        return answer(*refused);
    stage(request, std::move(later), std::move(done), *user, *account, *kept, std::move(read));
}

void PhoneContactsModule::withdraw(const Request& request, Later later)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return later.send(Response::unauthenticated(request));
    change(*user, [this, request, later = std::move(later), user = *user](std::function<void()> done) {
        const auto answer = [&](const Response& response) {
            later.send(response);
            done();
        };
        if (!later.wanted())
            return done();
        if (!server_->authenticate(request))
            return answer(Response::unauthenticated(request));
        const auto installation = parseUuid(request.params.value(QStringLiteral("installation")));
        const auto generation = parseUuid(request.params.value(QStringLiteral("generation")));
        const auto account = installation ? directoryOf(user) : std::nullopt;
        const auto kept = account ? source(account->id, *installation) : std::nullopt;
        if (!kept || kept->generation != generation)
            return answer(Response::error(404, QStringLiteral("No such source.")));
        stage(request, later, std::move(done), user, *account, *kept, nullptr);
    });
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
    // The account's records go with it at once for every read; their rows are deleted after.
    const StandInDatabase& db = server_->database();
    StandInTransaction transaction(db);
    db.run(QStringLiteral("DELETE FROM phone_directory_sources WHERE account = ?"), {account->id});
    db.run(QStringLiteral("DELETE FROM phone_directory_accounts WHERE id = ?"), {account->id});
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    totalBytes_ -= freed;
    residue_.erase(account->id);
    purge(account->id, std::nullopt);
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
        const QString shown = QStringLiteral(" WHERE account = ? AND shown_from <= ? AND ? < shown_until")
                              + (all ? QString() : QStringLiteral(" AND instr(search, ?) > 0"));
        QVariantList values{account->id, account->version, account->version};
        if (!all)
            values << needle;
        if (all) {
            count = account->count;
        } else {
            QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*) FROM phone_directory_records") + shown, values);
            count = q.next() ? q.value(0).toLongLong() : 0;
        }
        QSqlQuery q = db.run(QStringLiteral("SELECT body FROM phone_directory_records") + shown
                                 + QStringLiteral(" ORDER BY source_order, position LIMIT ? OFFSET ?"),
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
        // An identifier's first record live now is the one the directory shows: the first of those a change
        // being written replaces, or of the others.
        const QString columns = QStringLiteral("source_order, position, body");
        const QString identifier = QStringLiteral("?");
        QSqlQuery q = server_->database().run(
            QStringLiteral("SELECT b.json FROM (SELECT * FROM (") + firstRow(columns, identifier, QStringLiteral("= ?"))
                + QStringLiteral(") UNION ALL SELECT * FROM (")
                + firstRow(columns, identifier, sql("= NEVER AND live_from <= ?"))
                + QStringLiteral(") ORDER BY 1, 2 LIMIT 1) f JOIN phone_directory_bodies b ON b.id = f.body"),
            {account->id, id, account->version + 1, account->id, id, account->version});
        if (q.next())
            return jsonText(q.value(0).toByteArray());
    }
    return Response::error(404, QStringLiteral("No such contact."));
}

} // namespace tessary::standin
