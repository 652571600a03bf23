#include "TessaryCore/json/JsonCodec.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <limits>

namespace tessary::json {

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

DecodeError::DecodeError(QString path, QString reason)
    : std::runtime_error((path.isEmpty() ? reason : path + QStringLiteral(": ") + reason).toStdString())
    , m_path(std::move(path))
    , m_reason(std::move(reason))
{
}

QString DecodeError::describe() const
{
    return m_path.isEmpty() ? m_reason : m_path + QStringLiteral(": ") + m_reason;
}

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
    fail(path, QStringLiteral("expected %1, got %2").arg(QLatin1StringView(expected), QLatin1StringView(typeName(got))));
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
    if (a != b)
        fail(p, QStringLiteral("not a whole number within 64 bits"));
    return a;
}

int Codec<int>::decode(const QJsonValue& v, const Path& p)
{
    const qint64 wide = Codec<qint64>::decode(v, p);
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
        throw DecodeError(QString(), QStringLiteral("malformed JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

QByteArray toBytes(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A scalar: wrap it in an array and cut the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace tessary::json
