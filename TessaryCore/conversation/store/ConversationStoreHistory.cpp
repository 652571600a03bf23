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

// Whether the timeline shows messages older than this newest page, which it joins (it repeats a
// shown message).
bool showsOlderThan(const ConversationMessageList& messages, const ConversationPage& page)
{
    if (messages.empty())
        return false;
    const QString& first = messages.at(0).id;
    bool joins = false;
    for (const ConversationMessage& message : page.data) {
        if (message.id == first)
            return false;
        joins = joins || messages.firstWithID(message.id) >= 0;
    }
    return joins;
}

} // namespace

QCoro::Task<GuardedAnswer<ConversationPage>> ConversationStore::requestPage(GenerationGuard history, QString token,
                                                                            std::optional<QString> after)
{
    // The running page request; a stop cancels the handle and the counters drop the answer.
    assign(m_historyTask, StoreTaskHandle::make(), Field::historyTask);
    auto request = m_client->conversationPage(token, after);
    co_return co_await guardedAwait(std::move(history), std::move(request));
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
    const GenerationGuard history = historyGuard();
    const QString T = *m_token;

    while (m_queued && history.isCurrent()) {
        assign(m_queued, false, Field::queued);
        const bool resetPass = m_resetNeeded;
        assign(m_resetNeeded, false, Field::resetNeeded);
        const bool cancelWasAcknowledged = m_cancelAcknowledged;

        auto page = co_await requestPage(history, T, std::nullopt);
        if (!page.ownerAlive())
            co_return;
        if (page.failed())
            assign(m_errorMessage,
                   std::optional<QString>(QStringLiteral("Unable to refresh your assistant. Try again.")),
                   Field::errorMessage);
        if (!page || page.failed())
            break;
        if (applyNewestPage(*page, resetPass, cancelWasAcknowledged, T) == PageOutcome::sessionFailed)
            break;
    }

    if (history.isCurrent()) {
        assign(m_reading, false, Field::reading);
        assign(m_isLoadingInitial, false, Field::isLoadingInitial);
        assign(m_historyTask, StoreTask{}, Field::historyTask);
    }
}

ConversationStore::PageOutcome ConversationStore::applyNewestPage(const ConversationPage& page, bool resetPass,
                                                                  bool cancelWasAcknowledged, const QString& token)
{
    const GenerationGuard account = accountGuard();
    const std::optional<QString> pageSessionID = page.session ? std::optional<QString>(page.session->id) : std::nullopt;

    advance(m_historyRevision, Field::historyRevision);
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
        clearItemOrder();
        clearItemIndices();
        assign(m_finishedBrowserTurns, QSet<QString>{}, Field::finishedBrowserTurns);
        clearActivity();
        assign(m_reconnectTerminals, QHash<QString, QString>{}, Field::reconnectTerminals);
        assign(m_liveIDs, QSet<QString>{}, Field::liveIDs);
        assign(m_liveArtifacts, std::vector<ConversationFile>{}, Field::liveArtifacts);
        m_downloadsStale = true;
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
           ConversationTimeline::mergeActivities(
               m_activities, page.activity.value_or(std::vector<ConversationActivity>{}), m_liveActivities),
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

    // Older pages loaded before this one stay reachable from where they end, not from the newest
    // page again: a reset pass takes the page's cursor only when nothing older than the page is shown.
    const bool keepsCursor = !sessionChanged && m_oldestID && showsOlderThan(m_messages, page);

    // The page reaches back only so far into the timeline; what lies before that stays as it is.
    const qsizetype start = sessionChanged ? 0 : m_messages.mergeStart(page.data, liveBefore);
    std::vector<ConversationMessage> reached =
        sessionChanged ? std::vector<ConversationMessage>{}
                       : ConversationTimeline::copyForMerge(std::span(m_messages.items()).subspan(std::size_t(start)),
                                                            page.data.size());
    std::vector<ConversationMessage> merged =
        ConversationTimeline::mergeMessages(std::move(reached), page.data, liveBefore);

    mergeBrowserHistory(page, false);

    assign(m_uploads, page.uploads, Field::uploads);
    assign(m_savedEarlierDownloads, page.earlierDownloads, Field::savedEarlierDownloads);
    m_downloadsStale = true;

    reconcileDrafts(page);
    setMessagesFrom(start, std::move(merged));
    presentEarlierDownloads();

    if (resetPass && !keepsCursor) {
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
            restartStream(token, account);
    } else {
        const bool requested = m_connectionRequested;
        stop();
        assign(m_connectionRequested, requested, Field::connectionRequested);
        restartStream(token, account);
    }
    return PageOutcome::applied;
}

