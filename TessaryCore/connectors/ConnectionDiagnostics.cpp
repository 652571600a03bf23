/*
 * Turns a sign-in step into one console line and, once analytics is configured, one event. Both
 * outputs pass the event and status through the fixed word lists below, so text outside them goes
 * out as "unknown". The line sink and the replacement bundle are process-wide state that log() and
 * analyticsProperties() consult on each call, so a change takes effect from the next step on.
 */
#include "TessaryCore/connectors/ConnectionDiagnostics.h"

#include "TessaryCore/base/UuidText.h"

#include <QTextStream>

#include <array>
#include <cstdio>

namespace tessary::ConnectionDiagnostics {

namespace {

// A new step must be added here as well as at its caller, or its name is reported as "unknown".
constexpr std::array events{
    "authorize_requested",      "authorize_received",   "launch_url_rejected",      "browser_start_requested",
    "late_callback_ignored",    "callback_validated",   "browser_canceled",         "browser_error",
    "callback_rejected",        "browser_start_failed", "browser_started",          "app_canceled",
    "operation_canceled",       "operation_failed",     "status_refresh_requested", "status_refresh_failed",
    "status_refresh_completed", "browser_finished"};
constexpr std::array statuses{"connected", "disconnected", "reconnect_required", "unavailable", "canceled", "failed"};

// The comparison is exact: "connected" passes, while "Connected" and a missing text both give
// "unknown".
template <size_t N>
QString known(const std::optional<QString>& text, const std::array<const char*, N>& list)
{
    if (text) {
        for (const char* entry : list) {
            if (*text == QLatin1String(entry))
                return *text;
        }
    }
    return QStringLiteral("unknown");
}

// The static is created on first use and handed out by reference, so setLineSink() can assign
// through it.
std::function<void(const QString&)>& lineSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

std::optional<AppBundle>& bundleOverride()
{
    static std::optional<AppBundle> bundle;
    return bundle;
}

QString bundleText(const char* key)
{
    const AppBundle bundle = bundleOverride().value_or(AppBundle::main());
    if (bundle.infoDictionary) {
        const QVariant value = bundle.infoDictionary->value(QLatin1String(key));
        // A value of another type, such as a number, is not converted but reported as "unknown".
        if (value.typeId() == QMetaType::QString)
            return value.toString();
    }
    return QStringLiteral("unknown");
}

} // namespace

// An empty function brings standard output back, because log() tests the sink before calling it.
void setLineSink(std::function<void(const QString&)> sink)
{
    lineSink() = std::move(sink);
}

void setBundle(std::optional<AppBundle> bundle)
{
    bundleOverride() = std::move(bundle);
}

Analytics::Properties analyticsProperties(const QString& event, const QUuid& attemptID,
                                          const std::optional<QString>& status, std::optional<qint64> elapsedMS)
{
    // A missing elapsed time counts as 0, and a negative one is raised to 0.
    return {{AnalyticsPropertyKey::stage, AnalyticsValue::fromString(known(event, events))},
            {AnalyticsPropertyKey::attemptID, AnalyticsValue::fromString(uuidLower(attemptID))},
            {AnalyticsPropertyKey::status, AnalyticsValue::fromString(known(status, statuses))},
            {AnalyticsPropertyKey::elapsedMS, AnalyticsValue::fromInt(std::max<qint64>(0, elapsedMS.value_or(0)))},
            {AnalyticsPropertyKey::appVersion, AnalyticsValue::fromString(bundleText("CFBundleShortVersionString"))},
            {AnalyticsPropertyKey::appBuild, AnalyticsValue::fromString(bundleText("CFBundleVersion"))}};
}

void log(const QString& event, const std::optional<QUuid>& attemptID, const std::optional<QString>& status,
         std::optional<qint64> elapsedMS)
{
    if (!attemptID)
        return;
    // The first arg() call fills %1 to %3 in one pass, which leaves %4 for the number.
    const QString line = QStringLiteral("[LinkOAuth] event=%1 attempt_id=%2 status=%3 elapsed_ms=%4")
                             .arg(known(event, events), uuidLower(*attemptID), known(status, statuses))
                             .arg(elapsedMS.value_or(0));
    if (lineSink()) {
        lineSink()(line);
    } else {
        QTextStream out(stdout);
        out << line << '\n';
    }
    if (Analytics::isConfigured())
        Analytics::capture(AnalyticsEventName::link_oauth_diagnostic,
                           analyticsProperties(event, *attemptID, status, elapsedMS));
}

void logElapsed(const QString& event, const std::optional<QString>& status, const QElapsedTimer& started,
                const std::optional<QUuid>& attemptID)
{
    // QElapsedTimer::elapsed() is undefined on a timer that was never started, so such a timer
    // counts as 0.
    log(event, attemptID, status, started.isValid() ? started.elapsed() : 0);
}

} // namespace tessary::ConnectionDiagnostics
