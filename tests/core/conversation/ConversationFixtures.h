#pragma once

#include "TessaryCore/json/JsonCodec.h"
#include "tests/support/Decodes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tessary::test {

// One row of a decode table: a literal JSON fixture and whether it must decode.
struct DecodeCase {
    const char* record;
    const char* json;
    bool ok;
    std::function<std::optional<QString>(const char*)> failure;
};

template <typename T>
DecodeCase decodeCase(const char* record, const char* text, bool ok)
{
    return {record, text, ok, &decodeFailure<T>};
}

// Decodes, encodes, decodes again: the two values must be equal.
template <typename T>
bool roundTrips(const T& value)
{
    return json::decode<T>(json::encodeBytes(value)) == value;
}

// The compact JSON text of the value, keys sorted.
template <typename T>
QByteArray encoded(const T& value)
{
    return json::encodeBytes(value);
}

// Checks every row of a table; a failure names the row and the decoder's reason.
template <typename Cases>
void expectDecodeTable(const Cases& cases)
{
    for (const DecodeCase& c : cases) {
        const auto failure = c.failure(c.json);
        EXPECT_EQ(!failure.has_value(), c.ok)
            << c.record << " " << c.json << (failure ? " -> " + failure->toStdString() : std::string());
    }
}

} // namespace tessary::test
