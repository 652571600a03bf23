#include "TessaryCore/dictation/DictationTrigger.h"

namespace tessary {

std::optional<DictationTrigger> DictationTrigger::fromRawValue(QStringView raw)
{
    if (const auto value = json::enumFromString<Value>(raw))
        return DictationTrigger(*value);
    return std::nullopt;
}

QString DictationTrigger::rawValue() const
{
    return QString::fromLatin1(json::enumToString(value_));
}

QString DictationTrigger::title() const
{
    switch (value_) {
    case globe: return QStringLiteral("Fn / \U0001F310");
    case rightOption: return QStringLiteral("Right Option");
    case controlOption: return QStringLiteral("Control + Option");
    }
    return {};
}

} // namespace tessary
