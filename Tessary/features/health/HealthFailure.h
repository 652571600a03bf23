#pragma once

#include <QString>

namespace tessary {

// The words of a failed Health read: one set while what was read before still shows, one while
// nothing does.
struct HealthFailure {
    const char16_t* held;
    const char16_t* none;

    QString text(bool shown) const { return QString::fromUtf16(shown ? held : none); }
};

inline constexpr HealthFailure healthStatusFailure{u"Couldn’t refresh Health. Previously loaded data is still shown.",
                                                   u"Couldn’t load Health. Try again when you’re connected."};
inline constexpr HealthFailure healthRecordsFailure{u"Previously loaded records are still shown. Try again to refresh.",
                                                    u"Couldn’t load these records. Try again."};
// A metric's summaries that could not be read again: the values shown stay.
inline constexpr const char16_t* healthSummariesRefreshFailure =
    u"Couldn’t refresh summaries. Previously loaded values for this period remain visible.";

} // namespace tessary
