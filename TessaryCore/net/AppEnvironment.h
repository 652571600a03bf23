#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>

namespace tessary {

// The backend deployment a client talks to. The raw texts are written into
// stored keys, so they never change.
class AppEnvironment {
public:
    enum Value { local, staging, production };

    constexpr AppEnvironment(Value value) : value_(value) { }

    // Exactly "local", "staging" or "production"; anything else is absent.
    static std::optional<AppEnvironment> fromRawValue(QStringView raw);
    static constexpr std::array<AppEnvironment, 3> allCases() { return {local, staging, production}; }

    constexpr Value value() const { return value_; }
    constexpr operator Value() const { return value_; }

    QString rawValue() const;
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

private:
    Value value_;
};

inline size_t qHash(AppEnvironment environment, size_t seed = 0)
{
    return qHash(environment.rawValue(), seed);
}

namespace json {
template <>
struct EnumStrings<AppEnvironment::Value> {
    static constexpr std::array values{std::pair{AppEnvironment::local, "local"},
                                       std::pair{AppEnvironment::staging, "staging"},
                                       std::pair{AppEnvironment::production, "production"}};
};
} // namespace json

} // namespace tessary

template <>
struct std::hash<tessary::AppEnvironment> {
    size_t operator()(tessary::AppEnvironment environment) const noexcept { return tessary::qHash(environment); }
};
