#include "Tessary/features/calls/QtCallRecordingMedia.h"

#include "Tessary/api/HTTPRequest.h"
#include "Tessary/api/ReplyWait.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QNetworkAccessManager>

#include <cmath>

namespace tessary {

QtCallRecordingMedia::QtCallRecordingMedia(const QUrl& url, std::shared_ptr<QNetworkAccessManager> network,
                                           Options options)
    : m_network(std::move(network))
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
    , m_devices(new QMediaDevices(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus media) {
        switch (media) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
            setStatus(Status::ready);
            break;
        case QMediaPlayer::InvalidMedia:
            setStatus(Status::failed);
            break;
        case QMediaPlayer::EndOfMedia:
            reportPosition(m_player->duration(), true);
            emit ended();
            break;
        default:
            break;
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            setStatus(Status::failed);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { reportPosition(ms, false); });
    // The output in use going away pauses playback, as unplugging headphones does.
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, [this] {
        const QAudioDevice current = m_output->device();
        if (current.isNull())
            return;
        for (const QAudioDevice& device : QMediaDevices::audioOutputs())
            if (device.id() == current.id())
                return;
        emit outputLost();
    });
    fetch(url, options);
}

QtCallRecordingMedia::~QtCallRecordingMedia()
{
    *m_alive = false;
    if (m_reply)
        m_reply->abort();
    m_player->stop();
}

CallRecordingMediaFactory QtCallRecordingMedia::factory(Options options)
{
    auto network = std::make_shared<QNetworkAccessManager>();
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return [network, options](const QUrl& url) -> std::unique_ptr<CallRecordingMedia> {
        return std::make_unique<QtCallRecordingMedia>(url, network, options);
    };
}

void QtCallRecordingMedia::fetch(const QUrl& url, const Options& options)
{
    HTTPRequest request;
    request.url = url;
    request.timeout = options.deadline;
    QNetworkRequest raw = request.toNetworkRequest();
    raw.setSslConfiguration(options.tls);
    raw.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    raw.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    raw.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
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
        self->m_buffer.setData(*body);
        self->m_buffer.open(QIODevice::ReadOnly);
        self->m_player->setSourceDevice(&self->m_buffer, url);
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
    m_player->setPlaybackRate(rate);
    m_player->play();
}

void QtCallRecordingMedia::pause()
{
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

void QtCallRecordingMedia::setRate(float rate)
{
    m_player->setPlaybackRate(rate);
}

void QtCallRecordingMedia::seek(double seconds)
{
    const auto milliseconds = qint64(std::llround(seconds * 1000.0));
    m_player->setPosition(milliseconds);
    reportPosition(milliseconds, true);
}

std::optional<double> QtCallRecordingMedia::duration() const
{
    const qint64 milliseconds = m_player->duration();
    if (milliseconds <= 0)
        return std::nullopt;
    return double(milliseconds) / 1000.0;
}

} // namespace tessary
