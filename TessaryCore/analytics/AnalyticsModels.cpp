/*
 * Turns typed analytics values and events into the form that is uploaded. A value becomes a JSON
 * value according to its kind, an event's properties are converted one by one, and
 * makeCaptureEvent joins them with the sender's id, time and event id, all as text.
 */
#include "TessaryCore/analytics/AnalyticsModels.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

AnalyticsJSONValue AnalyticsValue::jsonValue() const
{
    // kind() must agree with the alternative held in value_, since std::get throws on a mismatch.
    switch (kind()) {
    case Kind::string: return AnalyticsJSONValue::fromString(std::get<QString>(value_));
    case Kind::boolean: return AnalyticsJSONValue::fromBool(std::get<bool>(value_));
    case Kind::integer: return AnalyticsJSONValue::fromInt(std::get<qint64>(value_));
    case Kind::real: return AnalyticsJSONValue::fromDouble(std::get<double>(value_));
    case Kind::uuid: return AnalyticsJSONValue::fromString(analyticsUuid(std::get<QUuid>(value_)));
    }
    return AnalyticsJSONValue::fromString({});
}

std::optional<QString> AnalyticsValue::stringValue() const
{
    if (const QString* text = std::get_if<QString>(&value_))
        return *text;
    // Ids count as text here, in the same spelling jsonValue uses; booleans and numbers give none.
    if (const QUuid* id = std::get_if<QUuid>(&value_))
        return analyticsUuid(*id);
    return std::nullopt;
}

std::optional<bool> AnalyticsValue::boolValue() const
{
    if (const bool* flag = std::get_if<bool>(&value_))
        return *flag;
    return std::nullopt;
}

AnalyticsJSONValue::Object AnalyticsEvent::wireProperties() const
{
    AnalyticsJSONValue::Object out;
    // Should two keys share a raw name, emplace keeps the first.
    for (const auto& [key, value] : properties)
        out.emplace(analyticsRawValue(key), value.jsonValue());
    return out;
}

PostHogCaptureEvent makeCaptureEvent(const AnalyticsEvent& event, const QString& distinctID, const QDateTime& moment,
                                     const QUuid& uuid)
{
    return PostHogCaptureEvent{analyticsRawValue(event.name), distinctID, event.wireProperties(),
                               analyticsTimestamp(moment), analyticsUuid(uuid)};
}

} // namespace tessary
