/*
 * Decodes and encodes the basic value types, and finds the bounds of members and elements in raw
 * JSON text so that lists can be parsed piece by piece. The decoders check the JSON type first and
 * report trouble through failType() and fail(), which throw a DecodeError. The scanners signal
 * refusal by their return value instead, and decodeStreamed() then gives up so that decode()
 * parses the whole text. They measure bounds only, so text they accept can still be malformed.
 */
#include "TessaryCore/json/JsonCodec.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstring>
#include <limits>

namespace tessary::json {

// Nodes link from leaf to parent, so they are collected first and written from the root down. The
// root has an empty key and index -1 and adds nothing; below it, "messages", 3 and "user_id" give
// "messages[3].user_id". Parents are raw pointers, so each enclosing Path must still exist.
QString Path::toString() const
{
    std::vector<const Path*> chain;
    for (const Path* p = this; p; p = p->parent)
        chain.push_back(p);
    QString out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Path* p = *it;
        if (p->index >= 0) {
            out += u'[' + QString::number(p->index) + u']';
        } else if (!p->key.isEmpty()) {
            if (!out.isEmpty())
                out += u'.';
            out += p->key;
        }
    }
    return out;
}

// The base class is initialised first, so its message is built before the members move path and
// reason away.
DecodeError::DecodeError(QString path, QString reason)
    : std::runtime_error((path.isEmpty() ? reason : path + QStringLiteral(": ") + reason).toStdString()),
      path_(std::move(path)), reason_(std::move(reason))
{
}

QString DecodeError::describe() const
{
    return path_.isEmpty() ? reason_ : path_ + QStringLiteral(": ") + reason_;
}

// The path becomes text here, before unwinding destroys the stack nodes it links. As this never
// returns, decoders can dereference their optional right after the check.
void fail(const Path& path, const QString& reason)
{
    throw DecodeError(path.toString(), reason);
}

const char* typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "boolean";
    case QJsonValue::Double: return "number";
    case QJsonValue::String: return "string";
    case QJsonValue::Array: return "array";
    case QJsonValue::Object: return "object";
    case QJsonValue::Undefined: return "nothing";
    }
    return "nothing";
}

void failType(const Path& path, const char* expected, const QJsonValue& got)
{
    fail(path,
         QStringLiteral("expected %1, got %2").arg(QLatin1StringView(expected), QLatin1StringView(typeName(got))));
}

bool Codec<bool>::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isBool())
        failType(p, "boolean", v);
    return v.toBool();
}

qint64 Codec<qint64>::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isDouble())
        failType(p, "integer", v);
    // toInteger() answers its default when the number is not a whole value in
    // range, so two different defaults tell a real value from a refusal.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    // For 1.5 the two calls answer 0 and 1, so it is refused; for 7 both answer 7.
    if (a != b)
        fail(p, QStringLiteral("not a whole number within 64 bits"));
    return a;
}

int Codec<int>::decode(const QJsonValue& v, const Path& p)
{
    const qint64 wide = Codec<qint64>::decode(v, p);
    // The range is checked before the cast, so 2147483648 fails instead of changing its value;
    // fractions have already failed in the 64-bit decode.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        fail(p, QStringLiteral("integer out of range"));
    return static_cast<int>(wide);
}

double Codec<double>::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isDouble())
        failType(p, "number", v);
    return v.toDouble();
}

QString Codec<QString>::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isString())
        failType(p, "string", v);
    return v.toString();
}

QUuid Codec<QUuid>::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isString())
        failType(p, "UUID string", v);
    const auto id = parseUuid(v.toString());
    if (!id)
        fail(p, QStringLiteral("not a UUID"));
    return *id;
}

QJsonValue Codec<QUuid>::encode(const QUuid& v)
{
    return uuidUpper(v);
}

QDateTime Codec<QDateTime>::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isString())
        failType(p, "date-time string", v);
    const auto date = parseInternetDateTime(v.toString());
    if (!date)
        fail(p, QStringLiteral("Expected an ISO-8601 date string."));
    return *date;
}

QJsonValue Codec<QDateTime>::encode(const QDateTime& v)
{
    // A time at a whole second is written without a fraction; one at 250 ms asks for milliseconds
    // so that they are not lost.
    const bool wholeSecond = v.time().msec() == 0;
    return formatInternetDateTime(v, wholeSecond ? FractionalSeconds::none : FractionalSeconds::milliseconds);
}

QJsonObject Codec<QJsonObject>::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isObject())
        failType(p, "object", v);
    return v.toObject();
}

QJsonValue parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QString(),
                          QStringLiteral("malformed JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (doc.isArray())
        return doc.array();
    // fromJson() takes only an array or an object at the top level, so a bare scalar has already
    // failed above and what remains is an object.
    return doc.object();
}

