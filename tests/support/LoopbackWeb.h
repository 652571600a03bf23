#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace tessary::test {

// Connects every https address without a port (443) to the stand-in's TLS listener instead, and
// trusts only the test's certificate: what the web is to pictures from outside, loopback is to the test.
class LoopbackWeb : public QNetworkAccessManager {
public:
    LoopbackWeb(quint16 port, QSslConfiguration tls) : port_(port), tls_(std::move(tls)) { }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override
    {
        QNetworkRequest request(original);
        QUrl url = request.url();
        if (url.port(443) == 443)
            url.setPort(port_);
        request.setUrl(url);
        request.setSslConfiguration(tls_);
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    quint16 port_;
    QSslConfiguration tls_;
};

} // namespace tessary::test
