#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>

namespace tessary::test {

// Whether a JSON text decodes as T under the codec's strict rules.
template <typename T>
bool decodes(const char* text)
{
    try {
        json::decode<T>(QByteArray(text));
        return true;
    } catch (const json::DecodeError&) {
        return false;
    }
}

} // namespace tessary::test
