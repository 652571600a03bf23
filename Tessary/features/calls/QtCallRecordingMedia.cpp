/*
 * Downloads one recording into memory and plays it through the media part's player. The
 * constructor wires the player's events and starts the fetch; the body of a 2xx reply goes to the
 * player, whose events then drive the status, position and end signals. Without a player the
 * status turns to failed and the playback calls do nothing.
 */
#include "Tessary/features/calls/QtCallRecordingMedia.h"

#include "TessaryCore/net/LazyNetworkAccess.h"
#include "Tessary/api/HTTPRequest.h"
#include "Tessary/api/ReplyWait.h"

#include "Tessary/platform/MediaPart.h"
#include "TessaryCore/net/SessionFreeRequest.h"

#include <QNetworkAccessManager>

#include <cmath>

namespace tessary {

QtCallRecordingMedia::QtCallRecordingMedia(const QUrl& url, std::shared_ptr<QNetworkAccessManager> network,
                                           Options options)
    : network_(std::move(network))
{
    // The media part loads with the first recording played.
    if (MediaPart* media = MediaPart::shared())
        player_ = media->playback();
    if (player_) {
        player_->setEvents({
            .ready = [this] { setStatus(Status::ready); },
            .failed = [this] { setStatus(Status::failed); },
            .position = [this](qint64 ms) { reportPosition(ms, false); },
            .ended =
                [this] {
                    // Forced past the tick spacing, so listeners get the full length before the
                    // end is announced.
                    reportPosition(player_->duration(), true);
                    emit ended();
                },
            .outputLost = [this] { emit outputLost(); },
        });
    }
    fetch(url, options);
}

// The flag falls before abort(), because ending the reply can resume the waiting fetch, which must
// then see that the object is going. Clearing the events drops the callbacks that hold `this`.
QtCallRecordingMedia::~QtCallRecordingMedia()
{
    *alive_ = false;
    if (reply_)
        reply_->abort();
    if (player_)
        player_->setEvents({});
}

CallRecordingMediaFactory QtCallRecordingMedia::factory(Options options)
{
    // The network session is made with the first player, not with the factory at start.
    auto network = std::make_shared<LazyNetworkAccess>(
        [](QNetworkAccessManager& made) { made.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); });
    return [network, options](const QUrl& url) -> std::unique_ptr<CallRecordingMedia> {
        return std::make_unique<QtCallRecordingMedia>(url, network->shared(), options);
    };
}

void QtCallRecordingMedia::fetch(const QUrl& url, const Options& options)
{
    if (!player_) {
        // Nothing to play with: said on the next turn, once the caller listens.
        QMetaObject::invokeMethod(
            this, [this] { setStatus(Status::failed); }, Qt::QueuedConnection);
        return;
    }
    HTTPRequest request;
    request.url = url;
    request.timeout = options.deadline;
    QNetworkRequest raw = request.toNetworkRequest();
    if (options.tls)
        raw.setSslConfiguration(*options.tls);
    leaveSessionOut(raw);
    QNetworkReply* reply = network_->get(raw);
    reply_ = reply;
    // The lambda captures nothing and takes what it needs as parameters, which the coroutine
    // keeps; captures would die with the temporary lambda while the read is still awaited. `alive`
    // is shared, so it outlives the object.
    [](QtCallRecordingMedia* self, std::shared_ptr<bool> alive, QNetworkReply* reply, QUrl url,
       ReadLimits limits) -> QCoro::Task<> {
        ReplyPtr owned(reply);
        std::optional<QByteArray> body;
        try {
            auto reading = readWholeReply(reply, limits);
            body = co_await std::move(reading);
        } catch (...) {
        }
        if (!*alive)
            co_return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The factory's network does not follow redirects, so a 302 ends here as a failure, as
        // does a read that threw and left no body.
        if (!body || status < 200 || status > 299) {
            self->setStatus(Status::failed);
            co_return;
        }
        self->player_->open(*body, url);
    }(this, alive_, reply, url, ReadLimits{options.maxBytes, options.deadline});
}

void QtCallRecordingMedia::setStatus(Status status)
{
    // A failure is final for this recording.
    if (status_ == status || status_ == Status::failed)
        return;
    status_ = status;
    emit statusChanged();
}

// With a last tick of 1.0 s, 1.3 is dropped and 1.5 reported; a jump back of half a second or more
// also counts. The starting value of -1 lets the first position through.
void QtCallRecordingMedia::reportPosition(qint64 milliseconds, bool always)
{
    const double seconds = double(milliseconds) / 1000.0;
    if (!always && lastTick_ >= 0 && std::abs(seconds - lastTick_) < tickSeconds)
        return;
    lastTick_ = seconds;
    emit positionTick(seconds);
}

void QtCallRecordingMedia::play(float rate)
{
    if (player_)
        player_->play(rate);
}

void QtCallRecordingMedia::pause()
{
    if (player_)
        player_->pause();
}

void QtCallRecordingMedia::setRate(float rate)
{
    if (player_)
        player_->setRate(rate);
}

// 12.3456 s becomes 12346 ms. The target is reported at once, without waiting for the player's own
// position event.
void QtCallRecordingMedia::seek(double seconds)
{
    if (!player_)
        return;
    const auto milliseconds = qint64(std::llround(seconds * 1000.0));
    player_->seek(milliseconds);
    reportPosition(milliseconds, true);
}

// A length of zero or less gives no value, so callers never see a duration of 0 s.
std::optional<double> QtCallRecordingMedia::duration() const
{
    const qint64 milliseconds = player_ ? player_->duration() : 0;
    if (milliseconds <= 0)
        return std::nullopt;
    return double(milliseconds) / 1000.0;
}

} // namespace tessary
