#pragma once

#include "TessaryCore/base/CancellationToken.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>

namespace tessary {

// A request as the client builds it, before it becomes a QNetworkRequest: method, headers in
// the order they were set, body and time-out.
struct HTTPRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout{60000};
    // The largest answer read for this request, when it fits its endpoint better than the
    // client's own limit (which still applies when smaller).
    std::optional<qint64> maxAnswerBytes;
    // Sent at most once: Qt 6.4 sends a request again by itself when the connection closes before
    // the answer, a POST as well; a request with effects that must not be repeated fails instead.
    bool sentOnce = false;
    // Cancelling ends the exchange in flight; it then fails as a network error.
    std::optional<CancellationToken> cancel;

    // Replaces a header of the same name (compared without regard to case).
    void setHeader(const QByteArray& name, const QByteArray& value);
    std::optional<QByteArray> header(const QByteArray& name) const;
    // "Authorization: Bearer <token>"; throws APIError::unauthorized for a token that could not stand
    // in a header, so no such request is ever sent.
    void setBearer(const QString& token);

    // Redirects are never followed: the client sees the redirect answer itself, so a session
    // token can't travel to another origin.
    QNetworkRequest toNetworkRequest() const;
};

// The head of an HTTP answer.
struct HTTPResponse {
    int statusCode = 0;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;

    // Case-insensitive; none when missing.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

} // namespace tessary