QCoro::Task<> ConversationStore::restartStream(QString token, GenerationGuard account)
{
    // Runs as a task of its own, after the page that asked for it has been applied.
    co_await yieldToEventLoop();
    if (!account.isCurrent() || !m_connectionRequested)
        co_return;
    co_await start(token);
}

void ConversationStore::scheduleRefresh(bool reset)
{
    runScheduledRefresh(reset, historyGuard(), false);
}

void ConversationStore::recoverInitialHistory()
{
    runScheduledRefresh(true, historyGuard(), true);
}

QCoro::Task<> ConversationStore::runScheduledRefresh(bool reset, GenerationGuard history, bool onlyWhenNotLoaded)
{
    // Started from inside event handling and page application: let the caller finish first.
    co_await yieldToEventLoop();
    if (!history.isCurrent())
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

    const GenerationGuard history = historyGuard();
    assign(m_reading, true, Field::reading);
    assign(m_isLoadingOlder, true, Field::isLoadingOlder);

    auto page = co_await requestPage(history, *m_token, m_oldestID);
    if (page.failed())
        assign(m_errorMessage, std::optional<QString>(QStringLiteral("Unable to load earlier messages.")),
               Field::errorMessage);
    else if (page)
        applyOlderPage(*page);

    if (history.isCurrent()) {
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

    mergeBrowserHistory(page, true);
    assign(m_oldestID, page.lastID, Field::oldestID);
    assign(m_hasMoreBefore, page.hasMore, Field::hasMoreBefore);
    // Drafts it confirms belong to messages that the page's copies replace below.
    reconcileDrafts(page);

    // Stored messages of the page's client turns become the page's copies, in place.
    for (auto entry = byClientTurn.cbegin(); entry != byClientTurn.cend(); ++entry) {
        std::vector<qsizetype> positions;
        m_messages.forEachWithClientTurn(entry.key(), [&](qsizetype position) { positions.push_back(position); });
        for (const qsizetype position : positions)
            putMessage(position, entry.value());
    }

    // The page lists newest first while the timeline runs oldest first: its new messages
    // go in front oldest first.
    QSet<QString> taken;
    std::vector<ConversationMessage> front;
    for (auto it = page.data.crbegin(); it != page.data.crend(); ++it) {
        if (m_messages.firstWithID(it->id) >= 0 || taken.contains(it->id))
            continue;
        taken.insert(it->id);
        front.push_back(presented(*it));
    }
    announceRows(Field::messages, m_messages.prepend(std::move(front)));
    presentEarlierDownloads();
}

void ConversationStore::loadSnapshot(const QString& token)
{
    if (m_snapshotTask)
        m_snapshotTask->cancel();
    auto task = StoreTaskHandle::make();
    assign(m_snapshotTask, task, Field::snapshotTask);
    runSnapshot(token, GenerationGuard(this, {&m_generation, &m_streamGeneration, &m_historyRevision}),
                currentSessionID(), task);
}

QCoro::Task<> ConversationStore::runSnapshot(QString token, GenerationGuard stream, std::optional<QString> sessionID,
                                             StoreTask task)
{
    auto request = m_client->conversationSnapshot(token);
    auto answer = co_await guardedAwait(std::move(stream), std::move(request));
    if (!answer || answer.failed() || !*answer || task->isCancelled())
        co_return;
    const std::optional<ConversationSnapshot>& snapshot = *answer;
    if (!sessionID || *sessionID != snapshot->sessionID || currentSessionID() != sessionID)
        co_return;

    QHash<QString, const ConversationMessage*> byID;
    QSet<QUuid> localTurns;
    for (const auto& message : m_messages.items()) {
        byID.insert(message.id, &message);
        if (message.delivery != ConversationDeliveryState::canonical && message.clientTurnID)
            localTurns.insert(*message.clientTurnID);
    }
    std::vector<ConversationMessage> kept;
    for (const auto& message : snapshot->data) {
        auto local = byID.constFind(message.id);
        if (local != byID.constEnd())
            kept.push_back(*local.value());
        else if (!message.clientTurnID || !localTurns.contains(*message.clientTurnID))
            kept.push_back(message);
    }
    // Every message shown counts as live: those the snapshot lacks go back where they were.
    setMessagesFrom(0, ConversationTimeline::mergeMessages(
                           ConversationTimeline::copyForMerge(m_messages.items(), kept.size()), kept));
    assign(m_loadedSessionID, std::optional<QString>(snapshot->sessionID), Field::loadedSessionID);
    presentEarlierDownloads();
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

    announceRows(Field::itemOrder, m_itemOrder.mergePage(pageOrder, older));

    const std::vector<ConversationBrowser> pageBrowsers = page.browsers.value_or(std::vector<ConversationBrowser>{});
    if (!m_browsers.empty() || !pageBrowsers.empty()) {
        assign(m_browsers,
               ConversationBrowser::merge(m_browsers, pageBrowsers,
                                          [this](const QString& id) { return m_itemOrder.position(id); }),
               Field::browsers);
    }

    bool finished = false;
    for (const auto& message : page.data) {
        if (isFinishedFinalAnswer(message) && message.turnID)
            finished = insertFinishedTurn(*message.turnID) || finished;
    }
    if (page.session && (page.session->status == u"idle" || page.session->status == u"failed")) {
        for (const auto& browser : std::as_const(m_browsers))
            finished = insertFinishedTurn(browser.turnID) || finished;
    }
    if (finished)
        touch(Field::finishedBrowserTurns);
}

bool ConversationStore::insertFinishedTurn(const QString& turnID)
{
    if (m_finishedBrowserTurns.contains(turnID))
        return false;
    m_finishedBrowserTurns.insert(turnID);
    return true;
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

ConversationMessage ConversationStore::presented(ConversationMessage message) const
{
    const auto draft = message.clientTurnID ? m_drafts.constFind(*message.clientTurnID) : m_drafts.constEnd();
    if (draft != m_drafts.constEnd())
        message.localAttachments = draft->localAttachments;
    else
        message.localAttachments.clear();
    return message;
}

void ConversationStore::announceRows(Field field, const std::vector<RowChange>& changes)
{
    if (changes.empty())
        return;
    for (const RowChange& change : changes)
        emit rowsChanged(field, change);
    emit changed(field);
}

void ConversationStore::setMessagesFrom(qsizetype start, std::vector<ConversationMessage> messages)
{
    for (ConversationMessage& message : messages)
        message = presented(std::move(message));
    announceRows(Field::messages, m_messages.replaceFrom(start, std::move(messages)));
}

void ConversationStore::putMessage(qsizetype position, ConversationMessage message)
{
    announceRows(Field::messages, m_messages.replace(position, presented(std::move(message))));
}

void ConversationStore::appendMessage(ConversationMessage message)
{
    announceRows(Field::messages, m_messages.append(presented(std::move(message))));
}

void ConversationStore::presentClientTurn(const QUuid& clientTurnID)
{
    std::vector<qsizetype> positions;
    m_messages.forEachWithClientTurn(clientTurnID, [&](qsizetype position) { positions.push_back(position); });
    for (const qsizetype position : positions)
        putMessage(position, m_messages.at(position));
}

void ConversationStore::presentEarlierDownloads()
{
    if (!m_downloadsStale && m_downloadsFileKeys == m_messages.fileKeysRevision())
        return;
    m_downloadsStale = false;
    m_downloadsFileKeys = m_messages.fileKeysRevision();

    QSet<QString> liveKeys;
    for (const auto& file : std::as_const(m_liveArtifacts))
        liveKeys.insert(file.id());
    std::vector<ConversationFile> downloads;
    for (const auto& file : std::as_const(m_savedEarlierDownloads)) {
        const QString key = file.id();
        if (!m_messages.showsFile(key) && !liveKeys.contains(key))
            downloads.push_back(file);
    }
    assign(m_earlierDownloads, std::move(downloads), Field::earlierDownloads);
}

void ConversationStore::insertItem(const QString& id, const std::optional<QString>& turn, std::optional<qint64> index)
{
    if (turn && index) {
        m_itemOrder.setIndex(id, *turn, *index);
        touch(Field::itemIndices);
    }
    announceRows(Field::itemOrder, m_itemOrder.place(id));
}

void ConversationStore::clearItemOrder()
{
    announceRows(Field::itemOrder, m_itemOrder.assign({}));
}

void ConversationStore::clearItemIndices()
{
    m_itemOrder.clearIndices();
    touch(Field::itemIndices);
}

void ConversationStore::replace(const ConversationMessage& message)
{
    qsizetype found = m_messages.firstWithID(message.id);
    if (message.clientTurnID) {
        const qsizetype sameTurn = m_messages.firstWithClientTurn(*message.clientTurnID);
        if (sameTurn >= 0 && (found < 0 || sameTurn < found))
            found = sameTurn;
    }
    if (found < 0) {
        appendMessage(message);
        return;
    }
    const ConversationMessage& stored = m_messages.at(found);
    if (stored.id == message.id && stored.status == u"completed")
        return;
    putMessage(found, message);
}

} // namespace tessary
