/*
 * Sends one HTTP request and blocks until its reply ends, then hands back status, body and headers
 * as plain values; http() drives the exchange() coroutine through runTask.
 */
#include "tests/support/Http.h"

#include "tests/support/RunTask.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tessary::test {
namespace {

// Taken by value so the coroutine frame owns its arguments across the co_await.
QCoro::Task<HttpResult> exchange(QByteArray method, QUrl url, QByteArray body,
                                 QList<QPair<QByteArray, QByteArray>> headers)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto& [key, value] : headers)
        request.setRawHeader(key, value);
    // Declared after the manager so it is destroyed first; the manager, as its parent, would
    // otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    co_await reply.get();
    HttpResult result;
    // With no HTTP response, as on a refused connection, the attribute is invalid and this gives
    // 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs())
        result.headers.append(pair);
    co_return result;
}

} // namespace

QJsonObject HttpResult::json() const
{
    // Malformed JSON or a top-level array gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

QByteArray HttpResult::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpResult http(const QByteArray& method, const QUrl& url, const QByteArray& body,
                const QList<QPair<QByteArray, QByteArray>>& headers)
{
    return runTask(exchange(method, url, body, headers));
}

} // namespace tessary::test
