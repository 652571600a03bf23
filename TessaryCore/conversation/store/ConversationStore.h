#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/conversation/ConversationActivity.h"
#include "TessaryCore/conversation/ConversationBrowser.h"
#include "TessaryCore/net/ConversationClient.h"
#include "TessaryCore/conversation/ConversationEvent.h"
#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/conversation/ConversationMessage.h"
#include "TessaryCore/conversation/ConversationPage.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/ConversationRequest.h"
#include "TessaryCore/conversation/ConversationSession.h"
#include "TessaryCore/conversation/ConversationSnapshot.h"
#include "TessaryCore/conversation/ConversationTimeline.h"
#include "TessaryCore/conversation/ConversationVoiceTranscript.h"
#include "TessaryCore/conversation/QuibbActivityState.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/conversation/store/ConversationItemOrder.h"
#include "TessaryCore/conversation/store/ConversationMessageList.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/RowChange.h"
#include "TessaryCore/conversation/store/StoreTaskHandle.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tessary {

class ConversationStoreTestAccess;

// The observable state of one chat: timeline, history paging, the live event stream with
// its reconnection, optimistic sends, cancellation and what the chat screen derives from them.
// Lives on the main thread. `changed(field)` is emitted only when a field's value changes,
// except for itemIndices, turnResult and recoveredRequest and in-place collection edits,
// which always announce. For messages and itemOrder, `rowsChanged` first tells which rows
// changed, so a list model can update just those. Work begun earlier is dropped by the four
// counters, never by locks.
class ConversationStore : public QObject {
    Q_OBJECT
public:
    enum class Field {
        messages,
        voiceCalls,
        browsers,
        itemOrder,
        itemIndices,
        finishedBrowserTurns,
        uploads,
        earlierDownloads,
        session,
        isLoadingInitial,
        isLoadingOlder,
        hasMoreBefore,
        isConnected,
        isSending,
        isCancelling,
        isResetting,
        errorMessage,
        activities,
        liveActivities,
        liveSession,
        activityTurnID,
        turnResult,
        reconnectTerminals,
        recoveredRequest,
        liveRequestTurn,
        pendingRequestInput,
        waitingForReply,
        progress,
        environmentStatus,
        requestAccepted,
        interrupted,
        cancelAcknowledged,
        localNotice,
        token,
        streamTask,
        connectionRequested,
        generation,
        streamGeneration,
        subscribedSessionID,
        voiceActivityLease,
        backgroundStopPending,
        bootstrapSessionID,
        oldestID,
        loaded,
        loadedSessionID,
        reading,
        historyGeneration,
        historyTask,
        snapshotTask,
        historyRevision,
        queued,
        resetNeeded,
        liveIDs,
        liveArtifacts,
        savedEarlierDownloads,
        drafts,
        confirmedDrafts,
    };
    Q_ENUM(Field)

    struct TurnResult {
        QString id;
        QString type;
        bool operator==(const TurnResult&) const = default;
    };

    using Diagnostics = std::function<void(const QString&)>;

