/*
 * Converts sources to and from their wire text, and numbers to and from JSON. A number's JSON type
 * alone selects the variant's alternative, and encoding writes that type back, so the distinction
 * survives a round trip.
 */
#include "TessaryCore/conversation/QuibbSourceReference.h"

namespace tessary {

QString QuibbSourceReference::Number::display() const
{
    if (const auto* number = std::get_if<qint64>(&value))
        return QString::number(*number);
    return std::get<QString>(value);
}

QString sourceWireText(QuibbSourceReference::Source source)
{
    return QString::fromLatin1(json::enumToString(source));
}

std::optional<QuibbSourceReference::Source> sourceFromWireText(QStringView text)
{
    return json::enumFromString<QuibbSourceReference::Source>(text);
}

namespace json {

QuibbSourceReference::Number Codec<QuibbSourceReference::Number>::decode(const QJsonValue& v, const Path& p)
{
    // Qt reports JSON integers as doubles too, so the integer codec does the conversion. Thus 12
    // becomes an item number, while "12" stays a phone number.
    if (v.isDouble())
        return QuibbSourceReference::Number::item(Codec<qint64>::decode(v, p));
    if (v.isString())
        return QuibbSourceReference::Number::phone(v.toString());
    failType(p, "integer or string", v);
}

QJsonValue Codec<QuibbSourceReference::Number>::encode(const QuibbSourceReference::Number& v)
{
    if (const auto* number = std::get_if<qint64>(&v.value))
        return *number;
    return std::get<QString>(v.value);
}

} // namespace json

} // namespace tessary
