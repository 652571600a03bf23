#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace tessary {

struct ConnectorArtworkLimits {
    qint64 maxBytes = 512 * 1024;
    std::chrono::milliseconds deadline{15000};
};

// Catalogue artwork of connectors: fetched without the session's cookie or token, capped in
// bytes and time, decoded off the window's thread within a budget (raster through the decoding
// service, SVG with nothing outside the file), and kept decoded per address and size.
class ConnectorArtworkCache : public QObject {
    Q_OBJECT
public:
    using Limits = ConnectorArtworkLimits;
    enum class State { absent, loading, ready, failed };

    static ConnectorArtworkCache& shared();
    explicit ConnectorArtworkCache(Limits limits = {}, QObject* parent = nullptr);
    ~ConnectorArtworkCache() override;

    // The decoded picture, square at `side` pixels; a null image until it is ready. The first ask
    // starts the load; a failed one is not asked again.
    QImage image(const QUrl& url, int side);
    State state(const QUrl& url, int side) const;
    // How many pictures were decoded so far (a repaint decodes nothing).
    int decodes() const { return m_decodes; }
    // True while some picture is still on its way.
    bool busy() const;

    // SVG text that may be drawn: no pictures, links or styles from outside the file.
    static bool isSelfContainedSVG(const QByteArray& bytes);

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

    Limits m_limits;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QHash<QString, Entry> m_entries;
    int m_decodes = 0;
    bool m_closing = false;
};

} // namespace tessary
