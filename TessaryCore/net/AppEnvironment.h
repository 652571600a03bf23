#pragma once

#include "TessaryCore/json/RawValued.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>

namespace tessary {

struct AppEnvironmentKeys {
    enum Value { local, staging, production };
};

// The backend deployment a client talks to. The raw texts ("local", "staging", "production") are
// written into stored keys, so they never change.
class AppEnvironment : public RawValued<AppEnvironment, AppEnvironmentKeys> {
public:
    using RawValued::RawValued;

    static constexpr std::array<AppEnvironment, 3> allCases() { return {local, staging, production}; }

    QString displayName() const;
    // The API base URL: scheme, host and (locally) port, no trailing slash.
    // For local, TESSARY_LOCAL_API_BASE_URL wins when it parses; for staging,
    // TESSARY_STAGING_API_BASE_URL (a deployment's or a test's own staging
    // service). Both are read on every call.
    QUrl baseURL() const;

    // Deployment settings of our backend.
    static constexpr const char* productionBaseURL = "https://api.tessary.app";
    static constexpr const char* stagingBaseURL = "https://staging-api.tessary.app";
    static constexpr const char* localDevelopmentBaseURL = "http://192.168.1.50:8000";
    static constexpr const char* localBaseURLVariable = "TESSARY_LOCAL_API_BASE_URL";
    static constexpr const char* stagingBaseURLVariable = "TESSARY_STAGING_API_BASE_URL";
};

namespace json {
template <>
struct EnumStrings<AppEnvironment::Value> {
    TESSARY_ENUM_STRINGS(AppEnvironment::Value, local, staging, production)
};
} // namespace json

} // namespace tessary

template <>
struct std::hash<tessary::AppEnvironment> {
    size_t operator()(tessary::AppEnvironment environment) const noexcept { return qHash(environment); }
};
