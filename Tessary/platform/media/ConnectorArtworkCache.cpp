/*
 * Each pair of address and side has one entry, which starts as loading and ends as ready or
 * failed. image() inserts it and calls load(), which reads the reply in a coroutine and sends the
 * bytes to the decoding pool. decoded() or failed() then writes the outcome and emits loaded,
 * which tells a view to call image() again. Entries are not removed, so a failure lasts as long as
 * the cache.
 */
#include "Tessary/platform/media/ConnectorArtworkCache.h"

#include "Tessary/platform/media/DecodingService.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/ReplyWait.h"
#include "TessaryCore/net/SessionFreeRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace tessary {

namespace {

constexpr qint64 maxSVGBytes = 256 * 1024;

// Runs on a decoding thread and touches no cache state. A null image is the failure signal that
// decoded() turns into State::failed.
QImage decodeArtwork(const QByteArray& bytes, int side)
{
    const QSize fit(side, side);
    // The kind is judged from the bytes, so a wrong content type does not matter. An XML prolog
    // before the svg element still passes, because "<svg" may stand anywhere in the text.
    if (bytes.trimmed().startsWith("<") && bytes.contains("<svg")) {
        // Both checks come before the parser sees the bytes. With the default limits a 300 KiB SVG
        // is downloaded in full and then refused here, while a raster picture of that size goes on
        // to be decoded.
        if (bytes.size() > maxSVGBytes || !ConnectorArtworkCache::isSelfContainedSVG(bytes))
            return {};
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid())
            return {};
        QImage image(fit, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so parts the drawing leaves uncovered would
        // show noise without this fill.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(fit)));
        return image;
    }
    // The SVG branch fills the whole square, but a raster picture is never enlarged: a 32 by 32
    // icon asked for at 64 stays 32 by 32.
    const Picture picture = DecodingService::decodeNow(bytes, PicturePurpose::thumbnail, fit);
    return picture.ok() ? picture.image : QImage();
}

} // namespace

ConnectorArtworkCache& ConnectorArtworkCache::shared()
{
    // The object is never deleted, so its destructor does not run during static destruction at
    // exit.
    static ConnectorArtworkCache* cache = new ConnectorArtworkCache();
    return *cache;
}

ConnectorArtworkCache::ConnectorArtworkCache(Limits limits, QObject* parent,
                                             std::unique_ptr<QNetworkAccessManager> network)
    : QObject(parent), limits_(limits), network_(
                                            [deadline = limits_.deadline](QNetworkAccessManager& network) {
                                                // Without a cookie jar, no cookies are sent or
                                                // stored.
                                                network.setCookieJar(nullptr);
                                                // A redirect is not followed, so it ends as a status
                                                // outside 200 to 299 and counts as failed. The
                                                // address that isWebAddress() checked is therefore
                                                // the one that is fetched.
                                                network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
                                                network.setTransferTimeout(static_cast<int>(deadline.count()));
                                            },
                                            std::shared_ptr<QNetworkAccessManager>(std::move(network)))
{
}

ConnectorArtworkCache::~ConnectorArtworkCache()
{
    // The reads still waiting wake now, while their manager lives, and find the cache going.
    closing_ = true;
    // The flag has to be set before this. A QPointer is cleared only in QObject's destructor,
    // which runs after this body, so a read woken here would still find a non-null cache.
    if (QNetworkAccessManager* network = network_.existing())
        abortReplies(*network);
}

