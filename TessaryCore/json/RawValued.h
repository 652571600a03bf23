#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace tessary {

// A text-backed enumeration with members of its own: `Keys` holds the enumeration `Value`, whose
// texts EnumStrings<Value> gives; the class says only what is its own.
//
//   struct AppEnvironmentKeys { enum Value { local, staging, production }; };
//   class AppEnvironment : public RawValued<AppEnvironment, AppEnvironmentKeys> { ... };
template <typename Self, typename Keys>
class RawValued : public Keys {
public:
    using Value = typename Keys::Value;

    constexpr RawValued(Value value) : value_(value) { }

    // Exactly one of the raw texts (letter case too); any other text is none.
    static std::optional<Self> fromRawValue(QStringView raw)
    {
        if (const auto value = json::enumFromString<Value>(raw))
            return Self(*value);
        return std::nullopt;
    }

    constexpr Value value() const { return value_; }
    constexpr operator Value() const { return value_; }
    QString rawValue() const { return QString::fromLatin1(json::enumToString(value_)); }

    friend size_t qHash(Self self, size_t seed = 0) { return ::qHash(static_cast<int>(self.value()), seed); }

private:
    Value value_;
};

} // namespace tessary
