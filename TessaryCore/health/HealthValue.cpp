/*
 * Holds one free-form JSON value in a variant and converts it from and to Qt's JSON types and into
 * two forms of display text. kind() translates the variant's index into a case, and the
 * comparison, the texts and encode() switch on it. Objects and arrays are handled by recursion,
 * which decode() bounds for parsed input by refusing values that nest too deeply. roundTripText()
 * supplies the number form of originalText(), independent of any locale.
 */
#include "TessaryCore/health/HealthValue.h"

#include "TessaryCore/base/LocalizedNumber.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tessary {

namespace {

// objectValue() returns a reference, so the map for the other cases has to outlive the call; a
// static one does.
const HealthValue::Object& emptyObject()
{
    static const HealthValue::Object empty;
    return empty;
}

const HealthValue::Array& emptyArray()
{
    static const HealthValue::Array empty;
    return empty;
}

// Keys in the order of their UTF-16 units, which for the keys a payload holds is the order of
// their scalars (capitals first).
QStringList sortedKeys(const HealthValue::Object& object)
{
    QStringList keys;
    keys.reserve(qsizetype(object.size()));
    for (const auto& [key, value] : object)
        keys.append(key);
    // Compares whole code points. The map's own order goes by UTF-16 units and differs outside the
    // basic plane: U+1F600 starts with the unit D83D and so comes before U+FF5E in the map, but
    // after it here.
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.toStdU32String() < b.toStdU32String(); });
    return keys;
}

} // namespace

HealthValue HealthValue::string(QString text)
{
    return HealthValue(Storage(std::move(text)));
}
HealthValue HealthValue::number(double value)
{
    return HealthValue(Storage(value));
}
HealthValue HealthValue::boolean(bool value)
{
    return HealthValue(Storage(value));
}
HealthValue HealthValue::object(Object members)
{
    return HealthValue(Storage(std::make_shared<const Object>(std::move(members))));
}
HealthValue HealthValue::array(Array elements)
{
    return HealthValue(Storage(std::make_shared<const Array>(std::move(elements))));
}

HealthValue::Kind HealthValue::kind() const
{
    // The numbers are the positions of the alternatives in Storage, so reordering the variant
    // means changing this switch too. Index 0, the monostate, falls to null.
    switch (storage_.index()) {
    case 1: return Kind::string;
    case 2: return Kind::number;
    case 3: return Kind::boolean;
    case 4: return Kind::object;
    case 5: return Kind::array;
    default: return Kind::null;
    }
}

QString HealthValue::stringValue() const
{
    const QString* text = std::get_if<QString>(&storage_);
    return text ? *text : QString();
}

double HealthValue::numberValue() const
{
    const double* number = std::get_if<double>(&storage_);
    return number ? *number : 0.0;
}

bool HealthValue::boolValue() const
{
    const bool* flag = std::get_if<bool>(&storage_);
    return flag && *flag;
}

const HealthValue::Object& HealthValue::objectValue() const
{
    const auto* object = std::get_if<std::shared_ptr<const Object>>(&storage_);
    // The second test covers a moved-from value, which keeps its alternative but is left with an
    // empty pointer.
    return object && *object ? **object : emptyObject();
}

const HealthValue::Array& HealthValue::arrayValue() const
{
    const auto* array = std::get_if<std::shared_ptr<const Array>>(&storage_);
    return array && *array ? **array : emptyArray();
}

bool HealthValue::operator==(const HealthValue& other) const
{
    // The accessors answer defaults for a foreign case, so without this test the number 0 would
    // equal null.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::string: return stringValue() == other.stringValue();
    // NaN differs from itself, so a value with a NaN at any depth is unequal even to its own copy.
    case Kind::number: return numberValue() == other.numberValue();
    case Kind::boolean: return boolValue() == other.boolValue();
    case Kind::object: return objectValue() == other.objectValue();
    // Dereferenced contents are compared, not the shared pointers, so values built separately can
    // be equal.
    case Kind::array: return arrayValue() == other.arrayValue();
    case Kind::null: return true;
    }
    return false;
}

QString HealthValue::text(const QLocale& locale) const
{
    switch (kind()) {
    case Kind::string: return stringValue();
    case Kind::number: return formatDecimal(numberValue(), 0, 6, locale);
    case Kind::boolean: return boolValue() ? QStringLiteral("Yes") : QStringLiteral("No");
    case Kind::object: {
        const Object& members = objectValue();
        QStringList parts;
        // Nested values get no brackets: {"b": true, "a": null} gives "a: Not recorded; b: Yes".
        for (const QString& key : sortedKeys(members))
            parts.append(key + QStringLiteral(": ") + members.at(key).text(locale));
        return parts.join(QStringLiteral("; "));
    }
    case Kind::array: {
        QStringList parts;
        for (const HealthValue& element : arrayValue())
            parts.append(element.text(locale));
        return parts.join(QStringLiteral(", "));
    }
    case Kind::null: break;
    }
    // Reached for null alone; an empty object or array gives an empty string instead.
    return QStringLiteral("Not recorded");
}

