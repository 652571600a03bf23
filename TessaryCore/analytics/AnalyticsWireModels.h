#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace tessary {

// A property value as the analytics service receives it: no arrays, no null.
class AnalyticsJSONValue {
public:
    using Object = std::map<QString, AnalyticsJSONValue>;
    enum class Kind { string, boolean, integer, real, object };

    static AnalyticsJSONValue fromString(QString value);
    static AnalyticsJSONValue fromBool(bool value);
    static AnalyticsJSONValue fromInt(qint64 value);
    static AnalyticsJSONValue fromDouble(double value);
    static AnalyticsJSONValue fromObject(Object value);

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    // Each accessor answers for its own kind only.
    const QString* string() const { return std::get_if<QString>(&value_); }
    std::optional<bool> boolean() const;
    std::optional<qint64> integer() const;
    std::optional<double> real() const;
    const Object* object() const;

    bool operator==(const AnalyticsJSONValue& other) const;

private:
    using ObjectPtr = std::shared_ptr<const Object>; // a map cannot hold its own type directly
    explicit AnalyticsJSONValue(std::variant<QString, bool, qint64, double, ObjectPtr> value) : value_(std::move(value))
    {
    }
    std::variant<QString, bool, qint64, double, ObjectPtr> value_;
};

namespace json {
// Read as the first of: flag, 64-bit integer, other number, object, string.
// Writing a NaN or infinite number throws std::domain_error.
template <>
struct Codec<AnalyticsJSONValue> {
    static AnalyticsJSONValue decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const AnalyticsJSONValue& v);
};
} // namespace json

// One captured event, as queued by the uploader and sent in a batch.
struct PostHogCaptureEvent {
    QString event;
    QString distinctID;
    AnalyticsJSONValue::Object properties;
    QString timestamp; // UTC, whole seconds, "Z"
    QString uuid; // lower case

    bool operator==(const PostHogCaptureEvent&) const = default;

    static constexpr auto jsonFields()
    {
        using S = PostHogCaptureEvent;
        return std::tuple{json::field("event", &S::event), json::field("distinct_id", &S::distinctID),
                          json::field("properties", &S::properties), json::field("timestamp", &S::timestamp),
                          json::field("uuid", &S::uuid)};
    }
};

// The body of one upload; only ever written.
struct PostHogBatchPayload {
    QString apiKey;
    std::vector<PostHogCaptureEvent> batch;
    QString sentAt;

    static constexpr auto jsonFields()
    {
        using S = PostHogBatchPayload;
        return std::tuple{json::field("api_key", &S::apiKey), json::field("batch", &S::batch),
                          json::field("sent_at", &S::sentAt)};
    }
};

// The date-time and UUID forms of the analytics wire.
QString analyticsTimestamp(const QDateTime& moment);
QString analyticsUuid(const QUuid& id);

} // namespace tessary
