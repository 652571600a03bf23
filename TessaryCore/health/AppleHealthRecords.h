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

    TESSARY_JSON_FIELDS(AppleHealthRecord, id, source_id, family, type_identifier, start, end, source, schema_version,
                        payload, metadata)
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

    TESSARY_JSON_FIELDS(AppleHealthSummary, metric, day, timezone, resolution, bucket_start, bucket_end, method, unit,
                        value, average, minimum, maximum, observations, sources, computed_at, partial)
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

    TESSARY_JSON_FIELDS(AppleHealthCoverage, type_identifier, attempted_at, updated_at, earliest, through,
                        history_complete, status, granularity)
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

    TESSARY_JSON_FIELDS(AppleHealthStatus, connected, generation, installation_id, revision, last_batch_id, timezone,
                        connected_at, last_synced_at, coverage)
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

    TESSARY_JSON_FIELDS(AppleHealthBatch, generation, revision, batch_id, records, deleted_ids, summaries, coverage)
};

// The shape of a connect body; nothing here sends one.
struct AppleHealthConnect {
    QUuid installation_id;
    QString timezone;
    qint64 consent_version = 0;

    TESSARY_JSON_FIELDS(AppleHealthConnect, installation_id, timezone, consent_version)
};

// One page of stored records; no `next_offset` on the last.
struct AppleHealthPage {
    std::vector<AppleHealthRecord> records;
    std::optional<qint64> next_offset{};

    TESSARY_JSON_FIELDS(AppleHealthPage, records, next_offset)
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

    TESSARY_JSON_FIELDS(AppleHealthPoint, date, timezone, resolution, bucket_start, bucket_end, unit, value, average,
                        minimum, maximum, partial)
};

struct AppleHealthMetricPage {
    std::vector<AppleHealthPoint> points;

    TESSARY_JSON_FIELDS(AppleHealthMetricPage, points)
};

// An ISO 8601 internet date-time with whole seconds only, zone required.
std::optional<QDateTime> parseWholeSecondDateTime(QStringView text);

} // namespace tessary
