#pragma once

#include "TessaryCore/health/HealthValue.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QLocale>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace tessary {

// The wire records between the device's health connection and the backend. Keys are the field
// names; UUIDs are written in capitals; timestamps travel as ISO 8601 text.

using HealthValueMap = std::map<QString, HealthValue>;

// One sample. Identity: `id`, which samples the device uploads have not got yet.
struct AppleHealthRecord {
    std::optional<QString> id{};
    QString source_id; // the sample's own identifier on the device
    QString family;
    QString type_identifier;
    std::optional<QString> start{};
    std::optional<QString> end{};
    QString source;
    qint64 schema_version = 1;
    HealthValueMap payload;
    HealthValueMap metadata; // written as {} when empty

    bool operator==(const AppleHealthRecord&) const = default;

    static constexpr auto jsonFields()
    {
        using S = AppleHealthRecord;
        return std::tuple{json::field("id", &S::id),           json::field("source_id", &S::source_id),
                          json::field("family", &S::family),   json::field("type_identifier", &S::type_identifier),
                          json::field("start", &S::start),     json::field("end", &S::end),
                          json::field("source", &S::source),   json::field("schema_version", &S::schema_version),
                          json::field("payload", &S::payload), json::field("metadata", &S::metadata)};
    }
};

// One summary bucket of one metric, computed on the device.
struct AppleHealthSummary {
    QString metric;
    QString day; // "yyyy-MM-dd" in `timezone`
    QString timezone;
    QString resolution; // "hourly" or "daily"
    QString bucket_start;
    QString bucket_end;
    QString method;
    QString unit;
    std::optional<double> value{};
    std::optional<double> average{};
    std::optional<double> minimum{};
    std::optional<double> maximum{};
    std::optional<qint64> observations{};
    std::vector<QString> sources;
    QString computed_at;
    bool partial = false;

    bool operator==(const AppleHealthSummary&) const = default;

    static constexpr auto jsonFields()
    {
        using S = AppleHealthSummary;
        return std::tuple{json::field("metric", &S::metric),
                          json::field("day", &S::day),
                          json::field("timezone", &S::timezone),
                          json::field("resolution", &S::resolution),
                          json::field("bucket_start", &S::bucket_start),
                          json::field("bucket_end", &S::bucket_end),
                          json::field("method", &S::method),
                          json::field("unit", &S::unit),
                          json::field("value", &S::value),
                          json::field("average", &S::average),
                          json::field("minimum", &S::minimum),
                          json::field("maximum", &S::maximum),
                          json::field("observations", &S::observations),
                          json::field("sources", &S::sources),
                          json::field("computed_at", &S::computed_at),
                          json::field("partial", &S::partial)};
    }
};

// How far one type has been synced.
struct AppleHealthCoverage {
    QString type_identifier;
    QString attempted_at;
    std::optional<QString> updated_at{};
    std::optional<QString> earliest{};
    std::optional<QString> through{};
    bool history_complete = false;
    QString status;
    QString granularity;

    bool operator==(const AppleHealthCoverage&) const = default;

    static constexpr auto jsonFields()
    {
        using S = AppleHealthCoverage;
        return std::tuple{json::field("type_identifier", &S::type_identifier),
                          json::field("attempted_at", &S::attempted_at),
                          json::field("updated_at", &S::updated_at),
                          json::field("earliest", &S::earliest),
                          json::field("through", &S::through),
                          json::field("history_complete", &S::history_complete),
                          json::field("status", &S::status),
                          json::field("granularity", &S::granularity)};
    }
};

// The backend's state of the account's health connection. Read only.
struct AppleHealthStatus {
    bool connected = false;
    std::optional<QUuid> generation{};
    std::optional<QUuid> installation_id{};
    qint64 revision = 0;
    std::optional<QUuid> last_batch_id{};
    std::optional<QString> timezone{};
    std::optional<QString> connected_at{};
    std::optional<QString> last_synced_at{};
    std::vector<AppleHealthCoverage> coverage;

