#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessary::test {

// The reason a JSON text fails to decode as T, or nothing when it decodes.
template <typename T>
std::optional<QString> decodeFailure(const char* text)
{
    try {
        json::decode<T>(QByteArray(text));
        return std::nullopt;
    } catch (const json::DecodeError& e) {
        return e.describe();
    }
}

// Whether a JSON text decodes as T under the codec's strict rules.
template <typename T>
bool decodes(const char* text)
{
    return !decodeFailure<T>(text).has_value();
}

} // namespace tessary::test
