#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QUrl>

namespace tessary::test {

struct HttpResult {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QJsonObject json() const;
    QByteArray header(const QByteArray& name) const;
};

// One plain HTTP exchange over loopback, for testing the stand-in itself.
HttpResult http(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                const QList<QPair<QByteArray, QByteArray>>& headers = {});

} // namespace tessary::test
