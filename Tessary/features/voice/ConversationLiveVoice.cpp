/*
 * Runs one live voice call at a time, from the microphone question to the closing of the backend
 * session. start() obtains permission, an offer from the transport, a session and its answer;
 * events from the transport then make the call live or end it. What belongs to one call sits in a
 * shared Call object, and the start-up steps check isCurrent() after their waits, since end() may
 * have dropped the call meanwhile. end() resets the visible state at once and leaves the slow part
 * to closeCall(), which the next start() waits for before it opens its own session.
 */
#include "Tessary/features/voice/ConversationLiveVoice.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/LiveVoiceAPI.h"
#include "Tessary/features/voice/PendingVoiceDiagnostics.h"
#include "Tessary/features/voice/VoiceLog.h"
#include "Tessary/platform/VoiceMediaPart.h"
#include "Tessary/platform/VoiceAudioSession.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/CodedError.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "TessaryCore/voice/MicrophoneNotice.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QThread>

namespace tessary {

namespace {

using Name = VoiceDiagnosticEvent::Name;
using Stage = VoiceDiagnosticEvent::Stage;

VoiceDiagnosticEvent diagnosticEvent(Name name, std::map<QString, double> metrics = {})
{
    return VoiceDiagnosticEvent{name, 0, 0, Stage::permission, std::move(metrics), {}, {}, {}, {}, {}};
}

// The transport of a real call. Against the local stand-in backend (a loopback base URL) ICE
// gathers the loopback address, where the stand-in's peer answers; the microphone and speaker
// may be replaced for headless runs.
std::shared_ptr<LiveVoiceTransport> makeDesktopTransport()
{
    ConversationWebRTCOptions options;
    const QUrl base = APIClient::shared().baseURL();
    // QHostAddress looks up no names, so "localhost" is not an address to it and has to be
    // compared as text.
    if (QHostAddress(base.host()).isLoopback() || base.host() == u"localhost")
        options.localAddresses = {QStringLiteral("127.0.0.1")};
    // A variable that is set but empty counts as not set. With a replacement microphone,
    // permission is granted without asking.
    if (const QByteArray microphone = qgetenv("TESSARY_VOICE_MICROPHONE"); !microphone.isEmpty()) {
        options.microphone = QString::fromUtf8(microphone);
        options.microphonePermission = [] { return true; };
    }
    if (const QByteArray speaker = qgetenv("TESSARY_VOICE_SPEAKER"); !speaker.isEmpty()) {
        // The call plays to the given sink, not to the desktop's devices, which may not exist.
        static SilentVoiceAudioSession headless;
        options.speaker = QString::fromUtf8(speaker);
        // The option holds a plain address, so the audio session is static and outlives the
        // transport that uses it.
        options.audio = &headless;
    }
    return VoiceMediaPart::callTransport(std::move(options));
}

// What a call stood in for by a test holds: nothing to start, close or post.
class InertTransport : public LiveVoiceTransport {
public:
    QCoro::Task<bool> requestMicrophonePermission() override { co_return false; }
    // This is not a coroutine, so the exception leaves the call itself before there is a task to
    // await. A caller must have the call inside its try block, as start() does.
    QCoro::Task<QString> start() override { throw URLError::make(URLError::cancelled); }
    QCoro::Task<> answer(QString) override { co_return; }
    void setMuted(bool) override { }
    void selectAudioOutput(const LiveVoiceAudioOutput&) override { throw URLError::make(URLError::cancelled); }
    void close() override { }
};

class InertClient : public LiveVoiceClient {
public:
    QCoro::Task<LiveVoiceAnswer> createSession(QUuid, QString, QString, QString) override
    {
        throw URLError::make(URLError::cancelled);
    }
    QCoro::Task<std::unique_ptr<LiveVoiceEventStream>> events(QUuid, QString, CancellationToken) override
    {
        throw URLError::make(URLError::cancelled);
    }
    QCoro::Task<> close(QUuid, QString) override { co_return; }
    QCoro::Task<> uploadDiagnostics(QUuid, std::vector<VoiceDiagnosticEvent>, QString) override { co_return; }
};

} // namespace

ConversationLiveVoice& ConversationLiveVoice::shared()
{
    // The state is not locked, so it belongs to the application's thread. The check passes while
    // no application object exists.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    // Made on first use and kept for the life of the process, so its destructor does not run
    // during static teardown.
    static ConversationLiveVoice* instance = [] {
        Dependencies deps;
        deps.client = &LiveVoiceAPI::shared();
        deps.makeTransport = makeDesktopTransport;
        deps.diagnostics.saved = &PendingVoiceDiagnostics::shared();
        return new ConversationLiveVoice(std::move(deps));
    }();
    return *instance;
}

ConversationLiveVoice::ConversationLiveVoice(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies))
{
    // Without a clock of its own, the diagnostics use the call's, so one clock given from outside
    // drives both.
    if (!deps_.diagnostics.clock)
        deps_.diagnostics.clock = deps_.clock;
}

