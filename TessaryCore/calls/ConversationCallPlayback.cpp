/*
 * Plays one call recording at a time through a media object that a factory makes. prepare() loads
 * it and connects its signals, play() takes the decision and leaves the work to the runPlay()
 * coroutine, and the media reports back through statusChanged() and tick() into the fields
 * listeners read. Media callbacks carry the generation they were connected under and are dropped
 * once a stop has moved it. The coroutine carries the play request as well, so a later play or
 * pause also ends it.
 */
#include "TessaryCore/calls/ConversationCallPlayback.h"

#include "TessaryCore/conversation/store/EventLoopYield.h"

#include <algorithm>
#include <cmath>

namespace tessary {

ConversationCallPlayback::ConversationCallPlayback(CallRecordingMediaFactory factory, Neighbours neighbours,
                                                   QObject* parent)
    : ChangeNotifier(parent), factory_(std::move(factory)), neighbours_(std::move(neighbours))
{
}

ConversationCallPlayback::~ConversationCallPlayback()
{
    // The counters are declared after media_ and so are destroyed before it; a signal the media
    // sent while being destroyed would otherwise reach a callback that reads them.
    if (media_)
        media_->disconnect(this);
}

ConversationCallPlayback& ConversationCallPlayback::shared()
{
    // Created once and never deleted, so no destructor runs at process exit.
    static ConversationCallPlayback* playback = new ConversationCallPlayback();
    return *playback;
}

LiveVoice::State ConversationCallPlayback::liveVoiceState() const
{
    return neighbours_.liveVoiceState ? neighbours_.liveVoiceState() : LiveVoice::State::idle;
}

void ConversationCallPlayback::prepare(const PhoneCallDetail& call, const QString& ownerToken)
{
    const std::optional<QUrl> url = call.audioURL();
    if (!url || !factory_)
        return;
    // callID_ is set only while media is loaded, so a match means there is nothing to do. A
    // recording that failed still counts as loaded until stop().
    if (callID_ == call.callID && ownerToken_ == ownerToken)
        return;
    // The old recording goes before the factory is asked, so it is gone even when the factory
    // returns nothing. The generation below must be read after this, since stop() moves it.
    stop(false);

    std::unique_ptr<CallRecordingMedia> media = factory_(*url);
    if (!media)
        return;
    media_ = std::move(media);
    callID_ = call.callID;
    ownerToken_ = ownerToken;
    title_ = call.title();
    // Stands in until tick() gets a usable length from the media itself.
    duration_ = call.durationSeconds.value_or(0);
    loading_ = true;

    const qint64 generation = generation_.value();
    CallRecordingMedia* loaded = media_.get();
    connect(loaded, &CallRecordingMedia::statusChanged, this, [this, generation] { statusChanged(generation); });
    connect(loaded, &CallRecordingMedia::positionTick, this,
            [this, generation](double seconds) { tick(generation, seconds); });
    connect(loaded, &CallRecordingMedia::ended, this, [this, generation] {
        if (generation_.isCurrent(generation))
            pause();
    });
    connect(loaded, &CallRecordingMedia::outputLost, this, [this, generation] {
        if (generation_.isCurrent(generation))
            pause();
    });
    emit changed();
    // The media may have settled its status before the signals were connected, so it is read once
    // here. If a listener of changed() stopped the player, the generation check drops this call.
    statusChanged(generation);
}

void ConversationCallPlayback::statusChanged(qint64 generation)
{
    if (!generation_.isCurrent(generation) || !media_)
        return;
    const CallRecordingMedia::Status status = media_->status();
    assign(loading_, status == CallRecordingMedia::Status::unknown);
    assign(failed_, status == CallRecordingMedia::Status::failed);
    // pause() also ends a play request that is still waiting in runPlay().
    if (failed_)
        pause();
}

void ConversationCallPlayback::tick(qint64 generation, double seconds)
{
    if (!generation_.isCurrent(generation) || !media_)
        return;
    // A time that is not finite, or is negative, becomes 0, so position_ can be compared and shown
    // without further checks.
    assign(position_, std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
    if (const std::optional<double> length = media_->duration(); length && std::isfinite(*length) && *length > 0)
        assign(duration_, *length);
}

void ConversationCallPlayback::play()
{
    if (!media_ || !ownerToken_ || failed_)
        return;
    if (liveVoiceState() != LiveVoice::State::idle) {
        pause();
        return;
    }
    // Moved before the guard is made, so an earlier runPlay() still waiting is outdated and only
    // this request can start the media.
    playRequest_.advance();
    if (neighbours_.cancelHelperDictation)
        neighbours_.cancelHelperDictation();
    // Both counters: a stop or a new recording ends the request and owns its failure; a later
    // decision ends it only.
    auto request = GenerationGuard(this, {&generation_, &playRequest_});
    runPlay(std::move(request), media_.get());
}

QCoro::Task<> ConversationCallPlayback::runPlay(GenerationGuard request, CallRecordingMedia* media)
{
    // The decision is made now; the work follows from the event loop.
    co_await yieldToEventLoop();
    // After a wait the player may be destroyed, so this check precedes each use of a member.
    if (!request.ownerAlive())
        co_return;
    if (neighbours_.stopKeyboardDictation) {
        auto stopping = neighbours_.stopKeyboardDictation();
        co_await std::move(stopping);
        if (!request.ownerAlive())
            co_return;
    }
    // Both counters must be unmoved and the same media still loaded. Live voice is checked again
    // because a call may have started during the waits.
    const auto current = [&] { return request.isCurrent() && media_.get() == media; };
    if (!current() || liveVoiceState() != LiveVoice::State::idle)
        co_return;

    bool active = true;
    if (neighbours_.activateAudio) {
        auto activating = neighbours_.activateAudio();
        active = co_await std::move(activating);
        if (!request.ownerAlive())
            co_return;
    }
    if (!active) {
        // Only a stop or a new recording makes the failure someone else's.
        if (request.owns(&ConversationCallPlayback::generation_)) {
            assign(failed_, true);
            assign(playing_, false);
        }
        co_return;
    }
    if (!current())
        co_return;
    // Within 0.1 s of the end counts as finished: with a duration of 60, position 59.95 restarts
    // from 0 while 59.8 resumes.
    if (duration_ > 0 && position_ >= duration_ - 0.1)
        seek(0);
    media_->play(speed_);
    assign(playing_, true);
}

void ConversationCallPlayback::pause()
{
    // Moved even without media, so a play still waiting for the audio doesn't start after the
    // pause.
    playRequest_.advance();
    if (media_)
        media_->pause();
    assign(playing_, false);
}

void ConversationCallPlayback::seek(double seconds)
{
    // Written as a negation so that a NaN duration is refused too.
    if (!std::isfinite(seconds) || !(duration_ > 0))
        return;
    // With a duration of 90, 120 becomes 90 and -5 becomes 0.
    assign(position_, std::clamp(seconds, 0.0, duration_));
    if (media_)
        media_->seek(position_);
}

void ConversationCallPlayback::setSpeed(float speed)
{
    assign(speed_, speed);
    // While paused the speed is only stored; runPlay() hands it to the media at the next start.
    if (playing_ && media_)
        media_->setRate(speed_);
}

void ConversationCallPlayback::stop(bool deactivateSession)
{
    Q_UNUSED(deactivateSession);
    if (!media_)
        return;
    generation_.advance();
    playRequest_.advance();
    // Ownership is given up here because deleteLater() deletes the object. The disconnect comes
    // before the pause, so nothing the pause reports comes back to this player.
    CallRecordingMedia* media = media_.release();
    media->disconnect(this);
    media->pause();
    // It may be reporting to us right now; it goes once it has returned.
    media->deleteLater();
    callID_.reset();
    ownerToken_.reset();
    // Set directly, with one changed() at the end, so listeners see the player fully cleared. The
    // speed and the title stay.
    playing_ = false;
    loading_ = false;
    failed_ = false;
    position_ = 0;
    duration_ = 0;
    emit changed();
}

} // namespace tessary
