#pragma once

#include "TessaryCore/analytics/AnalyticsModels.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>
#include <map>
#include <optional>

namespace tessary {

// One timed data request of a feature screen: which screen it serves, which known path
// matched, and when it started (seconds of system uptime).
struct MiniAppDataRequestTiming {
    QString destination;
    QString operation;
    double started = 0;

    // Only GET requests, and the POST that opens a browser, to a known feature path are timed.
    static std::optional<MiniAppDataRequestTiming> make(const QByteArray& method, const QUrl& url, double started);

    // The "mini_app_data_request_completed" event for the request's outcome.
    AnalyticsEvent complete(const std::exception* error, double ended) const;

    // "decoded", "cancelled", "http_error", "decoding_error", "network_error", "invalid_request",
    // "unauthorized" or "error".
    static QString status(const std::exception* error);
};

} // namespace tessary
