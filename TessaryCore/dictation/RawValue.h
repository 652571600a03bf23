#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tessary {

// The raw text of a text-backed enumeration of the dictation models.
template <json::StringEnum E>
QString rawValue(E value)
{
    return QString::fromLatin1(json::enumToString(value));
}

// Exactly one of the enumeration's raw texts (case-sensitive); anything else is no value.
template <json::StringEnum E>
std::optional<E> fromRawValue(QStringView raw)
{
    return json::enumFromString<E>(raw);
}

// "true" or "false", as analytics properties write flags.
inline QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace tessary
