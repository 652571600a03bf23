#include "TessaryCore/dictation/DictationInsertionPolicy.h"

namespace tessary {

std::optional<QString> DictationInsertionPolicy::expectedValue(const QString& original, Range range,
                                                               const QString& text)
{
    if (range.location < 0 || range.length < 0 || range.location == notFound)
        return std::nullopt;
    const qint64 size = original.size();
    if (range.location > size || size - range.location < range.length)
        return std::nullopt;
    QString value = original;
    value.replace(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length), text);
    return value;
}

bool DictationInsertionPolicy::allowsInsert(qint32 originalPID, std::optional<qint32> currentPID, bool sameElement,
                                            bool sameSelection, bool secure, bool currentSession)
{
    return currentSession && currentPID == originalPID && sameElement && sameSelection && !secure;
}

} // namespace tessary
