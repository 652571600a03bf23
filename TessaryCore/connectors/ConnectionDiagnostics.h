#pragma once

#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/AppBundle.h"

#include <QElapsedTimer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tessary {

// The trail of one Link sign-in attempt: a console line and an analytics event per step, all
// carrying the attempt's identifier. Steps without an identifier leave no trace.
namespace ConnectionDiagnostics {

// Where the console line goes; standard output unless a test puts its own sink in place.
void setLineSink(std::function<void(const QString&)> sink);
// The bundle whose version texts the events carry; the running application's unless replaced.
void setBundle(std::optional<AppBundle> bundle);

Analytics::Properties analyticsProperties(const QString& event, const QUuid& attemptID,
                                          const std::optional<QString>& status, std::optional<qint64> elapsedMS);
void log(const QString& event, const std::optional<QUuid>& attemptID,
         const std::optional<QString>& status = std::nullopt, std::optional<qint64> elapsedMS = std::nullopt);
// Milliseconds since `started` on the monotonic clock.
void logElapsed(const QString& event, const std::optional<QString>& status, const QElapsedTimer& started,
                const std::optional<QUuid>& attemptID);

} // namespace ConnectionDiagnostics

} // namespace tessary
