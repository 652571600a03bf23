#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <optional>
#include <vector>

namespace tessary {

// How a type's data reaches the backend: every sample as a record, or on-device summaries (with
// only hand-entered quantity samples uploaded as records too).
enum class HealthStorage { records, sensor_summaries };

struct HealthStorages {
    // Exactly "records" or "sensor_summaries"; case matters.
    static std::optional<HealthStorage> fromRawValue(QStringView raw);
    static QString rawValue(HealthStorage storage);
};

// One synced type of the catalogue.
struct HealthTypeDescriptor {
    QString identifier; // "HKQuantityTypeIdentifierStepCount": the type's key everywhere else
    QString name;
    QString family; // "quantity", "category" or "workout"
    QString minimumOS; // "9.3": major and minor of the first system that can read it
    bool cumulative = false;
    HealthStorage storage = HealthStorage::records;
    QStringList summaryResolutions; // "hourly" and/or "daily", in that order

    bool operator==(const HealthTypeDescriptor&) const = default;
};

// The fixed list of synced types and the names of workout activities. Built once; read freely.
struct AppleHealthCatalog {
    static const std::vector<HealthTypeDescriptor>& types();
    // The first descriptor with the identifier.
    static const HealthTypeDescriptor* type(QStringView identifier);
    // Activity code → display name; a code not listed has none (there is no 81).
    static const std::map<quint32, QString>& workoutNames();
};

} // namespace tessary