QString HealthValue::originalText(const QLocale& locale) const
{
    switch (kind()) {
    case Kind::number: return roundTripText(numberValue());
    case Kind::array: {
        QStringList parts;
        // Recurses into originalText(), not text(), so that numbers inside containers keep their
        // round-trip form too.
        for (const HealthValue& element : arrayValue())
            parts.append(element.originalText(locale));
        return parts.join(QStringLiteral(", "));
    }
    case Kind::object: {
        const Object& members = objectValue();
        QStringList parts;
        // Sorting uses the raw keys and naming comes afterwards, so the members may not appear in
        // the alphabetical order of the names shown.
        for (const QString& key : sortedKeys(members)) {
            const QString label = key.startsWith(QStringLiteral("HK")) ? NativeHealthDisplay::name(key) : key;
            parts.append(label + QStringLiteral(": ") + members.at(key).originalText(locale));
        }
        return parts.join(QStringLiteral("; "));
    }
    default: return text(locale);
    }
}

HealthValue HealthValue::decode(const QJsonValue& value, const json::Path& path, int depth)
{
    // The outermost value has depth 0, so 257 levels pass and the next one fails before its
    // children are visited.
    if (depth > maximumDepth)
        json::fail(path, QStringLiteral("nested too deeply"));
    switch (value.type()) {
    case QJsonValue::Null: return HealthValue();
    case QJsonValue::Bool: return boolean(value.toBool());
    // Numbers have the single form double, so whole numbers are exact only up to 2^53.
    case QJsonValue::Double: return number(value.toDouble());
    case QJsonValue::String: return string(value.toString());
    case QJsonValue::Object: {
        const QJsonObject source = value.toObject();
        Object members;
        for (auto it = source.begin(); it != source.end(); ++it) {
            // The view handed to child() does not own its bytes, so they stay in a local for the
            // whole nested decode.
            const QByteArray key = it.key().toUtf8();
            members.emplace(it.key(), decode(it.value(), path.child(QLatin1StringView(key)), depth + 1));
        }
        return object(std::move(members));
    }
    case QJsonValue::Array: {
        const QJsonArray source = value.toArray();
        Array elements;
        elements.reserve(size_t(source.size()));
        qsizetype i = 0;
        for (const QJsonValue& element : source)
            elements.push_back(decode(element, path.at(i++), depth + 1));
        return array(std::move(elements));
    }
    // Undefined is what Qt gives for an absent member. It fails as a type error, unlike an
    // explicit null, which is a value.
    case QJsonValue::Undefined: break;
    }
    json::failType(path, "JSON value", value);
}

QJsonValue HealthValue::encode() const
{
    switch (kind()) {
    case Kind::string: return stringValue();
    case Kind::number: return numberValue();
    case Kind::boolean: return boolValue();
    case Kind::object: {
        QJsonObject out;
        // Null members are written as null and keep their key, so decoding the result brings them
        // back.
        for (const auto& [key, member] : objectValue())
            out.insert(key, member.encode());
        return out;
    }
    case Kind::array: {
        QJsonArray out;
        for (const HealthValue& element : arrayValue())
            out.append(element.encode());
        return out;
    }
    case Kind::null: break;
    }
    return QJsonValue(QJsonValue::Null);
}

// Takes the shortest digits that read back as the same double, then places the decimal point
// itself according to the exponent.
QString roundTripText(double value)
{
    // NaN and the infinities are printed without an exponent, which the parsing below needs, so
    // they leave first.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The longest shortest-form double has a sign, 17 digits, a point and a three-digit exponent,
    // 24 characters, so the conversion cannot run out of room.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, written.ptr);
    // "-1.2345e+20": sign, digits without the point, the decimal exponent.
    const size_t e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e);
    const int exponent = std::stoi(scientific.substr(e + 1));
    const bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    std::string out = negative ? "-" : "";
    // Exponents from -4 to 15 are written out in full: 1e15 gives "1000000000000000.0", while 1e16
    // gives "1e+16" and 0.00001 gives "1e-05".
    if (exponent < -4 || exponent >= 16) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    } else if (exponent < 0) {
        // For 0.0025 the digits are "25" and the exponent is -3, so two zeros go in between:
        // "0.0025".
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        const size_t whole = size_t(exponent) + 1;
        // `whole` counts the digits before the point. 1500 has the digits "15" and exponent 3, so
        // two zeros fill up to four: "1500.0". 72.5 has "725" and exponent 1, so it splits after
        // two digits. Zero has the digit "0" and gives "0.0".
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, whole) + '.' + digits.substr(whole);
        }
    }
    return QString::fromLatin1(out);
}

} // namespace tessary