    ConversationStore(std::shared_ptr<ConversationClient> client, Diagnostics diagnostics,
                      Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~ConversationStore() override;

    // Lifecycle.
    QCoro::Task<> start(QString token);
    void stop();
    void stopForBackground();
    void resumeFromBackground();
    QUuid retainForVoiceActivity();
    void releaseVoiceActivity(const QUuid& lease);
    void reset();
    QCoro::Task<> startNewChat();

    // History.
    QCoro::Task<> refresh(bool reset);
    QCoro::Task<> recover();
    QCoro::Task<> loadOlder();

    // Sending.
    QCoro::Task<bool> send(QString text, std::vector<ConversationPreparedImage> attachments, QUuid clientTurnID,
                           std::optional<QuibbHandoff> context);
    void restorePending(const QString& text, const std::vector<ConversationPreparedImage>& attachments,
                        const QUuid& clientTurnID, const std::optional<QuibbHandoff>& context);
    QCoro::Task<bool> retry(QUuid clientTurnID);
    QCoro::Task<> cancel();

    // Called when a finished assistant reply arrives. Set by the chat screen; not observed.
    std::function<void()> onReplyArrival;

    // What others read.
    const std::vector<ConversationMessage>& messages() const { return messages_.items(); }
    const std::vector<ConversationVoiceTranscript>& voiceCalls() const { return voiceCalls_; }
    const std::vector<ConversationBrowser>& browsers() const { return browsers_; }
    const std::vector<QString>& itemOrder() const { return itemOrder_.ids(); }
    const QSet<QString>& finishedBrowserTurns() const { return finishedBrowserTurns_; }
    const std::vector<ConversationFile>& uploads() const { return uploads_; }
    const std::vector<ConversationFile>& earlierDownloads() const { return earlierDownloads_; }
    const std::optional<ConversationSession>& session() const { return session_; }
    bool isLoadingInitial() const { return isLoadingInitial_; }
    bool isLoadingOlder() const { return isLoadingOlder_; }
    bool hasMoreBefore() const { return hasMoreBefore_; }
    bool isConnected() const { return isConnected_; }
    bool isSending() const { return isSending_; }
    bool isCancelling() const { return isCancelling_; }
    bool isResetting() const { return isResetting_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::vector<ConversationActivity>& activities() const { return activities_; }

    // Derived presentation, computed on every read.
    bool hasLoadedInitialHistory() const;
    bool hasPresentedHistory() const;
    bool canEdit() const;
    bool canSend() const;
    bool isCheckingDelivery() const;
    std::optional<QString> voiceSessionID() const;
    bool canStartVoice(const std::optional<QString>& token) const;
    bool isWorking() const;
    bool showsTyping() const;
    std::optional<QString> notice() const;
    QuibbActivityState activityState() const;

signals:
    void changed(ConversationStore::Field field);
    // Which rows of messages or itemOrder an edit touched; `changed` for the field follows.
    void rowsChanged(ConversationStore::Field field, tessary::RowChange change);

private:
    friend class ConversationStoreTestAccess;

    // Observation: store and announce only a different value.
    template <typename T, typename U>
    void assign(T& member, U&& value, Field field)
    {
        if (member == value)
            return;
        member = std::forward<U>(value);
        emit changed(field);
    }
    // Store and announce every time (types whose changes are always announced).
    template <typename T, typename U>
    void assignAlways(T& member, U&& value, Field field)
    {
        member = std::forward<U>(value);
        emit changed(field);
    }
    // Announce an in-place edit.
    void touch(Field field) { emit changed(field); }
    // Move a counter on: work begun under it is stale from here on.
    void advance(Generation& counter, Field field)
    {
        counter.advance();
        emit changed(field);
    }
    // Announce the rows an edit of a list changed, then the field; nothing when none changed.
    void announceRows(Field field, const std::vector<RowChange>& changes);

    // Work of this account (a sign-out or another account moves the generation on), of the open
    // stream, and of the running history read.
    GenerationGuard accountGuard() const { return GenerationGuard(this, {&generation_}); }
    GenerationGuard streamGuard() const { return GenerationGuard(this, {&generation_, &streamGeneration_}); }
    GenerationGuard historyGuard() const { return GenerationGuard(this, {&generation_, &historyGeneration_}); }
    std::optional<QString> currentSessionID() const;

    // Lifecycle and stream.
    QCoro::Task<> runStream(QString token, GenerationGuard stream, StoreTask task);
    StoreTask startConnectCheck(const GenerationGuard& stream);
    QCoro::Task<> runConnectCheck(GenerationGuard stream, StoreTask task);
    QCoro::Task<> waitOrCancel(std::chrono::milliseconds duration, StoreTask task);
    void connectionInterrupted();
    // Supersedes the running stream: new stream generation, task cancelled, not subscribed or connected.
    void closeStream();
    void clearActivity();

    // Stream events.
    void receive(const ConversationEvent& event);
    void applyRecoveredRequest();
    void settleCancellation();
    void stopFailedSession();
    void notifyReplyArrival(const ConversationMessage& message);
    void receiveMessage(const ConversationEvent& event, const ConversationMessage& message);
    void receiveAttachments(const ConversationEvent& event, const std::vector<ConversationFile>& files);

    // History.
    enum class PageOutcome { applied, sessionFailed };
    PageOutcome applyNewestPage(const ConversationPage& page, bool resetPass, bool cancelWasAcknowledged,
                                const QString& token);
    void applyOlderPage(const ConversationPage& page);
    void scheduleRefresh(bool reset);
    void recoverInitialHistory();
    void loadSnapshot(const QString& token);
    // `stream` also holds the history revision the snapshot was asked at.
    QCoro::Task<> runSnapshot(QString token, GenerationGuard stream, std::optional<QString> sessionID, StoreTask task);
    QCoro::Task<> runScheduledRefresh(bool reset, GenerationGuard history, bool onlyWhenNotLoaded);
    QCoro::Task<> restartStream(QString token, GenerationGuard account);
    // The page, while `history` still holds.
    QCoro::Task<GuardedAnswer<ConversationPage>> requestPage(GenerationGuard history, QString token,
                                                             std::optional<QString> after);
    void mergeBrowserHistory(const ConversationPage& page, bool older);
    void reconcileDrafts(const ConversationPage& page);
    void insertItem(const QString& id, const std::optional<QString>& turn, std::optional<qint64> index);
    void replace(const ConversationMessage& message);
    void clearItemOrder();
    void clearItemIndices();
    // Whether the turn was not yet in finishedBrowserTurns; the caller announces the change.
    bool insertFinishedTurn(const QString& turnID);

    // Presentation: a message shows the pictures of the draft of its client turn while that
    // draft exists. Kept for each message as it is stored, so an event presents only the
    // messages it touched.
    ConversationMessage presented(ConversationMessage message) const;
    // Replaces the messages from `start` on.
    void setMessagesFrom(qsizetype start, std::vector<ConversationMessage> messages);
    void putMessage(qsizetype position, ConversationMessage message);
    void appendMessage(ConversationMessage message);
    // After the draft of this client turn changed or went away.
    void presentClientTurn(const QUuid& clientTurnID);
    // Earlier downloads without the files shown elsewhere; worked out again only when those changed.
    void presentEarlierDownloads();

    // Sending.
    QCoro::Task<bool> submit(QUuid clientTurnID);
    ConversationMessage makeDraft(const QUuid& clientTurnID, const QString& text,
                                  const std::vector<ConversationPreparedImage>& attachments,
                                  const std::optional<QuibbHandoff>& context, ConversationDeliveryState delivery) const;

    // Presentation helpers.
    bool finalReply() const;
    bool turnEnded() const;

    // Stored state, in declaration order.
    ConversationMessageList messages_;
    std::vector<ConversationVoiceTranscript> voiceCalls_;
    std::vector<ConversationBrowser> browsers_;
    ConversationItemOrder itemOrder_; // with itemIndices
    QSet<QString> finishedBrowserTurns_;
    std::vector<ConversationFile> uploads_;
    std::vector<ConversationFile> earlierDownloads_;
    std::optional<ConversationSession> session_;
    bool isLoadingInitial_ = false;
    bool isLoadingOlder_ = false;
    bool hasMoreBefore_ = false;
    bool isConnected_ = false;
    bool isSending_ = false;
    bool isCancelling_ = false;
    bool isResetting_ = false;
    std::optional<QString> errorMessage_;
    std::vector<ConversationActivity> activities_;
    std::vector<ConversationActivity> liveActivities_;
    std::optional<ConversationSession> liveSession_;
    std::optional<QString> activityTurnID_;
    std::optional<TurnResult> turnResult_;
    QHash<QString, QString> reconnectTerminals_;
    std::optional<ConversationRequest> recoveredRequest_;
    std::optional<QString> liveRequestTurn_;
    std::optional<QUuid> pendingRequestInput_;
    std::optional<QUuid> waitingForReply_;
    std::optional<ConversationProgress> progress_;
    std::optional<QString> environmentStatus_;
    bool requestAccepted_ = false;
    bool interrupted_ = false;
    bool cancelAcknowledged_ = false;
    std::optional<QString> localNotice_;
    const std::shared_ptr<ConversationClient> client_;
    std::optional<QString> token_;
    StoreTask streamTask_;
    bool connectionRequested_ = false;
    Generation generation_;
    Generation streamGeneration_;
    std::optional<QString> subscribedSessionID_;
    std::optional<QUuid> voiceActivityLease_;
    bool backgroundStopPending_ = false;
    std::optional<QString> bootstrapSessionID_;
    std::optional<QString> oldestID_;
    bool loaded_ = false;
    std::optional<QString> loadedSessionID_;
    bool reading_ = false;
    Generation historyGeneration_;
    StoreTask historyTask_;
    StoreTask snapshotTask_;
    Generation historyRevision_;
    bool queued_ = false;
    bool resetNeeded_ = false;
    QSet<QString> liveIDs_;
    std::vector<ConversationFile> liveArtifacts_;
    std::vector<ConversationFile> savedEarlierDownloads_;
    QHash<QUuid, ConversationMessage> drafts_;
    QSet<QUuid> confirmedDrafts_;
    const Diagnostics diagnostics_;

    Clock& clock_;
    // The connect check of the current opening; the stream task cancels it when its stream ends.
    StoreTask connectCheck_;
    // What earlier downloads were last worked out from: whether saved downloads or live
    // artifacts changed since, and the message file keys' revision then.
    bool downloadsStale_ = false;
    quint64 downloadsFileKeys_ = 0;
};

} // namespace tessary
