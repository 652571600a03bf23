#include "TessaryCore/dictation/ReferenceTime.h"

#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <limits>

namespace tessary {

ReferenceTime ReferenceTime::fromDateTime(const QDateTime& dateTime)
{
    return {static_cast<double>(dateTime.toMSecsSinceEpoch() - referenceEpochMSecs) / 1000.0};
}

QDateTime ReferenceTime::toDateTime() const
{
    // Far beyond any calendar date (and NaN): no date rather than an overflowing count.
    const double msecs = seconds * 1000.0 + static_cast<double>(referenceEpochMSecs);
    if (!(std::fabs(msecs) < 1e17))
        return {};
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs), QTimeZone::utc());
}

namespace json {

ReferenceTime Codec<ReferenceTime>::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isDouble())
        failType(p, "number of seconds", v);
    const double seconds = v.toDouble();
    if (!std::isfinite(seconds))
        fail(p, QStringLiteral("not a finite number"));
    return {seconds};
}

QJsonValue Codec<ReferenceTime>::encode(ReferenceTime v)
{
    if (!std::isfinite(v.seconds))
        throw NonFiniteNumber("time is not a finite number");
    return v.seconds;
}

float FloatCodec::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isDouble())
        failType(p, "number", v);
    const double wide = v.toDouble();
    if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<float>::max())
        fail(p, QStringLiteral("number does not fit a 32-bit float"));
    return static_cast<float>(wide);
}

QJsonValue FloatCodec::encode(float v)
{
    if (!std::isfinite(v))
        throw NonFiniteNumber("number is not finite");
    // The shortest decimal that reads back as this float (0.1f is written 0.1, not
    // 0.10000000149011612); read as a double and narrowed, it gives the same float.
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), v);
    double shortest = 0;
    std::from_chars(std::begin(text), result.ptr, shortest);
    return shortest;
}

} // namespace json

} // namespace tessary
