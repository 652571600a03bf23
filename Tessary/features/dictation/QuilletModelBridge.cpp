// The watcher of the keyboard's requests and its reaction pass.
#include "Tessary/features/dictation/QuilletModel.h"

#include <QFileSystemWatcher>

namespace tessary {

// Follows the bridge record shared with the keyboard and reacts to what it says. watchBridge, a
// folder change or bridgeChanged calls wake, which starts runPasses unless a pass is already under
// way; runPasses then repeats refreshFromBridge until no wake is left. A pass mirrors the record
// into the model, acts on the session's phase, releases or reports the warm engine and drains the
// keyboard's telemetry. After the passes, updateTicker decides whether timed ones are needed. Once
// the stop token is cancelled, a wake does nothing.
void QuilletModel::watchBridge(CancellationToken stop)
{
    if (running_ || stop.isCancelled())
        return;
    running_ = true;
    watchStop_ = stop;
    if (services_.bridge) {
        const QString folder = services_.bridge->directory();
        try {
            services_.bridge->read(); // makes the folder
        } catch (const std::exception&) {
        }
        folderWatch_ = new QFileSystemWatcher(QStringList{folder}, this);
        connect(folderWatch_, &QFileSystemWatcher::directoryChanged, this, [this] {
            // Our own writes land in the folder too; only the keyboard's wake the watcher.
            if (services_.bridge && services_.bridge->changedSinceOwnWrite())
                wake();
        });
    }
    QPointer<QuilletModel> self(this);
    stop.onCancel([self] {
        if (!self)
            return;
        self->running_ = false;
        self->ticker_.stop();
        delete self->folderWatch_;
        self->folderWatch_ = nullptr;
    });
    wake();
}

void QuilletModel::bridgeChanged()
{
    wake();
}

void QuilletModel::wake()
{
    if (!running_)
        return;
    // Set even while a pass runs, because that pass may have read the record before this change.
    // Three wakes during one pass cost a single extra round.
    wakePending_ = true;
    if (!passRunning_)
        runPasses();
}

QCoro::Task<> QuilletModel::runPasses()
{
    QPointer<QuilletModel> self(this);
    passRunning_ = true;
    while (self && running_ && wakePending_) {
        // Cleared before the pass; clearing it afterwards would lose a wake that arrived during
        // the co_await.
        wakePending_ = false;
        co_await refreshFromBridge();
        if (!self)
            co_return;
        services_.analytics->flush();
    }
    if (self) {
        passRunning_ = false;
        updateTicker();
    }
}

void QuilletModel::updateTicker()
{
    // The 0.2 s tick runs only while the keyboard waits on us: a request or session under way, or
    // a warm engine whose heartbeat and idle release need passes. Otherwise only notices wake us.
    const bool pending =
        running_ && isAdmitted() && !accountBusy_ && (engineReady_ || (current_ && isBusy(current_->phase)));
    if (pending && !ticker_.isActive())
        ticker_.start();
    else if (!pending)
        ticker_.stop();
}

QCoro::Task<> QuilletModel::refreshFromBridge()
{
    QPointer<QuilletModel> self(this);
    if (!services_.bridge || !account_ || !isAdmitted() || accountBusy_)
        co_return;
    const QString keyboardProblem = QStringLiteral("Couldn't connect the keyboard. Reopen Quibb.");
    BridgeState record;
    try {
        record = services_.bridge->read();
    } catch (const std::exception&) {
        setProblem(keyboardProblem);
        co_return;
    }
    const QUuid user = account_->userID;
    // A record that belongs to another account is neither mirrored nor acted on.
    if (record.accountID != user)
        co_return;

    DictationStyle style = DictationStyle::original();
    if (record.defaultStyle)
        style = record.defaultStyle->isCustom() ? *record.defaultStyle
                                                : DictationStyle::saved(record.defaultStyle->rawValue());
    applyDefaultStyle(style, user);
    assign(customStyles_, record.customStyles.value_or(std::vector<DictationStyle>{}));
    assign(current_, record.session);

    // A stop request outranks the phase, so a session still marked requested is not started in
    // this pass.
    if (record.stopRequested) {
        co_await stopEngine();
        co_return;
    }

    const ReferenceTime at = now();
    if (const std::optional<DictationSession>& session = record.session) {
        switch (session->phase) {
        case Phase::requested:
            // A request aged exactly 30 s is still started, one aged 30.2 s fails. The activation
            // limit below is inclusive: it fails from 10 s on.
            if (at.secondsSince(session->createdAt) > requestExpiry)
                fail(*session, QStringLiteral("expired"));
            else
                co_await start(*session);
            break;
        case Phase::activated:
            if (at.secondsSince(session->activatedAt.value_or(session->updatedAt)) >= activationExpiry)
                fail(*session, QStringLiteral("expired"));
            break;
        case Phase::recording:
            if (services_.audio->writeFailed()) {
                co_await interrupt();
                co_return;
            }
            // Only the phase changes here. The local record still says recording, so the capture
            // is ended by a later pass that reads finishRequested.
            if (recordingStarted_ && at.secondsSince(*recordingStarted_) >= recordingLimit)
                setSessionPhase(Phase::finishRequested, {Phase::recording});
            break;
        case Phase::finishRequested: co_await finishRecording(*session); break;
        case Phase::cancelled:
            // The cancelled session can stay in the record for many passes. Without this check
            // each of them would push deadline_ another 300 s ahead, and the idle engine would
            // never be released.
            if (!operation_ && !recordingStarted_)
                break;
            cancelOperation();
            dropLiveStream();
            co_await services_.audio->finish();
            if (!self)
                co_return;
            recordingStarted_.reset();
            if (services_.files)
                services_.files->removeRecording(session->id);
            deadline_ = now() + warmPeriod;
            break;
        case Phase::retryRequested:
            // A transcription that is still running keeps its place; the phase stays
            // retryRequested until a pass finds operation_ empty.
            if (!operation_)
                beginTranscription(*session, true);
            break;
        case Phase::processing:
        case Phase::completed:
        case Phase::failed:
        case Phase::inserted: break;
        }
        if (!self)
            co_return;
    }

    if (engineReady_) {
        // While recording, each pass writes, so the keyboard gets a fresh level, and the idle
        // deadline is not looked at. Otherwise the heartbeat is renewed once it is 1 s old, about
        // every fifth pass at the 0.2 s tick.
        bool write = current_ && (current_->phase == Phase::recording || current_->phase == Phase::finishRequested);
        if (!write) {
            if (deadline_ && *deadline_ <= now()) {
                co_await services_.audio->stop();
                if (!self)
                    co_return;
                engineReady_ = false;
                deadline_.reset();
            }
            // An engine released just above forces a write, which clears the heartbeat and the
            // idle deadline from the record.
            write = !engineReady_ || !record.heartbeat || now().secondsSince(*record.heartbeat) >= 1;
        }
        if (write) {
            try {
                const ReferenceTime stamp = now();
                const bool ready = engineReady_;
                const std::optional<ReferenceTime> deadline = deadline_;
                const float level = services_.audio->level();
                services_.bridge->change([&](BridgeState& state) {
                    state.heartbeat = ready ? std::optional<ReferenceTime>(stamp) : std::nullopt;
                    state.idleDeadline = ready ? deadline : std::nullopt;
                    if (state.session && state.session->phase == Phase::recording)
                        state.session->level = level;
                });
            } catch (const std::exception&) {
                setProblem(keyboardProblem);
                co_return;
            }
        }
    }

    assign(isWarm_, engineReady_);
    if (!engineReady_)
        assign(showKeyboardReturnHint_, false);

    if (record.observations && !record.observations->empty()) {
        std::vector<RoradedObservation> drained;
        try {
            const ReferenceTime stamp = now();
            drained =
                services_.bridge->change([&](BridgeState& state) { return state.drainObservations(user, stamp); });
        } catch (const std::exception&) {
            setProblem(keyboardProblem);
            co_return;
        }
        // Recorded only after the bridge change went through; if it throws, nothing is reported
        // from this pass.
        for (const RoradedObservation& observation : drained)
            services_.analytics->record(observation);
    }
}

} // namespace tessary
