#include "TessaryCore/calls/ConversationCallPlayback.h"

#include "TessaryCore/conversation/store/EventLoopYield.h"

#include <algorithm>
#include <cmath>

namespace tessary {

ConversationCallPlayback::ConversationCallPlayback(CallRecordingMediaFactory factory, Neighbours neighbours,
                                                   QObject* parent)
    : ChangeNotifier(parent), m_factory(std::move(factory)), m_neighbours(std::move(neighbours))
{
}

ConversationCallPlayback::~ConversationCallPlayback()
{
    if (m_media)
        m_media->disconnect(this);
}

ConversationCallPlayback& ConversationCallPlayback::shared()
{
    static ConversationCallPlayback* playback = new ConversationCallPlayback();
    return *playback;
}

LiveVoice::State ConversationCallPlayback::liveVoiceState() const
{
    return m_neighbours.liveVoiceState ? m_neighbours.liveVoiceState() : LiveVoice::State::idle;
}

void ConversationCallPlayback::prepare(const PhoneCallDetail& call, const QString& ownerToken)
{
    const std::optional<QUrl> url = call.audioURL();
    if (!url || !m_factory)
        return;
    if (m_callID == call.callID && m_ownerToken == ownerToken)
        return;
    stop(false);

    std::unique_ptr<CallRecordingMedia> media = m_factory(*url);
    if (!media)
        return;
    m_media = std::move(media);
    m_callID = call.callID;
    m_ownerToken = ownerToken;
    m_title = call.title();
    m_duration = call.durationSeconds.value_or(0);
    m_loading = true;

    const qint64 generation = m_generation.value();
    CallRecordingMedia* loaded = m_media.get();
    connect(loaded, &CallRecordingMedia::statusChanged, this, [this, generation] { statusChanged(generation); });
    connect(loaded, &CallRecordingMedia::positionTick, this,
            [this, generation](double seconds) { tick(generation, seconds); });
    connect(loaded, &CallRecordingMedia::ended, this, [this, generation] {
        if (m_generation.isCurrent(generation))
            pause();
    });
    connect(loaded, &CallRecordingMedia::outputLost, this, [this, generation] {
        if (m_generation.isCurrent(generation))
            pause();
    });
    emit changed();
    statusChanged(generation);
}

void ConversationCallPlayback::statusChanged(qint64 generation)
{
    if (!m_generation.isCurrent(generation) || !m_media)
        return;
    const CallRecordingMedia::Status status = m_media->status();
    assign(m_loading, status == CallRecordingMedia::Status::unknown);
    assign(m_failed, status == CallRecordingMedia::Status::failed);
    if (m_failed)
        pause();
}

void ConversationCallPlayback::tick(qint64 generation, double seconds)
{
    if (!m_generation.isCurrent(generation) || !m_media)
        return;
    assign(m_position, std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
    if (const std::optional<double> length = m_media->duration(); length && std::isfinite(*length) && *length > 0)
        assign(m_duration, *length);
}

void ConversationCallPlayback::play()
{
    if (!m_media || !m_ownerToken || m_failed)
        return;
    if (liveVoiceState() != LiveVoice::State::idle) {
        pause();
        return;
    }
    m_playRequest.advance();
    if (m_neighbours.cancelHelperDictation)
        m_neighbours.cancelHelperDictation();
    auto recording = GenerationGuard(this, {&m_generation});
    auto request = GenerationGuard(this, {&m_generation, &m_playRequest});
    runPlay(std::move(recording), std::move(request), m_media.get());
}

QCoro::Task<> ConversationCallPlayback::runPlay(GenerationGuard recording, GenerationGuard request,
                                                CallRecordingMedia* media)
{
    // The decision is made now; the work follows from the event loop.
    co_await yieldToEventLoop();
    if (!request.ownerAlive())
        co_return;
    if (m_neighbours.stopKeyboardDictation) {
        auto stopping = m_neighbours.stopKeyboardDictation();
        co_await std::move(stopping);
        if (!request.ownerAlive())
            co_return;
    }
    const auto current = [&] { return request.isCurrent() && m_media.get() == media; };
    if (!current() || liveVoiceState() != LiveVoice::State::idle)
        co_return;

    bool active = true;
    if (m_neighbours.activateAudio) {
        auto activating = m_neighbours.activateAudio();
        active = co_await std::move(activating);
        if (!request.ownerAlive())
            co_return;
    }
    if (!active) {
        // Only a stop or a new recording makes the failure someone else's.
        if (recording.isCurrent()) {
            assign(m_failed, true);
            assign(m_playing, false);
        }
        co_return;
    }
    if (!current())
        co_return;
    if (m_duration > 0 && m_position >= m_duration - 0.1)
        seek(0);
    m_media->play(m_speed);
    assign(m_playing, true);
}

void ConversationCallPlayback::pause()
{
    m_playRequest.advance();
    if (m_media)
        m_media->pause();
    assign(m_playing, false);
}

void ConversationCallPlayback::seek(double seconds)
{
    if (!std::isfinite(seconds) || !(m_duration > 0))
        return;
    assign(m_position, std::clamp(seconds, 0.0, m_duration));
    if (m_media)
        m_media->seek(m_position);
}

void ConversationCallPlayback::setSpeed(float speed)
{
    assign(m_speed, speed);
    if (m_playing && m_media)
        m_media->setRate(m_speed);
}

void ConversationCallPlayback::stop(bool deactivateSession)
{
    Q_UNUSED(deactivateSession);
    if (!m_media)
        return;
    m_generation.advance();
    m_playRequest.advance();
    CallRecordingMedia* media = m_media.release();
    media->disconnect(this);
    media->pause();
    // It may be reporting to us right now; it goes once it has returned.
    media->deleteLater();
    m_callID.reset();
    m_ownerToken.reset();
    m_playing = false;
    m_loading = false;
    m_failed = false;
    m_position = 0;
    m_duration = 0;
    emit changed();
}

} // namespace tessary
