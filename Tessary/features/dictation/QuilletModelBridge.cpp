// The watcher of the keyboard's requests and its reaction pass.
#include "Tessary/features/dictation/QuilletModel.h"

#include <QFileSystemWatcher>

namespace tessary {

void QuilletModel::watchBridge(CancellationToken stop)
{
    if (m_running || stop.isCancelled())
        return;
    m_running = true;
    m_watchStop = stop;
    if (m_services.bridge) {
        const QString folder = m_services.bridge->directory();
        try {
            m_services.bridge->read(); // makes the folder
        } catch (const std::exception&) {
        }
        m_folderWatch = new QFileSystemWatcher(QStringList{folder}, this);
        connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
            // Our own writes land in the folder too; only the keyboard's wake the watcher.
            if (m_services.bridge && m_services.bridge->changedSinceOwnWrite())
                wake();
        });
    }
    QPointer<QuilletModel> self(this);
    stop.onCancel([self] {
        if (!self)
            return;
        self->m_running = false;
        self->m_ticker.stop();
        delete self->m_folderWatch;
        self->m_folderWatch = nullptr;
    });
    wake();
}

void QuilletModel::bridgeChanged()
{
    wake();
}

void QuilletModel::wake()
{
    if (!m_running)
        return;
    m_wakePending = true;
    if (!m_passRunning)
        runPasses();
}

QCoro::Task<> QuilletModel::runPasses()
{
    QPointer<QuilletModel> self(this);
    m_passRunning = true;
    while (self && m_running && m_wakePending) {
        m_wakePending = false;
        co_await refreshFromBridge();
        if (!self)
            co_return;
        m_services.analytics->flush();
    }
    if (self) {
        m_passRunning = false;
        updateTicker();
    }
}

void QuilletModel::updateTicker()
{
    // The 0.2 s tick runs only while the keyboard waits on us: a request or session under way, or
    // a warm engine whose heartbeat and idle release need passes. Otherwise only notices wake us.
    const bool pending =
        m_running && isAdmitted() && !m_accountBusy && (m_engineReady || (m_current && isBusy(m_current->phase)));
    if (pending && !m_ticker.isActive())
        m_ticker.start();
    else if (!pending)
        m_ticker.stop();
}

QCoro::Task<> QuilletModel::refreshFromBridge()
{
    QPointer<QuilletModel> self(this);
    if (!m_services.bridge || !m_account || !isAdmitted() || m_accountBusy)
        co_return;
    const QString keyboardProblem = QStringLiteral("Couldn't connect the keyboard. Reopen Quibb.");
    BridgeState record;
    try {
        record = m_services.bridge->read();
    } catch (const std::exception&) {
        setProblem(keyboardProblem);
        co_return;
    }
    const QUuid user = m_account->userID;
    if (record.accountID != user)
        co_return;

    DictationStyle style = DictationStyle::original();
    if (record.defaultStyle)
        style = record.defaultStyle->isCustom() ? *record.defaultStyle
                                                : DictationStyle::saved(record.defaultStyle->rawValue());
    applyDefaultStyle(style, user);
    assign(m_customStyles, record.customStyles.value_or(std::vector<DictationStyle>{}));
    assign(m_current, record.session);

    if (record.stopRequested) {
        co_await stopEngine();
        co_return;
    }

    const ReferenceTime at = now();
    if (const std::optional<DictationSession>& session = record.session) {
        switch (session->phase) {
        case Phase::requested:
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
            if (m_services.audio->writeFailed()) {
                co_await interrupt();
                co_return;
            }
            if (m_recordingStarted && at.secondsSince(*m_recordingStarted) >= recordingLimit)
                setSessionPhase(Phase::finishRequested, {Phase::recording});
            break;
        case Phase::finishRequested: co_await finishRecording(*session); break;
        case Phase::cancelled:
            if (!m_operation && !m_recordingStarted)
                break;
            cancelOperation();
            dropLiveStream();
            co_await m_services.audio->finish();
            if (!self)
                co_return;
            m_recordingStarted.reset();
            if (m_services.files)
                m_services.files->removeRecording(session->id);
            m_deadline = now() + warmPeriod;
            break;
        case Phase::retryRequested:
            if (!m_operation)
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

    if (m_engineReady) {
        bool write = m_current && (m_current->phase == Phase::recording || m_current->phase == Phase::finishRequested);
        if (!write) {
            if (m_deadline && *m_deadline <= now()) {
                co_await m_services.audio->stop();
                if (!self)
                    co_return;
                m_engineReady = false;
                m_deadline.reset();
            }
            write = !m_engineReady || !record.heartbeat || now().secondsSince(*record.heartbeat) >= 1;
        }
        if (write) {
            try {
                const ReferenceTime stamp = now();
                const bool ready = m_engineReady;
                const std::optional<ReferenceTime> deadline = m_deadline;
                const float level = m_services.audio->level();
                m_services.bridge->change([&](BridgeState& state) {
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

    assign(m_isWarm, m_engineReady);
    if (!m_engineReady)
        assign(m_showKeyboardReturnHint, false);

    if (record.observations && !record.observations->empty()) {
        std::vector<RoradedObservation> drained;
        try {
            const ReferenceTime stamp = now();
            drained =
                m_services.bridge->change([&](BridgeState& state) { return state.drainObservations(user, stamp); });
        } catch (const std::exception&) {
            setProblem(keyboardProblem);
            co_return;
        }
        for (const RoradedObservation& observation : drained)
            m_services.analytics->record(observation);
    }
}

} // namespace tessary
