#pragma once

#include <QHash>
#include "TessaryCore/net/LazyNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>

namespace tessary {

struct ConnectorArtworkLimits {
    qint64 maxBytes = 512 * 1024;
    std::chrono::milliseconds deadline{15000};
    // Only addresses on the open web: https, port 443 or none, no user name or password. Others
    // fail without a request.
    bool webOnly = false;
};

// Artwork from outside (the connectors' catalogue, Notion's page icons): fetched by a network
// manager of its own without the session's cookie, token or a referrer, capped in bytes and time,
// decoded off the window's thread within a budget (raster through the decoding service, SVG only
// once it refers to nothing outside itself), and kept decoded per address and size.
class ConnectorArtworkCache : public QObject {
    Q_OBJECT
public:
    using Limits = ConnectorArtworkLimits;
    enum class State { absent, loading, ready, failed };

    static ConnectorArtworkCache& shared();
    // `network` replaces the cache's own network manager (tests route a host elsewhere).
    explicit ConnectorArtworkCache(Limits limits = {}, QObject* parent = nullptr,
                                   std::unique_ptr<QNetworkAccessManager> network = nullptr);
    ~ConnectorArtworkCache() override;

    // The decoded picture, square at `side` pixels; a null image until it is ready. The first ask
    // starts the load; a failed one is not asked again.
    QImage image(const QUrl& url, int side);
    State state(const QUrl& url, int side) const;
    // How many pictures were decoded so far (a repaint decodes nothing).
    int decodes() const { return decodes_; }
    // True while some picture is still on its way.
    bool busy() const;

    // SVG text that may be drawn: no pictures, links or styles from outside the file.
    static bool isSelfContainedSVG(const QByteArray& bytes);
    // An address the web-only rule lets through.
    static bool isWebAddress(const QUrl& url);

signals:
    void loaded(const QUrl& url, int side);

private:
    struct Entry {
        State state = State::absent;
        QImage image;
    };
    static QString key(const QUrl& url, int side);
    void load(const QUrl& url, int side);
    void decoded(const QString& key, const QUrl& url, int side, const QImage& image);
    void failed(const QString& key, const QUrl& url, int side);

    Limits limits_;
    LazyNetworkAccess network_;
    QHash<QString, Entry> entries_;
    int decodes_ = 0;
    bool closing_ = false;
};

} // namespace tessary