    bool operator==(const AppleHealthStatus&) const = default;

    static constexpr auto jsonFields()
    {
        using S = AppleHealthStatus;
        return std::tuple{json::field("connected", &S::connected),
                          json::field("generation", &S::generation),
                          json::field("installation_id", &S::installation_id),
                          json::field("revision", &S::revision),
                          json::field("last_batch_id", &S::last_batch_id),
                          json::field("timezone", &S::timezone),
                          json::field("connected_at", &S::connected_at),
                          json::field("last_synced_at", &S::last_synced_at),
                          json::field("coverage", &S::coverage)};
    }
};

// One upload. Every key is written, empty lists as [].
struct AppleHealthBatch {
    QUuid generation;
    qint64 revision = 0;
    QUuid batch_id = QUuid::createUuid(); // each batch built gets its own
    std::vector<AppleHealthRecord> records;
    std::vector<QString> deleted_ids;
    std::vector<AppleHealthSummary> summaries;
    std::vector<AppleHealthCoverage> coverage;

    static constexpr auto jsonFields()
    {
        using S = AppleHealthBatch;
        return std::tuple{json::field("generation", &S::generation),   json::field("revision", &S::revision),
                          json::field("batch_id", &S::batch_id),       json::field("records", &S::records),
                          json::field("deleted_ids", &S::deleted_ids), json::field("summaries", &S::summaries),
                          json::field("coverage", &S::coverage)};
    }
};

// The shape of a connect body; nothing here sends one.
struct AppleHealthConnect {
    QUuid installation_id;
    QString timezone;
    qint64 consent_version = 0;

    static constexpr auto jsonFields()
    {
        using S = AppleHealthConnect;
        return std::tuple{json::field("installation_id", &S::installation_id), json::field("timezone", &S::timezone),
                          json::field("consent_version", &S::consent_version)};
    }
};

// One page of stored records; no `next_offset` on the last.
struct AppleHealthPage {
    std::vector<AppleHealthRecord> records;
    std::optional<qint64> next_offset{};

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("records", &AppleHealthPage::records),
                          json::field("next_offset", &AppleHealthPage::next_offset)};
    }
};

// One bucket of a metric series. Identity: `bucket_start`.
struct AppleHealthPoint {
    QString date;
    QString timezone;
    QString resolution;
    QString bucket_start;
    QString bucket_end;
    QString unit;
    std::optional<double> value{};
    std::optional<double> average{};
    std::optional<double> minimum{};
    std::optional<double> maximum{};
    bool partial = false;

    bool operator==(const AppleHealthPoint&) const = default;

    // "May 1, 9:00 AM EDT – May 1, 10:00 AM EDT" in the point's zone (the device's when unknown);
    // `date` when either end is not a whole-second internet date-time.
    QString periodLabel(const QLocale& locale = QLocale()) const;

    static constexpr auto jsonFields()
    {
        using S = AppleHealthPoint;
        return std::tuple{json::field("date", &S::date),
                          json::field("timezone", &S::timezone),
                          json::field("resolution", &S::resolution),
                          json::field("bucket_start", &S::bucket_start),
                          json::field("bucket_end", &S::bucket_end),
                          json::field("unit", &S::unit),
                          json::field("value", &S::value),
                          json::field("average", &S::average),
                          json::field("minimum", &S::minimum),
                          json::field("maximum", &S::maximum),
                          json::field("partial", &S::partial)};
    }
};

struct AppleHealthMetricPage {
    std::vector<AppleHealthPoint> points;

    static constexpr auto jsonFields() { return std::tuple{json::field("points", &AppleHealthMetricPage::points)}; }
};

// An ISO 8601 internet date-time with whole seconds only, zone required.
std::optional<QDateTime> parseWholeSecondDateTime(QStringView text);

} // namespace tessary
