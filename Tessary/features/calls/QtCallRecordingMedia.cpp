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
    : m_network(std::move(network))
{
    // The media part loads with the first recording played.
    if (MediaPart* media = MediaPart::shared())
        m_player = media->playback();
    if (m_player) {
        m_player->setEvents({
            .ready = [this] { setStatus(Status::ready); },
            .failed = [this] { setStatus(Status::failed); },
            .position = [this](qint64 ms) { reportPosition(ms, false); },
            .ended =
                [this] {
                    reportPosition(m_player->duration(), true);
                    emit ended();
                },
            .outputLost = [this] { emit outputLost(); },
        });
    }
    fetch(url, options);
}

QtCallRecordingMedia::~QtCallRecordingMedia()
{
    *m_alive = false;
    if (m_reply)
        m_reply->abort();
    if (m_player)
        m_player->setEvents({});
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
    if (!m_player) {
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
    QNetworkReply* reply = m_network->get(raw);
    m_reply = reply;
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
        if (!body || status < 200 || status > 299) {
            self->setStatus(Status::failed);
            co_return;
        }
        self->m_player->open(*body, url);
    }(this, m_alive, reply, url, ReadLimits{options.maxBytes, options.deadline});
}

void QtCallRecordingMedia::setStatus(Status status)
{
    // A failure is final for this recording.
    if (m_status == status || m_status == Status::failed)
        return;
    m_status = status;
    emit statusChanged();
}

void QtCallRecordingMedia::reportPosition(qint64 milliseconds, bool always)
{
    const double seconds = double(milliseconds) / 1000.0;
    if (!always && m_lastTick >= 0 && std::abs(seconds - m_lastTick) < tickSeconds)
        return;
    m_lastTick = seconds;
    emit positionTick(seconds);
}

void QtCallRecordingMedia::play(float rate)
{
    if (m_player)
        m_player->play(rate);
}

void QtCallRecordingMedia::pause()
{
    if (m_player)
        m_player->pause();
}

void QtCallRecordingMedia::setRate(float rate)
{
    if (m_player)
        m_player->setRate(rate);
}

void QtCallRecordingMedia::seek(double seconds)
{
    if (!m_player)
        return;
    const auto milliseconds = qint64(std::llround(seconds * 1000.0));
    m_player->seek(milliseconds);
    reportPosition(milliseconds, true);
}

std::optional<double> QtCallRecordingMedia::duration() const
{
    const qint64 milliseconds = m_player ? m_player->duration() : 0;
    if (milliseconds <= 0)
        return std::nullopt;
    return double(milliseconds) / 1000.0;
}

} // namespace tessary
