#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <optional>

#include <gtest/gtest.h>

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

// A record's fixture with one key's JSON replaced ("null", a wrong type) or removed (nullptr).
template <typename T>
bool decodesWith(const char* fixture, const char* key, const char* value)
{
    QJsonObject object = json::parse(QByteArray(fixture)).toObject();
    if (value)
        object.insert(QLatin1StringView(key), json::parse(QByteArray("[") + value + "]").toArray().at(0));
    else
        object.remove(QLatin1StringView(key));
    try {
        json::decode<T>(QJsonValue(object));
        return true;
    } catch (const json::DecodeError&) {
        return false;
    }
}

struct KeyCase {
    const char* key;
    const char* value; // nullptr removes the key
    bool decodes;
};

template <typename T>
void expectKeys(const char* fixture, std::initializer_list<KeyCase> cases)
{
    ASSERT_TRUE(test::decodes<T>(fixture)) << fixture;
    for (const KeyCase& c : cases)
        EXPECT_EQ(decodesWith<T>(fixture, c.key, c.value), c.decodes)
            << c.key << " = " << (c.value ? c.value : "(missing)");
}

} // namespace tessary::test
