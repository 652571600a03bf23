// History pages, paging, snapshot recovery and the timeline operations.
#include "TessaryCore/conversation/store/ConversationStore.h"

#include "TessaryCore/conversation/store/ConversationStoreRules.h"

#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/store/EventLoopYield.h"

#include <QHash>

#include <algorithm>

namespace tessary {

using store::attachmentPartCount;
using store::isFinishedFinalAnswer;

namespace {

// Puts back the entries of `old` that `next` lacks: each goes directly before the entry
// that followed it in `old`, or at the end when it was last or its follower is gone.
std::vector<QString> putBackBySuccessor(std::vector<QString> next, const std::vector<QString>& old)
{
    QSet<QString> present(next.cbegin(), next.cend());
    for (auto i = std::ssize(old) - 1; i >= 0; --i) {
        const QString& id = old[i];
        if (present.contains(id))
            continue;
        auto at = next.end();
        if (i + 1 < std::ssize(old))
            at = std::find(next.begin(), next.end(), old[i + 1]);
        next.insert(at, id);
        present.insert(id);
    }
    return next;
}

} // namespace

QCoro::Task<std::optional<ConversationPage>> ConversationStore::requestPage(QString token, std::optional<QString> after)
{
    // The running page request; a stop cancels the handle and the counters drop the answer.
    assign(m_historyTask, StoreTaskHandle::make(), Field::historyTask);
    try {
        co_return co_await m_client->conversationPage(token, after);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> ConversationStore::refresh(bool reset)
{
    if (!m_token)
        co_return;
    if (reset)
        assign(m_resetNeeded, true, Field::resetNeeded);
    assign(m_queued, true, Field::queued);
    if (m_reading)
        co_return;

    assign(m_reading, true, Field::reading);
    const qint64 G = m_generation;
    const qint64 H = m_historyGeneration;
    const QString T = *m_token;
    QPointer<ConversationStore> self(this);

    while (m_queued && isHistoryCurrent(G, H)) {
        assign(m_queued, false, Field::queued);
        const bool resetPass = m_resetNeeded;
        assign(m_resetNeeded, false, Field::resetNeeded);
        const bool cancelWasAcknowledged = m_cancelAcknowledged;

        const std::optional<ConversationPage> page = co_await requestPage(T, std::nullopt);
        if (!self)
            co_return;
        if (!page) {
            if (isHistoryCurrent(G, H))
                assign(m_errorMessage, std::optional<QString>(QStringLiteral("Unable to refresh your assistant. Try again.")),
                       Field::errorMessage);
            break;
        }
        if (!isHistoryCurrent(G, H))
            break;
        if (applyNewestPage(*page, resetPass, cancelWasAcknowledged, T, G) == PageOutcome::sessionFailed)
            break;
    }

    if (isHistoryCurrent(G, H)) {
        assign(m_reading, false, Field::reading);
        assign(m_isLoadingInitial, false, Field::isLoadingInitial);
        assign(m_historyTask, StoreTask{}, Field::historyTask);
    }
}

ConversationStore::PageOutcome ConversationStore::applyNewestPage(const ConversationPage& page, bool resetPass,
                                                                  bool cancelWasAcknowledged, const QString& token,
                                                                  qint64 generation)
{
    const std::optional<QString> pageSessionID =
        page.session ? std::optional<QString>(page.session->id) : std::nullopt;

    assign(m_historyRevision, m_historyRevision + 1, Field::historyRevision);
    if (m_snapshotTask) {
        m_snapshotTask->cancel();
        assign(m_snapshotTask, StoreTask{}, Field::snapshotTask);
    }

    if (m_liveSession && pageSessionID && m_liveSession->id == *pageSessionID)
        assign(m_session, m_liveSession, Field::session);
    else
        assign(m_session, page.session, Field::session);
    if (m_session && m_session->status == u"in_progress")
        assign(m_progress, ConversationProgress::working, Field::progress);

    assign(m_voiceCalls, page.voiceCalls.value_or(std::vector<ConversationVoiceTranscript>{}), Field::voiceCalls);

    // Reply arrival: a final answer newer than the awaited user message.
    if (m_waitingForReply) {
        for (std::size_t i = 0; i < page.data.size(); ++i) {
            if (page.data[i].clientTurnID != m_waitingForReply)
                continue;
            const bool answered = std::any_of(page.data.cbegin(), page.data.cbegin() + i, isFinishedFinalAnswer);
            if (i > 0 && answered)
                assign(m_waitingForReply, std::nullopt, Field::waitingForReply);
            break;
        }
    }

    if (cancelWasAcknowledged)
        settleCancellation();

    bool sessionChanged = false;
    if (m_loadedSessionID && m_loadedSessionID != pageSessionID) {
        sessionChanged = true;
        assign(m_liveRequestTurn, std::nullopt, Field::liveRequestTurn);
        assign(m_pendingRequestInput, std::nullopt, Field::pendingRequestInput);
        assignAlways(m_recoveredRequest, std::nullopt, Field::recoveredRequest);
        assign(m_browsers, std::vector<ConversationBrowser>{}, Field::browsers);
        assign(m_itemOrder, std::vector<QString>{}, Field::itemOrder);
        assignAlways(m_itemIndices, QHash<QString, ItemIndex>{}, Field::itemIndices);
        assign(m_finishedBrowserTurns, QSet<QString>{}, Field::finishedBrowserTurns);
        clearActivity();
        assign(m_reconnectTerminals, QHash<QString, QString>{}, Field::reconnectTerminals);
        assign(m_liveIDs, QSet<QString>{}, Field::liveIDs);
        assign(m_liveArtifacts, std::vector<ConversationFile>{}, Field::liveArtifacts);
        assign(m_drafts, QHash<QUuid, ConversationMessage>{}, Field::drafts);
        assign(m_confirmedDrafts, QSet<QUuid>{}, Field::confirmedDrafts);
        assign(m_waitingForReply, std::nullopt, Field::waitingForReply);
    }

    // The pending input shows up in the page: adopt its turn.
    if (m_pendingRequestInput) {
        for (const auto& message : page.data) {
            if (message.clientTurnID != m_pendingRequestInput)
                continue;
            if (!m_liveRequestTurn || m_liveRequestTurn == message.turnID) {
                assign(m_activityTurnID, message.turnID, Field::activityTurnID);
                assign(m_liveRequestTurn, message.turnID, Field::liveRequestTurn);
                assign(m_pendingRequestInput, std::nullopt, Field::pendingRequestInput);
            }
            break;
        }
    }

    applyRecoveredRequest();

    if (!m_activityTurnID) {
        std::optional<QString> turn;
        if (!page.data.empty())
            turn = page.data.front().turnID;
        if (!turn && page.activity && !page.activity->empty())
            turn = page.activity->back().turnID;
        assign(m_activityTurnID, turn, Field::activityTurnID);
    }

    if (m_activityTurnID && !m_activityTurnID->isEmpty()) {
        const QString turn = *m_activityTurnID;
        if (auto entry = m_reconnectTerminals.constFind(turn); entry != m_reconnectTerminals.constEnd())
            assignAlways(m_turnResult, std::optional(TurnResult{turn, entry.value()}), Field::turnResult);
        if (m_reconnectTerminals.remove(turn))
            touch(Field::reconnectTerminals);
    }

    assign(m_activities,
           ConversationTimeline::mergeActivities(m_activities, page.activity.value_or(std::vector<ConversationActivity>{}), m_liveActivities),
           Field::activities);

    assign(m_loadedSessionID, pageSessionID, Field::loadedSessionID);

    const QSet<QString> liveBefore = m_liveIDs;
    QSet<QString> live = m_liveIDs;
    for (const auto& message : page.data) {
        if (message.status == u"completed")
            live.remove(message.id);
        if (message.clientTurnID)
            live.remove(uuidUpper(*message.clientTurnID));
    }
    assign(m_liveIDs, std::move(live), Field::liveIDs);

    assign(m_messages,
           ConversationTimeline::mergeMessages(sessionChanged ? std::vector<ConversationMessage>{} : m_messages, page.data, liveBefore),
           Field::messages);

    mergeBrowserHistory(page, false);

    assign(m_uploads, page.uploads, Field::uploads);
    assign(m_savedEarlierDownloads, page.earlierDownloads, Field::savedEarlierDownloads);

    reconcileDrafts(page);
    presentMessages();

    if (resetPass) {
        assign(m_oldestID, page.lastID, Field::oldestID);
        assign(m_hasMoreBefore, page.hasMore, Field::hasMoreBefore);
    }

    assign(m_loaded, true, Field::loaded);
    assign(m_errorMessage, std::nullopt, Field::errorMessage);

    if (m_session && m_session->status == u"failed") {
        stopFailedSession();
        return PageOutcome::sessionFailed;
    }

    // Keep the stream on the session the history shows.
    const std::optional<QString> sessionID = m_session ? std::optional<QString>(m_session->id) : std::nullopt;
    if (!m_subscribedSessionID || (sessionID && sessionID == m_subscribedSessionID)) {
        if (sessionID && !m_streamTask && m_connectionRequested)
            restartStream(token, generation);
    } else {
        const bool requested = m_connectionRequested;
        stop();
        assign(m_connectionRequested, requested, Field::connectionRequested);
        restartStream(token, generation);
    }
    return PageOutcome::applied;
}

QCoro::Task<> ConversationStore::restartStream(QString token, qint64 generation)
{
    // Runs as a task of its own, after the page that asked for it has been applied.
    QPointer<ConversationStore> self(this);
    co_await yieldToEventLoop();
    if (!self || m_generation != generation || !m_connectionRequested)
        co_return;
    co_await start(token);
}

void ConversationStore::scheduleRefresh(bool reset)
{
    runScheduledRefresh(reset, m_generation, m_historyGeneration, false);
}

void ConversationStore::recoverInitialHistory()
{
    runScheduledRefresh(true, m_generation, m_historyGeneration, true);
}

QCoro::Task<> ConversationStore::runScheduledRefresh(bool reset, qint64 generation, qint64 historyGeneration,
                                                    bool onlyWhenNotLoaded)
{
    // Started from inside event handling and page application: let the caller finish first.
    QPointer<ConversationStore> self(this);
    co_await yieldToEventLoop();
    if (!self || !isHistoryCurrent(generation, historyGeneration))
        co_return;
    if (onlyWhenNotLoaded && (m_loaded || m_reading))
        co_return;
    co_await refresh(reset);
}

QCoro::Task<> ConversationStore::recover()
{
    if (!m_token)
        co_return;
    if (m_loaded)
        co_await refresh(false);
    else
        co_await start(*m_token);
}

QCoro::Task<> ConversationStore::loadOlder()
{
    if (!m_token || !m_oldestID || !m_hasMoreBefore || m_reading)
        co_return;

    const qint64 G = m_generation;
    const qint64 H = m_historyGeneration;
    QPointer<ConversationStore> self(this);
    assign(m_reading, true, Field::reading);
    assign(m_isLoadingOlder, true, Field::isLoadingOlder);

    const std::optional<ConversationPage> page = co_await requestPage(*m_token, m_oldestID);
    if (!self)
        co_return;

    if (!page) {
        if (isHistoryCurrent(G, H))
            assign(m_errorMessage, std::optional<QString>(QStringLiteral("Unable to load earlier messages.")),
                   Field::errorMessage);
    } else if (isHistoryCurrent(G, H)) {
        applyOlderPage(*page);
    }

    if (isHistoryCurrent(G, H)) {
        assign(m_reading, false, Field::reading);
        assign(m_isLoadingOlder, false, Field::isLoadingOlder);
        assign(m_historyTask, StoreTask{}, Field::historyTask);
        if (m_queued)
            scheduleRefresh(false);
    }
}

void ConversationStore::applyOlderPage(const ConversationPage& page)
{
    QHash<QUuid, ConversationMessage> byClientTurn;
    for (const auto& message : page.data) {
        if (message.clientTurnID)
            byClientTurn.insert(*message.clientTurnID, message);
    }

    std::vector<ConversationMessage> next = m_messages;
    for (auto& message : next) {
        if (!message.clientTurnID)
            continue;
        if (auto entry = byClientTurn.constFind(*message.clientTurnID); entry != byClientTurn.constEnd())
            message = entry.value();
    }

    // The page lists newest first while the timeline runs oldest first: its new messages
    // go in front oldest first.
    QSet<QString> ids;
    for (const auto& message : std::as_const(next))
        ids.insert(message.id);
    std::vector<ConversationMessage> front;
    for (auto it = page.data.crbegin(); it != page.data.crend(); ++it) {
        if (ids.contains(it->id))
            continue;
        ids.insert(it->id);
        front.push_back(*it);
    }
    front.insert(front.end(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
    assign(m_messages, std::move(front), Field::messages);

    mergeBrowserHistory(page, true);
    assign(m_oldestID, page.lastID, Field::oldestID);
    assign(m_hasMoreBefore, page.hasMore, Field::hasMoreBefore);
    reconcileDrafts(page);
    presentMessages();
}

void ConversationStore::loadSnapshot(const QString& token)
{
    if (m_snapshotTask)
        m_snapshotTask->cancel();
    auto task = StoreTaskHandle::make();
    assign(m_snapshotTask, task, Field::snapshotTask);
    runSnapshot(token, m_generation, m_streamGeneration, m_historyRevision, currentSessionID(), task);
}

QCoro::Task<> ConversationStore::runSnapshot(QString token, qint64 generation, qint64 streamGeneration,
                                             qint64 revision, std::optional<QString> sessionID, StoreTask task)
{
    QPointer<ConversationStore> self(this);
    std::optional<ConversationSnapshot> snapshot;
    try {
        snapshot = co_await m_client->conversationSnapshot(token);
    } catch (...) {
        co_return;
    }
    if (!self || !snapshot || task->isCancelled())
        co_return;
    if (!isCurrent(generation, streamGeneration) || m_historyRevision != revision)
        co_return;
    if (!sessionID || *sessionID != snapshot->sessionID || currentSessionID() != sessionID)
        co_return;

    QHash<QString, ConversationMessage> byID;
    QSet<QUuid> localTurns;
    QSet<QString> currentIDs;
    for (const auto& message : std::as_const(m_messages)) {
        byID.insert(message.id, message);
        currentIDs.insert(message.id);
        if (message.delivery != ConversationDeliveryState::canonical && message.clientTurnID)
            localTurns.insert(*message.clientTurnID);
    }
    std::vector<ConversationMessage> kept;
    for (const auto& message : snapshot->data) {
        auto local = byID.constFind(message.id);
        if (local != byID.constEnd())
            kept.push_back(local.value());
        else if (!message.clientTurnID || !localTurns.contains(*message.clientTurnID))
            kept.push_back(message);
    }
    assign(m_messages, ConversationTimeline::mergeMessages(m_messages, kept, currentIDs), Field::messages);
    assign(m_loadedSessionID, std::optional<QString>(snapshot->sessionID), Field::loadedSessionID);
    presentMessages();
}

void ConversationStore::mergeBrowserHistory(const ConversationPage& page, bool older)
{
    std::vector<QString> pageOrder;
    if (page.itemOrder) {
        pageOrder = *page.itemOrder;
    } else {
        for (auto it = page.data.crbegin(); it != page.data.crend(); ++it)
            pageOrder.push_back(it->id);
    }

    const QSet<QString> pageIDs(pageOrder.cbegin(), pageOrder.cend());
    const bool shared = std::any_of(m_itemOrder.cbegin(), m_itemOrder.cend(),
                                    [&](const QString& id) { return pageIDs.contains(id); });
    std::vector<QString> order;
    if (!shared) {
        order = older ? pageOrder : m_itemOrder;
        const auto& tail = older ? m_itemOrder : pageOrder;
        order.insert(order.end(), tail.cbegin(), tail.cend());
    } else
        order = putBackBySuccessor(pageOrder, m_itemOrder);
    assign(m_itemOrder, order, Field::itemOrder);

    assign(m_browsers, ConversationBrowser::merge(m_browsers, page.browsers.value_or(std::vector<ConversationBrowser>{}), m_itemOrder),
           Field::browsers);

    auto finished = m_finishedBrowserTurns;
    for (const auto& message : page.data) {
        if (isFinishedFinalAnswer(message) && message.turnID)
            finished.insert(*message.turnID);
    }
    if (page.session && (page.session->status == u"idle" || page.session->status == u"failed")) {
        for (const auto& browser : std::as_const(m_browsers))
            finished.insert(browser.turnID);
    }
    assign(m_finishedBrowserTurns, std::move(finished), Field::finishedBrowserTurns);
}

void ConversationStore::reconcileDrafts(const ConversationPage& page)
{
    const auto drafts = m_drafts;
    for (auto it = drafts.cbegin(); it != drafts.cend(); ++it) {
        const QUuid clientTurnID = it.key();
        auto copy = std::find_if(page.data.cbegin(), page.data.cend(), [&](const ConversationMessage& message) {
            return message.role == u"user" && message.clientTurnID == clientTurnID;
        });
        if (copy == page.data.cend())
            continue;
        if (!m_confirmedDrafts.contains(clientTurnID)) {
            m_confirmedDrafts.insert(clientTurnID);
            touch(Field::confirmedDrafts);
        }
        if (attachmentPartCount(*copy) < it.value().localAttachments.size())
            continue;
        if (m_drafts.remove(clientTurnID))
            touch(Field::drafts);
        if (m_confirmedDrafts.remove(clientTurnID))
            touch(Field::confirmedDrafts);
    }
}

void ConversationStore::presentMessages()
{
    std::vector<ConversationMessage> next = m_messages;
    QSet<QString> shownKeys;
    for (auto& message : next) {
        std::vector<ConversationPreparedImage> local;
        if (message.clientTurnID) {
            if (auto draft = m_drafts.constFind(*message.clientTurnID); draft != m_drafts.constEnd())
                local = draft->localAttachments;
        }
        message.localAttachments = std::move(local);
        for (const auto& file : std::as_const(message.attachments))
            shownKeys.insert(file.id());
    }
    for (const auto& file : std::as_const(m_liveArtifacts))
        shownKeys.insert(file.id());
    assign(m_messages, std::move(next), Field::messages);

    std::vector<ConversationFile> downloads;
    for (const auto& file : std::as_const(m_savedEarlierDownloads)) {
        if (!shownKeys.contains(file.id()))
            downloads.push_back(file);
    }
    assign(m_earlierDownloads, std::move(downloads), Field::earlierDownloads);
}

void ConversationStore::insertItem(const QString& id, const std::optional<QString>& turn, std::optional<qint64> index)
{
    if (turn && index) {
        m_itemIndices.insert(id, ItemIndex{*turn, *index});
        touch(Field::itemIndices);
    }
    if (std::find(m_itemOrder.cbegin(), m_itemOrder.cend(), id) != m_itemOrder.cend())
        return;
    auto at = m_itemOrder.end();
    if (auto own = m_itemIndices.constFind(id); own != m_itemIndices.constEnd()) {
        at = std::find_if(m_itemOrder.begin(), m_itemOrder.end(), [&](const QString& placed) {
            auto other = m_itemIndices.constFind(placed);
            return other != m_itemIndices.constEnd() && other->turn == own->turn && other->index > own->index;
        });
    }
    m_itemOrder.insert(at, id);
    touch(Field::itemOrder);
}

void ConversationStore::replace(const ConversationMessage& message)
{
    auto found = std::find_if(m_messages.begin(), m_messages.end(), [&](const ConversationMessage& stored) {
        return stored.id == message.id || (message.clientTurnID && stored.clientTurnID == message.clientTurnID);
    });
    if (found == m_messages.end()) {
        m_messages.push_back(message);
        touch(Field::messages);
        return;
    }
    if (found->id == message.id && found->status == u"completed")
        return;
    if (*found == message)
        return;
    *found = message;
    touch(Field::messages);
}

} // namespace tessary