namespace detail {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(QByteArrayView text, qsizetype i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// Past the string that starts at i, or -1. A quote ends it unless an odd run of backslashes is
// before it; quotes are found with memchr, as most of a page's text lies in its strings.
qsizetype skipString(QByteArrayView text, qsizetype i)
{
    const char* const first = text.data() + i + 1;
    const char* const end = text.data() + text.size();
    for (const char* at = first; at < end;) {
        const auto* quote = static_cast<const char*>(std::memchr(at, '"', std::size_t(end - at)));
        if (!quote)
            return -1;
        // The walk back over backslashes stops at first, so it cannot leave the string. In "a\"b"
        // the inner quote follows one backslash and is passed over; the last follows none and ends
        // the string.
        const char* run = quote;
        while (run > first && run[-1] == '\\')
            --run;
        if ((quote - run) % 2 == 0)
            return quote - text.data() + 1;
        at = quote + 1;
    }
    return -1;
}

// Past the value that starts at i, or -1. Only the bounds are found here: the parser that reads
// the value checks the rest. Far below the parser's own nesting limit, so that a value nested
// deeper than that still fails the plain way.
qsizetype skipValue(QByteArrayView text, qsizetype i)
{
    if (i >= text.size())
        return -1;
    const char first = text[i];
    if (first == '"')
        return skipString(text, i);
    if (first != '{' && first != '[') {
        const qsizetype start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']')
            ++i;
        return i > start ? i : -1;
    }
    // Both kinds of bracket share one count, so [} gets bounds here and is left for the parser to
    // reject. Strings are skipped whole, as brackets inside them must not count.
    int depth = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = skipString(text, i);
            if (i < 0)
                return -1;
            // skipString() answers the index after the closing quote; stepping back lets the
            // loop's ++i land there, or a bracket right after the string would be missed.
            --i;
        } else if (c == '{' || c == '[') {
            if (++depth > 512)
                return -1;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return -1;
}

} // namespace

// The keys are views into text, so the result is usable only while those bytes stay alive and
// unchanged.
std::optional<std::vector<MemberSpan>> objectMembers(QByteArrayView text)
{
    std::vector<MemberSpan> members;
    qsizetype i = skipSpace(text, 0);
    if (i >= text.size() || text[i] != '{')
        return std::nullopt;
    i = skipSpace(text, i + 1);
    if (i < text.size() && text[i] == '}') {
        i = skipSpace(text, i + 1);
        return i == text.size() ? std::optional(members) : std::nullopt;
    }
    while (i < text.size()) {
        if (text[i] != '"')
            return std::nullopt;
        const qsizetype keyEnd = skipString(text, i);
        if (keyEnd < 0)
            return std::nullopt;
        // keyEnd lies past the closing quote, so two is taken off for the quotes: for "ab" at 0,
        // keyEnd is 4 and the key has 2 bytes.
        const QByteArrayView key = text.sliced(i + 1, keyEnd - i - 2);
        // Keys are compared as raw bytes, so an escaped spelling could hide a match or a repeat.
        if (key.contains('\\'))
            return std::nullopt;
        for (const MemberSpan& m : members)
            if (m.key == key)
                return std::nullopt;
        i = skipSpace(text, keyEnd);
        if (i >= text.size() || text[i] != ':')
            return std::nullopt;
        const qsizetype begin = skipSpace(text, i + 1);
        const qsizetype end = skipValue(text, begin);
        if (end < 0)
            return std::nullopt;
        members.push_back({key, begin, end});
        i = skipSpace(text, end);
        if (i >= text.size())
            return std::nullopt;
        if (text[i] == '}') {
            i = skipSpace(text, i + 1);
            return i == text.size() ? std::optional(std::move(members)) : std::nullopt;
        }
        if (text[i] != ',')
            return std::nullopt;
        // The loop then demands another key, so {"a":1,} is refused at the closing brace.
        i = skipSpace(text, i + 1);
    }
    return std::nullopt;
}

// The array text must have no space around its brackets. A false answer can come after count and
// some calls of each, when a later element does not parse, so the caller must drop what it has
// gathered.
bool forEachObjectElement(QByteArrayView array, const std::function<void(qsizetype)>& count,
                          const std::function<void(const QJsonObject&)>& each)
{
    if (array.isEmpty() || array.front() != '[' || array.back() != ']')
        return false;
    // The bounds of every element first, so that the list is made as long as it will be.
    const QByteArrayView inside = array.sliced(0, array.size() - 1);
    std::vector<std::pair<qsizetype, qsizetype>> elements;
    // inside keeps the opening bracket, hence the start at 1, but not the closing one, so reaching
    // its size means the list is over. For [] the loop is skipped, count gets 0 and the answer is
    // true.
    qsizetype i = skipSpace(inside, 1);
    while (i < inside.size()) {
        if (inside[i] != '{')
            return false;
        const qsizetype end = skipValue(inside, i);
        if (end < 0)
            return false;
        elements.emplace_back(i, end);
        i = skipSpace(inside, end);
        if (i == inside.size())
            break;
        if (inside[i] != ',')
            return false;
        i = skipSpace(inside, i + 1);
        if (i == inside.size())
            return false;
    }
    count(qsizetype(elements.size()));
    for (const auto& [begin, end] : elements) {
        QJsonParseError error{};
        // fromRawData() borrows the bytes instead of copying them, so the array text must stay
        // alive during the parse.
        const QJsonDocument element =
            QJsonDocument::fromJson(QByteArray::fromRawData(inside.data() + begin, end - begin), &error);
        if (error.error != QJsonParseError::NoError || !element.isObject())
            return false;
        each(element.object());
    }
    return true;
}

} // namespace detail

QByteArray toBytes(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A scalar: wrap it in an array and cut the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The string hi is wrapped as ["hi"]; cutting one byte at each end leaves "hi" with its
    // quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace tessary::json
