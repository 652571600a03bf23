/*
 * Implements the JSON value of the analytics wire, its codec, and the text forms of times and
 * UUIDs. Values enter through the factories or through decode, and leave through encode, which
 * picks the accessor by kind. Objects nest, so decode calls itself for members, and equality
 * compares nested contents.
 */
#include "TessaryCore/analytics/AnalyticsWireModels.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <cmath>
#include <stdexcept>

namespace tessary {

AnalyticsJSONValue AnalyticsJSONValue::fromString(QString value)
{
    return AnalyticsJSONValue(std::move(value));
}

AnalyticsJSONValue AnalyticsJSONValue::fromBool(bool value)
{
    return AnalyticsJSONValue(value);
}

AnalyticsJSONValue AnalyticsJSONValue::fromInt(qint64 value)
{
    return AnalyticsJSONValue(value);
}

AnalyticsJSONValue AnalyticsJSONValue::fromDouble(double value)
{
    return AnalyticsJSONValue(value);
}

AnalyticsJSONValue AnalyticsJSONValue::fromObject(Object value)
{
    // The object is held as shared and const, so copies of the value share one map and none of
    // them can change it.
    return AnalyticsJSONValue(std::make_shared<const Object>(std::move(value)));
}

std::optional<bool> AnalyticsJSONValue::boolean() const
{
    if (const bool* v = std::get_if<bool>(&value_))
        return *v;
    return std::nullopt;
}

std::optional<qint64> AnalyticsJSONValue::integer() const
{
    if (const qint64* v = std::get_if<qint64>(&value_))
        return *v;
    return std::nullopt;
}

std::optional<double> AnalyticsJSONValue::real() const
{
    if (const double* v = std::get_if<double>(&value_))
        return *v;
    return std::nullopt;
}

const AnalyticsJSONValue::Object* AnalyticsJSONValue::object() const
{
    if (const ObjectPtr* v = std::get_if<ObjectPtr>(&value_))
        return v->get();
    return nullptr;
}

bool AnalyticsJSONValue::operator==(const AnalyticsJSONValue& other) const
{
    // Kinds must agree first, so integer 1 and real 1.0 are unequal. This also makes the
    // dereference of other.object() below valid.
    if (value_.index() != other.value_.index())
        return false;
    // Comparing the variants directly would compare the shared pointers, and two equal objects
    // built separately would then differ.
    if (const Object* mine = object())
        return *mine == *other.object();
    return value_ == other.value_;
}

QString analyticsTimestamp(const QDateTime& moment)
{
    return formatInternetDateTime(moment, FractionalSeconds::none);
}

QString analyticsUuid(const QUuid& id)
{
    return uuidLower(id);
}

namespace json {

AnalyticsJSONValue Codec<AnalyticsJSONValue>::decode(const QJsonValue& v, const Path& p)
{
    if (v.isBool())
        return AnalyticsJSONValue::fromBool(v.toBool());
    if (v.isDouble()) {
        // A whole number within 64 bits is an integer; any other number a double.
        const qint64 a = v.toInteger(0);
        // toInteger returns its default when the number is not a 64-bit integer, so two different
        // defaults expose that case: 2.5 gives 0 and 1 and becomes a double, while 7 gives 7
        // twice. A real 250.0 written out therefore reads back as integer 250.
        const qint64 b = v.toInteger(1);
        if (a == b)
            return AnalyticsJSONValue::fromInt(a);
        return AnalyticsJSONValue::fromDouble(v.toDouble());
    }
    if (v.isObject()) {
        const QJsonObject object = v.toObject();
        AnalyticsJSONValue::Object members;
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The bytes need a name of their own because the view passed to the path does not own
            // them; they must last through the nested decode.
            const QByteArray key = it.key().toUtf8();
            members.emplace(it.key(), decode(it.value(), p.child(QLatin1StringView(key))));
        }
        return AnalyticsJSONValue::fromObject(std::move(members));
    }
    // Arrays and null also end up here, so the string codec decides what happens to them.
    return AnalyticsJSONValue::fromString(Codec<QString>::decode(v, p));
}

QJsonValue Codec<AnalyticsJSONValue>::encode(const AnalyticsJSONValue& v)
{
    switch (v.kind()) {
    case AnalyticsJSONValue::Kind::string: return *v.string();
    case AnalyticsJSONValue::Kind::boolean: return *v.boolean();
    case AnalyticsJSONValue::Kind::integer: return *v.integer();
    case AnalyticsJSONValue::Kind::real: {
        const double d = *v.real();
        // PostHogEventQueue::encode catches exactly this exception type and turns it into a
        // refused event, so changing the type would let it escape from enqueue.
        if (!std::isfinite(d))
            throw std::domain_error("a NaN or infinite number has no JSON form");
        return d;
    }
    case AnalyticsJSONValue::Kind::object: return Codec<AnalyticsJSONValue::Object>::encode(*v.object());
    }
    return {};
}

} // namespace json

} // namespace tessary
