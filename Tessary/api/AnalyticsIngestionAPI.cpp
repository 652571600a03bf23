/*
 * Reads the analytics settings from the environment and posts one batch of events, reporting the
 * outcome through a callback. The endpoint is built from the base URL, and upload makes its
 * request with batchRequest. From then on the reply carries the exchange: the handlers and the
 * timer are tied to it, and it is deleted once finished.
 */
#include "Tessary/api/AnalyticsIngestionAPI.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace tessary {

std::optional<AnalyticsIngestionSettings> AnalyticsIngestionSettings::fromEnvironment()
{
    const QUrl url(qEnvironmentVariable(urlVariable), QUrl::StrictMode);
    const QString key = qEnvironmentVariable(projectKeyVariable).trimmed();
    const QString scheme = url.scheme();
    // An unset URL variable gives an empty QUrl, which is invalid and so ends here too.
    if (key.isEmpty() || !url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return std::nullopt;
    return AnalyticsIngestionSettings{url, key};
}

QUrl AnalyticsIngestionAPI::batchEndpoint(const QUrl& baseURL)
{
    QUrl url = baseURL;
    QString path = url.path();
    // A path of /in and one of /in/ both become /in/batch; an empty path becomes /batch.
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("batch"));
    return url;
}

QNetworkRequest AnalyticsIngestionAPI::batchRequest(const QUrl& endpoint)
{
    QNetworkRequest request(endpoint);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("User-Agent", "Tessary-iOS/1");
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void AnalyticsIngestionAPI::upload(QNetworkAccessManager& session, const QUrl& endpoint, const QByteArray& body,
                                   QObject* context, std::function<void(const PostHogUploadAnswer&)> done)
{
    QNetworkReply* reply = session.post(batchRequest(endpoint), body);
    QPointer<QObject> guard(context);
    // Only the head of the answer matters: its body never piles up.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
    // The request's transfer timeout starts over whenever bytes move, so this timer is what stops
    // a slow trickle at 15 seconds.
    QTimer::singleShot(timeout, reply, [reply] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, done = std::move(done)] {
        reply->deleteLater();
        if (!guard)
            return;
        PostHogUploadAnswer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            answer.status = status.toInt();
        // Qt reports a 404 or 503 as an error too, but there the server did answer, so it doesn't
        // count as a transport failure. No status at all, or a 200 cut off midway, does.
        answer.transportError = reply->error() != QNetworkReply::NoError && !(answer.status && *answer.status >= 300);
        answer.retryAfter = reply->rawHeader("Retry-After");
        done(answer);
    });
}

} // namespace tessary