ConversationLiveVoice::~ConversationLiveVoice()
{
    // Only local work is done here; the backend is not asked to close. waitForPrevious(),
    // connectTimeout() and followEvents() hold a QPointer to this object and stop once it is null.
    if (call_) {
        QObject::disconnect(call_->activityWatch);
        call_->transport->close();
    }
}

QString ConversationLiveVoice::stateName(State state)
{
    switch (state) {
    case State::idle: return QStringLiteral("idle");
    case State::permission: return QStringLiteral("permission");
    case State::finishingPrevious: return QStringLiteral("finishingPrevious");
    case State::connecting: return QStringLiteral("connecting");
    case State::live: return QStringLiteral("live");
    case State::ending: return QStringLiteral("ending");
    }
    // The switch has no default, so a compiler can point out a state that was added but not named.
    // The empty string is for a value outside the enumeration.
    return {};
}

bool ConversationLiveVoice::audioRouteAvailable() const
{
    return audioReady_ && (state_ == State::finishingPrevious || state_ == State::connecting || state_ == State::live);
}

void ConversationLiveVoice::record(const CallPtr& call, Name name, std::map<QString, double> metrics)
{
    call->diagnostics->record(diagnosticEvent(name, std::move(metrics)));
}

void ConversationLiveVoice::recordFailure(const CallPtr& call, Name name, std::exception_ptr error)
{
    // Throwing the stored exception again recovers its type. Anything not derived from
    // std::exception is recorded with error code 0.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        call->diagnostics->record(VoiceDiagnosticEvent::failure(name, e));
    } catch (...) {
        call->diagnostics->record(diagnosticEvent(name, {{QStringLiteral("error_code"), 0}}));
    }
}

