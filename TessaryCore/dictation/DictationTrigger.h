#pragma once

#include "TessaryCore/json/RawValued.h"

#include <QString>

#include <array>

namespace tessary {

struct DictationTriggerKeys {
    enum Value { globe, rightOption, controlOption };
};

// The key that starts system-wide dictation. The raw value ("globe", "rightOption" or
// "controlOption") is what the helper stores and reports, so it never changes.
class DictationTrigger : public RawValued<DictationTrigger, DictationTriggerKeys> {
public:
    using RawValued::RawValued;

    static constexpr std::array<DictationTrigger, 3> allCases() { return {globe, rightOption, controlOption}; }

    QString id() const { return rawValue(); }
    QString title() const;
};

namespace json {
template <>
struct EnumStrings<DictationTrigger::Value> {
    TESSARY_ENUM_STRINGS(DictationTrigger::Value, globe, rightOption, controlOption)
};
} // namespace json

} // namespace tessary
