#pragma once

#include <QString>

#include <limits>
#include <optional>

namespace tessary {

// Whether a transcript may still be pasted into the field that had focus when recording
// began, and what that field must read afterwards.
struct DictationInsertionPolicy {
    // A selection in UTF-16 units, as accessibility ranges count.
    struct Range {
        qint64 location = 0;
        qint64 length = 0;
    };
    // The "no location" marker of accessibility ranges.
    static constexpr qint64 notFound = std::numeric_limits<qint64>::max();

    // The captured text with the captured selection replaced by `text`; no value when the
    // selection does not lie inside the captured text.
    static std::optional<QString> expectedValue(const QString& original, Range range, const QString& text);

    static bool allowsInsert(qint32 originalPID, std::optional<qint32> currentPID, bool sameElement, bool sameSelection,
                             bool secure, bool currentSession);
};

} // namespace tessary
