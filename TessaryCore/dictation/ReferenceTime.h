#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>

#include <compare>
#include <stdexcept>

namespace tessary {

// A point in time as seconds (with fraction) since 2001-01-01 00:00:00 UTC. The keyboard
// bridge document stores times in exactly this form; keeping the double itself means a
// time the keyboard wrote is written back unchanged, finer than a millisecond included.
struct ReferenceTime {
    double seconds = 0;

    // 2001-01-01 00:00:00 UTC in milliseconds since 1970.
    static constexpr qint64 referenceEpochMSecs = 978'307'200'000;

    static ReferenceTime fromDateTime(const QDateTime& dateTime);
    // Rounded to the millisecond, in UTC; invalid for a time no calendar can hold.
    QDateTime toDateTime() const;

    // Seconds from `earlier` to this time; negative when `earlier` lies after it.
    double secondsSince(ReferenceTime earlier) const { return seconds - earlier.seconds; }
    ReferenceTime operator+(double by) const { return {seconds + by}; }
    ReferenceTime operator-(double by) const { return {seconds - by}; }

    auto operator<=>(const ReferenceTime&) const = default;
};

// Thrown while writing a document that holds a number JSON cannot carry (NaN or infinite).
class NonFiniteNumber : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

namespace json {

// A JSON number of seconds since the reference date; not ISO text, not seconds since 1970.
template <>
struct Codec<ReferenceTime> {
    static ReferenceTime decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(ReferenceTime v);
};

// A 32-bit float as a JSON number: a number beyond the float's range fails to read, and
// a value that is not finite cannot be written.
struct FloatCodec {
    static float decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(float v);
};

} // namespace json

} // namespace tessary