// Takes a call from idle up to the applied answer. The visible state is set before the first wait,
// so end() can stop the call at any later point; the steps after each wait must allow for that.
QCoro::Task<> ConversationLiveVoice::start(QString token, QString sessionID, ConversationStore* store,
                                           StartSource source)
{
    // No wait stands between this check and the setState() below, so another start() from the
    // event loop cannot get past it in the meantime.
    if (state_ != State::idle)
        co_return;
    // Set while an earlier call is still closing. Copies of a Completion share one result, so this
    // copy still resolves if closing_ is replaced or reset.
    const std::optional<Completion<bool>> previous = closing_;
    if (deps_.cancelHelperDictation)
        deps_.cancelHelperDictation();
    // Silences the call that is still closing. Example: end() took generation 5, this makes it 6,
    // and closeCall() then finds 6 instead of 5 and neither sets a notice nor raises the finalized
    // version.
    ++lifecycle_;
    setSharedItems({});
    setMinimized(false);
    setResults(ConversationLiveResults(false));
    if (deps_.stopCallPlayback)
        deps_.stopCallPlayback();

    auto call = std::make_shared<Call>();
    call->transport = deps_.makeTransport();
    call->token = token;
    call->source = source;
    call->diagnostics = std::make_unique<VoiceDiagnosticReporter>(*deps_.client, token, sessionID, deps_.diagnostics);
    const std::shared_ptr<LiveVoiceTransport> transport = call->transport;

    setAudioReady(false);
    setCall(call);
    setNotice(std::nullopt);
    setMuted(false);
    setStartedAt(std::nullopt);
    setState(previous ? State::finishingPrevious : State::permission);

    if (deps_.stopKeyboardDictation)
        co_await deps_.stopKeyboardDictation();
    // The call may have been ended while dictation was stopping.
    if (!isCurrent(call) || state_ == State::idle)
        co_return;

    setActivityContent({});
    call->activityStore = store;
    // Taken after the check above, so a call ended during that wait leaves no lease behind. end()
    // gives it back.
    call->activityLease = store ? std::optional<QUuid>(store->retainForVoiceActivity()) : std::nullopt;
    trackActivityContent(call);
    record(call, Name::start_requested);

    // The transport stores these callbacks and the Call owns the transport. A strong pointer here
    // would close a circle, and neither would ever be freed.
    const std::weak_ptr<Call> weakCall = call;
    const QPointer<ConversationLiveVoice> self(this);
    transport->onDiagnostic = [weakCall](VoiceDiagnosticEvent e) {
        if (const auto c = weakCall.lock())
            c->diagnostics->record(std::move(e));
    };
    transport->onEvent = [self, weakCall](const QString& name) {
        if (const auto c = weakCall.lock(); c && self)
            self->handleTransportEvent(name, c);
    };

    const bool granted = co_await transport->requestMicrophonePermission();
    // end() has already closed the transport in this case, so close() must accept being called
    // again.
    if (!isCurrent(call)) {
        transport->close();
        co_return;
    }
    if (!granted) {
        record(call, Name::permission_denied);
        // Set before end(), which leaves notices alone; closeCall() does not replace one that is
        // already there.
        setNotice(QString::fromUtf8(MicrophoneNotice::voice));
        co_await end(false);
        co_return;
    }
    setState(previous ? State::finishingPrevious : State::connecting);
    // Not awaited: it only moves the visible state on when the earlier call has closed, while the
    // offer is prepared alongside.
    if (previous)
        waitForPrevious(self, call, *previous);
    record(call, Name::permission_granted);
    // The time starts after the permission question, so a slow answer from the user does not use
    // it up. Waiting for the previous call does count.
    connectTimeout(self, call, *deps_.clock, deps_.connectionTimeout);

    call->diagnostics->setStage(Stage::offer);
    QString offer;
    // A catch block cannot contain co_await, so the exception is kept and handled after it. The
    // later steps do the same.
    std::exception_ptr failure;
    try {
        offer = co_await transport->start();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await startupFailed(call, failure);
        co_return;
    }
    if (!isCurrent(call))
        co_return;
    record(call, Name::offer_ready);
    // The offer may be made early, but the new session is requested only after the previous one
    // has finished closing.
    if (previous) {
        co_await *previous;
        if (!isCurrent(call))
            co_return;
    }
    // This coroutine and waitForPrevious() wait for the same completion, and either may resume
    // first.
    if (state_ != State::connecting)
        setState(State::connecting);

    call->diagnostics->setStage(Stage::server);
    // The id is chosen on this side before the request, so there is something to close even if no
    // answer arrives.
    call->id = call->diagnostics->id();
    emit callChanged();
    const Completion<LiveVoiceAnswer> startup;
    // Kept in the call so that closeCall() can wait for the same request if the user ends the call
    // while it is under way.
    call->startup = startup;
    openSession(*deps_.client, *call->id, sessionID, offer, token, startup);
    std::optional<LiveVoiceAnswer> answer;
    try {
        answer = co_await startup;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await startupFailed(call, failure);
        co_return;
    }
    // Done before the isCurrent() check: the backend has opened the session, even for a call that
    // was ended meanwhile.
    call->startup.reset();
    call->diagnostics->enableUpload();
    record(call, Name::server_ready);
    call->id = answer->id;
    if (!isCurrent(call))
        co_return;
    emit callChanged();
    // Not awaited, so the event stream is being opened while the answer is applied.
    followEvents(self, call, *deps_.client, token, *answer, *deps_.clock);

    // Applying the answer does not make the call live. That happens on "session.started", and
    // until then connectTimeout() can still end the call.
    call->diagnostics->setStage(Stage::answer);
    try {
        co_await transport->answer(answer->sdp);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_await startupFailed(call, failure);
}

// Common end of a failed start. Diagnostics are uploaded only if the start got as far as an id.
// That id stays set after a failed session request, so closeCall() still sends a close for it.
QCoro::Task<> ConversationLiveVoice::startupFailed(CallPtr call, std::exception_ptr error)
{
    call->startup.reset();
    recordFailure(call, Name::startup_failed, error);
    if (call->id)
        call->diagnostics->enableUpload();
    // The call was already ended, perhaps with a new one running, so no notice is shown and end()
    // is not called.
    if (!isCurrent(call)) {
        call->transport->close();
        co_return;
    }
    qCInfo(lcVoice).noquote() << QStringLiteral("[LiveVoice] startup failed");
    setNotice(QStringLiteral("Could not start voice. Please try again."));
    co_await end(false);
}

QCoro::Task<> ConversationLiveVoice::waitForPrevious(QPointer<ConversationLiveVoice> self, CallPtr call,
                                                     Completion<bool> previous)
{
    co_await previous;
    // start() may have set the state already, or the call may be gone; only the unchanged waiting
    // state is moved on.
    if (self && self->isCurrent(call) && self->state_ == State::finishingPrevious)
        self->setState(State::connecting);
}

QCoro::Task<> ConversationLiveVoice::connectTimeout(QPointer<ConversationLiveVoice> self, CallPtr call, Clock& clock,
                                                    std::chrono::milliseconds after)
{
    // Cancelled by "session.started" and by end(). The copy taken here is what the sleep and the
    // check after it look at.
    const CancellationToken cancelled = call->timeout;
    co_await clock.sleep(after, cancelled);
    if (cancelled.isCancelled() || !self || !self->isCurrent(call))
        co_return;
    if (self->state_ != State::connecting && self->state_ != State::finishingPrevious)
        co_return;
    self->setNotice(QStringLiteral("Voice connection timed out. Please try again."));
    self->record(call, Name::connection_timeout);
    co_await self->end(false);
}

// Runs apart from start() so that the request outlives an ended call. Success and failure both
// settle `done`, because start() and closeCall() may be waiting on it.
QCoro::Task<> ConversationLiveVoice::openSession(LiveVoiceClient& client, QUuid id, QString sessionID, QString sdp,
                                                 QString token, Completion<LiveVoiceAnswer> done)
{
    try {
        done.resolve(co_await client.createSession(id, std::move(sessionID), std::move(sdp), std::move(token)));
    } catch (...) {
        done.fail(std::current_exception());
    }
}

// Reads the call's events until the call is dropped or an event says it ended. A stream that
// cannot be opened, fails or runs out is replaced by a new one after a pause.
QCoro::Task<> ConversationLiveVoice::followEvents(QPointer<ConversationLiveVoice> self, CallPtr call,
                                                  LiveVoiceClient& client, QString token, LiveVoiceAnswer answer,
                                                  Clock& clock)
{
    const CancellationToken cancel = call->results;
    const QString callID = uuidLower(answer.id);
    const auto stopped = [&] { return cancel.isCancelled() || !self || !self->isCurrent(call); };
    for (;;) {
        if (stopped())
            co_return;
        std::unique_ptr<LiveVoiceEventStream> stream;
        try {
            stream = co_await client.events(answer.id, token, cancel);
        } catch (...) {
        }
        while (stream) {
            std::optional<ConversationEvent> next;
            try {
                next = co_await stream->next();
            } catch (...) {
                // A failed read is treated like the end of the stream.
                next.reset();
            }
            if (stopped())
                co_return;
            if (!next)
                break; // a new stream after a pause
            // Events without a call id or with another call's id are skipped. Both sides are
            // compared in lower case.
            if (!next->voiceID || next->voiceID->toLower() != callID)
                continue;
            // An event replaces the whole list, so one without shared items empties it.
            self->setSharedItems(next->sharedItems.value_or(std::vector<ConversationVoiceSharedItem>{}));
            // A missing flag counts as not ended. This stops only the reading; the call itself
            // ends through the transport's events or end().
            if (next->ended == true)
                co_return;
        }
        // The pause prevents a tight loop while the stream cannot be opened. Cancelling cuts it
        // short, and the check at the top of the loop then stops.
        co_await clock.sleep(std::chrono::seconds(1), cancel);
    }
}

void ConversationLiveVoice::handleTransportEvent(const QString& name, const CallPtr& call)
{
    // A transport may still report after its call was dropped; such an event must not touch the
    // next call.
    if (!isCurrent(call))
        return;
    if (name == u"audio.ready") {
        setAudioReady(true);
    } else if (name == u"session.started") {
        call->timeout.cancel();
        // If the event comes twice, the first start time is kept and the shown duration does not
        // jump back.
        setStartedAt(startedAt_ ? startedAt_ : std::optional<QDateTime>(deps_.clock->now()));
        setState(State::live);
        call->diagnostics->setStage(Stage::live);
        record(call, Name::live_ready);
        activity_.update(activityContent_);
    } else if (name == u"session.closed") {
        record(call, Name::provider_closed);
        endLater();
    } else if (name == u"error") {
        record(call, Name::disconnected);
        // A notice already shown is kept, as it may give the earlier cause.
        if (!notice_)
            setNotice(QStringLiteral("Voice disconnected. You can check chat for updates."));
        endLater();
    } else if (state_ == State::live) {
        // Speaking is tracked only while live, so a late event cannot switch it on during
        // connecting.
        if (name == u"voice.speaking")
            setSpeaking(true);
        else if (name == u"voice.listening")
            setSpeaking(false);
    }
}

// The queued call belongs to this object, so Qt drops it if the object is destroyed first.
void ConversationLiveVoice::endLater()
{
    // The transport's callback returns before the call is torn down.
    QMetaObject::invokeMethod(
        this, [this] { end(false); }, Qt::QueuedConnection);
}

// Copies the store's activity into the call's content now and at each change of the store. Without
// a store nothing is followed, and toggleMute() alone updates the content.
void ConversationLiveVoice::trackActivityContent(const CallPtr& call)
{
    if (!isCurrent(call) || !call->activityStore)
        return;
    const auto refresh = [this, weak = std::weak_ptr<Call>(call)] {
        const CallPtr c = weak.lock();
        if (!c || !isCurrent(c) || !c->activityStore)
            return;
        const QuibbActivityState activity = c->activityStore->activityState();
        setActivityContent({muted_, activity.label, rawValue(activity.reaction),
                            activity.lifecycle == QuibbActivityLifecycle::reconnecting});
    };
    // The connection is kept in the call so that end() and the destructor can undo it.
    call->activityWatch = connect(call->activityStore.data(), &ConversationStore::changed, this, refresh);
    refresh();
}

// Ends the current call, if there is one. The visible state is idle before the first wait, so a
// new call may start while the backend still closes the old one; the task itself finishes once
// that close is done.
QCoro::Task<> ConversationLiveVoice::end(bool silently)
{
    // Lets closeCall() and the end of this method see whether a start() or another end() has come
    // since.
    const qint64 generation = ++lifecycle_;
    if (!call_)
        co_return;
    const CallPtr call = call_;
    record(call, Name::end_requested);
    // From here on isCurrent() fails for this call, so the coroutines that wake through the
    // cancellations below leave the state alone.
    setCall(nullptr);
    call->timeout.cancel();
    call->results.cancel();
    call->transport->close();
    setAudioReady(false);
    QObject::disconnect(call->activityWatch);
    if (call->activityLease && call->activityStore)
        call->activityStore->releaseVoiceActivity(*call->activityLease);
    call->activityStore = nullptr;
    setState(State::idle);
    setStartedAt(std::nullopt);
    setMuted(false);
    setSpeaking(false);
    setMinimized(false);
    setResults(ConversationLiveResults(false));
    setActivityContent({});
    call->diagnostics->setStage(Stage::close);

    const Completion<bool> closing;
    // Each close waits for the one before it. Example: if call B ends while call A is still
    // closing, B's closeCall() gets A's completion as `previous` and begins after it.
    const std::optional<Completion<bool>> previous = std::exchange(closing_, closing);
    closeCall(previous, call, silently, generation, closing);
    co_await closing;
    // After a later end(), closing_ holds that call's completion and must stay.
    if (lifecycle_ == generation && closing_)
        closing_.reset();
}

QCoro::Task<> ConversationLiveVoice::closeCall(std::optional<Completion<bool>> previous, CallPtr call, bool silently,
                                               qint64 generation, Completion<bool> done)
{
    if (previous)
        co_await *previous;
    // A session the backend opened while the user was ending is closed too.
    if (const auto startup = call->startup) {
        try {
            // The id from the answer replaces the one chosen before the request. If the start
            // failed, the earlier id stays and the close below is tried with it.
            call->id = (co_await *startup).id;
        } catch (...) {
        }
    }
    // Without an id the call never reached the server step, and the backend has nothing to close.
    if (call->id) {
        std::exception_ptr failure;
        try {
            co_await deps_.client->close(*call->id, call->token);
        } catch (...) {
            failure = std::current_exception();
        }
        // Worked out after the wait: a silent end, or one followed by another start() or end(),
        // leaves only diagnostics.
        const bool effects = !silently && lifecycle_ == generation;
        if (!failure) {
            record(call, Name::close_confirmed);
            if (effects) {
                ++finalizedCallVersion_;
                emit finalizedCallVersionChanged(finalizedCallVersion_);
            }
        } else {
            recordFailure(call, Name::close_failed, failure);
            // An earlier notice, such as the one about a timeout, says more about the cause and is
            // kept.
            if (effects && !notice_)
                setNotice(QStringLiteral("Voice ended. The last part of the transcript may still be saving."));
        }
    }
    // Reached after a failed close too. end(), the next start() and the next closeCall() wait for
    // this and would otherwise hang.
    done.resolve(true);
}

void ConversationLiveVoice::minimize()
{
    if (state_ != State::idle)
        setMinimized(true);
}

void ConversationLiveVoice::toggleMute()
{
    if (state_ != State::live || !call_)
        return;
    const bool muted = !muted_;
    // Set before the content is changed, because the store's refresh reads muted_ and would
    // otherwise bring back the old value.
    setMuted(muted);
    call_->transport->setMuted(muted);
    record(call_, Name::mute_changed, {{QStringLiteral("muted"), muted ? 1.0 : 0.0}});
    VoiceActivityAttributes::ContentState content = activityContent_;
    content.muted = muted;
    setActivityContent(std::move(content));
    activity_.update(activityContent_);
}

QCoro::Task<> ConversationLiveVoice::handleBackground()
{
    qCInfo(lcVoice).noquote() << QStringLiteral("[LiveVoice] background state=") + stateName(state_);
    const bool fromCar = call_ && call_->source == StartSource::carPlay;
    // A call still being set up ends when the application goes to the background, unless it was
    // started from carPlay. A live call carries on.
    if (!fromCar && (state_ == State::permission || state_ == State::finishingPrevious || state_ == State::connecting))
        co_await end(false);
}

void ConversationLiveVoice::setStateForTesting(State state, bool speaking,
                                               VoiceActivityAttributes::ContentState content)
{
    // A call under way has a call: one that starts, closes and posts nothing.
    if (state != State::idle && !call_) {
        // The reporter receives the client by reference, so the client is static and outlasts the
        // call.
        static InertClient client;
        auto call = std::make_shared<Call>();
        call->transport = std::make_shared<InertTransport>();
        call->diagnostics = std::make_unique<VoiceDiagnosticReporter>(
            client, QString(), QString(), VoiceDiagnosticsEnvironment{nullptr, deps_.clock, {}});
        setCall(std::move(call));
    } else if (state == State::idle) {
        setCall(nullptr);
    }
    setSpeaking(speaking);
    setActivityContent(std::move(content));
    // Set last, so that listeners to stateChanged find the call, the speaking flag and the content
    // already in place.
    setState(state);
}

// Like the setters below except setResults(), it does nothing for an equal value and stores a new
// one before emitting, so a slot reads the new value.
void ConversationLiveVoice::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

void ConversationLiveVoice::setStartedAt(std::optional<QDateTime> startedAt)
{
    if (startedAt_ == startedAt)
        return;
    startedAt_ = std::move(startedAt);
    emit startedAtChanged();
}

void ConversationLiveVoice::setMuted(bool muted)
{
    if (muted_ == muted)
        return;
    muted_ = muted;
    emit mutedChanged(muted);
}

void ConversationLiveVoice::setSpeaking(bool speaking)
{
    if (speaking_ == speaking)
        return;
    speaking_ = speaking;
    emit speakingChanged(speaking);
}

void ConversationLiveVoice::setActivityContent(VoiceActivityAttributes::ContentState content)
{
    if (activityContent_ == content)
        return;
    activityContent_ = std::move(content);
    emit activityContentChanged();
}

void ConversationLiveVoice::setSharedItems(std::vector<ConversationVoiceSharedItem> items)
{
    if (sharedItems_ == items)
        return;
    sharedItems_ = std::move(items);
    emit sharedItemsChanged();
}

void ConversationLiveVoice::setMinimized(bool minimized)
{
    if (minimized_ == minimized)
        return;
    minimized_ = minimized;
    emit minimizedChanged(minimized);
}

void ConversationLiveVoice::setNotice(std::optional<QString> notice)
{
    if (notice_ == notice)
        return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

void ConversationLiveVoice::setResults(ConversationLiveResults results)
{
    // Results are not compared, so the signal comes at each call, even when empty results replace
    // empty ones.
    results_ = std::move(results);
    emit resultsChanged();
}

void ConversationLiveVoice::setCall(CallPtr call)
{
    // Compares the pointer, not the content. A change inside the same call, such as a new id,
    // needs its own callChanged(), as in start().
    if (call_ == call)
        return;
    call_ = std::move(call);
    emit callChanged();
}

void ConversationLiveVoice::setAudioReady(bool ready)
{
    if (audioReady_ == ready)
        return;
    audioReady_ = ready;
    emit audioReadyChanged(ready);
}

} // namespace tessary
