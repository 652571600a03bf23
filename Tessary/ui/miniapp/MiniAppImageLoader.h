#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tessary {

// Fetches the pictures of reader content from the web: with no cookie, token or other stored
// credential, each transfer capped in bytes and in time, redirects only to addresses that pass the
// picture rule, and the bytes decoded off the window's thread with an allocation limit. Pictures
// live in memory only. A cut or oversized transfer is a failure, never a picture.
class MiniAppImageLoader : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 8LL * 1024 * 1024;
        std::chrono::milliseconds timeout{15000};
        int maxRedirects = 3;
    };

    explicit MiniAppImageLoader(QObject* parent = nullptr);
    MiniAppImageLoader(Limits limits, QObject* parent);
    ~MiniAppImageLoader() override;

    // Starts fetching an address that passes the picture rule; anything else fails at once. Each
    // address is fetched once; asking again while it runs or after it ended does nothing.
    void load(const QUrl& url);
    int inFlight() const { return int(replies_.size()); }

signals:
    void loaded(const QUrl& url, const QImage& image);
    void failed(const QUrl& url);

private:
    void finish(QNetworkReply* reply, const QUrl& url, std::optional<QByteArray> body);
    void decode(const QUrl& url, QByteArray bytes);

    Limits limits_;
    QNetworkAccessManager* network_;
    QHash<QNetworkReply*, QUrl> replies_;
    QSet<QUrl> asked_;
    bool closing_ = false;
};

} // namespace tessary