bool ConnectorArtworkCache::isSelfContainedSVG(const QByteArray& bytes)
{
    // A NUL byte means a wide encoding the text checks below would not read; the parser would.
    if (bytes.contains('\0'))
        return false;
    const QString text = QString::fromUtf8(bytes);
    // References within the file pass, such as href="#a" or url(#a), while href="b.png" is
    // refused. A style element is refused whatever it contains.
    static const QRegularExpression outside(
        QStringLiteral(
            "<\\s*(image|script|foreignObject|style)\\b|href\\s*=\\s*[\"'](?!#)|url\\(\\s*[\"']?(?!#)|@import|"
            "<!ENTITY"),
        QRegularExpression::CaseInsensitiveOption);
    if (outside.match(text).hasMatch())
        return false;
    // A document type may only name the root: an internal subset declares entities and an external
    // identifier names a file or address, both from outside what is drawn.
    static const QRegularExpression doctype(QStringLiteral("<!DOCTYPE"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral("<!DOCTYPE\\s+[^\\s\\[>\"']+\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Each document type is matched at its own position, so a bare one cannot vouch for another
    // later in the text.
    for (auto found = doctype.globalMatch(text); found.hasNext();)
        if (!bare.match(text, found.next().capturedStart(), QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption)
                 .hasMatch())
            return false;
    return true;
}

bool ConnectorArtworkCache::isWebAddress(const QUrl& url)
{
    // QUrl lowercases the scheme, so one comparison is enough. Port -1 means that the address
    // names none.
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() && url.userInfo().isEmpty()
           && (url.port() == -1 || url.port() == 443);
}

QString ConnectorArtworkCache::key(const QUrl& url, int side)
{
    return QString::number(side) + u' ' + url.toString(QUrl::FullyEncoded);
}

bool ConnectorArtworkCache::busy() const
{
    for (const Entry& e : entries_)
        if (e.state == State::loading)
            return true;
    return false;
}

ConnectorArtworkCache::State ConnectorArtworkCache::state(const QUrl& url, int side) const
{
    const auto found = entries_.constFind(key(url, side));
    return found == entries_.cend() ? State::absent : found->state;
}

QImage ConnectorArtworkCache::image(const QUrl& url, int side)
{
    const QString k = key(url, side);
    auto found = entries_.find(k);
    if (found == entries_.end()) {
        // The entry must exist before load() runs: repaints during the download then find it and
        // start no second request, and load() may mark it failed at once.
        entries_.insert(k, Entry{State::loading, {}});
        load(url, side);
        return {};
    }
    return found->image;
}

void ConnectorArtworkCache::load(const QUrl& url, int side)
{
    const QString k = key(url, side);
    if (limits_.webOnly && !isWebAddress(url)) {
        entries_[k].state = State::failed;
        // Queued, so image() has returned to its caller before the signal arrives. With this as
        // the context, the call is dropped if the cache is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, url, side] { emit loaded(url, side); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    leaveSessionOut(request);
    QNetworkReply* reply = network_.manager().get(request);
    // Read as it arrives, capped in bytes and in time; a cut or oversized answer counts as failed.
    [](QPointer<ConnectorArtworkCache> self, QNetworkReply* reply, QUrl url, int side,
       ReadLimits limits) -> QCoro::Task<> {
        // The coroutine receives its state as parameters, which live in its frame. Captures would
        // live in the lambda object, which is gone after the first suspension.
        std::optional<QByteArray> body;
        try {
            body = co_await readWholeReply(reply, limits);
        } catch (const APIError&) {
        }
        // Deletion waits for the event loop, so the status and error can still be read below.
        reply->deleteLater();
        if (!self || self->closing_)
            co_return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A reply without an HTTP status reads as 0 and fails here, as does an empty 204.
        if (!body || body->isEmpty() || reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            self->failed(key(url, side), url, side);
            co_return;
        }
        ConnectorArtworkCache* cache = self;
        auto future = DecodingService::shared().run(
            [bytes = std::move(*body), side] { return decodeArtwork(bytes, side); }, cache);
        DecodingService::deliver(future, cache, [cache, url, side](const QImage& image) {
            cache->decoded(key(url, side), url, side, image);
        });
    }(QPointer<ConnectorArtworkCache>(this), reply, url, side, ReadLimits{limits_.maxBytes, limits_.deadline});
}

void ConnectorArtworkCache::failed(const QString& k, const QUrl& url, int side)
{
    // Only a loading entry can fail, so a finished result is not overwritten and loaded is not
    // emitted twice.
    if (auto e = entries_.find(k); e != entries_.end() && e->state == State::loading) {
        e->state = State::failed;
        emit loaded(url, side);
    }
}

void ConnectorArtworkCache::decoded(const QString& k, const QUrl& url, int side, const QImage& image)
{
    auto found = entries_.find(k);
    if (found == entries_.end())
        return;
    // Decodes that gave no picture count too; failed downloads do not.
    ++decodes_;
    found->state = image.isNull() ? State::failed : State::ready;
    found->image = image;
    emit loaded(url, side);
}

} // namespace tessary
