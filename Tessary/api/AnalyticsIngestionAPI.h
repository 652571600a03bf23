#pragma once

#include "TessaryCore/analytics/PostHogEventQueue.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace tessary {

// Where analytics goes: the ingestion service's base URL and the project key. Both are settings of the
// run, never constants of the code; without them analytics stays off and nothing leaves the machine.
struct AnalyticsIngestionSettings {
    static constexpr const char* urlVariable = "TESSARY_ANALYTICS_URL";
    static constexpr const char* projectKeyVariable = "TESSARY_ANALYTICS_PROJECT_KEY";

    QUrl baseURL;
    QString projectKey;

    // From the environment; none when a value is missing or the URL is not an absolute http(s) URL.
    static std::optional<AnalyticsIngestionSettings> fromEnvironment();
};

// One batch upload to the ingestion service.
struct AnalyticsIngestionAPI {
    static constexpr std::chrono::milliseconds timeout{15000};

    // The base URL with the path component "batch" appended.
    static QUrl batchEndpoint(const QUrl& baseURL);
    static QNetworkRequest batchRequest(const QUrl& endpoint);
    // Posts the body and hands `done` the answer once: its status, whether the transport failed and its
    // "Retry-After". The answer's body is read and thrown away as it arrives; the whole exchange is cut
    // after `timeout`. `context` going away drops the answer.
    static void upload(QNetworkAccessManager& session, const QUrl& endpoint, const QByteArray& body, QObject* context,
                       std::function<void(const PostHogUploadAnswer&)> done);
};

} // namespace tessary
