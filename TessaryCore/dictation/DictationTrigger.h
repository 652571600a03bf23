#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tessary {

// The key that starts system-wide dictation. The raw value is what the helper stores and
// reports, so it never changes.
class DictationTrigger {
public:
    enum Value { globe, rightOption, controlOption };

    constexpr DictationTrigger(Value value) : value_(value) { }

    // Exactly "globe", "rightOption" or "controlOption".
    static std::optional<DictationTrigger> fromRawValue(QStringView raw);
    static constexpr std::array<DictationTrigger, 3> allCases() { return {globe, rightOption, controlOption}; }

    constexpr Value value() const { return value_; }
    constexpr operator Value() const { return value_; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

private:
    Value value_;
};

inline size_t qHash(DictationTrigger trigger, size_t seed = 0)
{
    return ::qHash(static_cast<int>(trigger.value()), seed);
}

namespace json {
template <>
struct EnumStrings<DictationTrigger::Value> {
    static constexpr std::array values{std::pair{DictationTrigger::globe, "globe"},
                                       std::pair{DictationTrigger::rightOption, "rightOption"},
                                       std::pair{DictationTrigger::controlOption, "controlOption"}};
};
} // namespace json

} // namespace tessary
