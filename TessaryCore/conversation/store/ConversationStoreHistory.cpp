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
    // An empty timeline shows nothing, so nothing older can be shown either.
    if (messages.empty())
        return false;
    const QString& first = messages.at(0).id;
    bool joins = false;
    for (const ConversationMessage& message : page.data) {
        // The page reaches back at least to the oldest shown message. With m1 to m4 shown, a page
        // of m4, m3 gives true, while a page of m4 down to m1 ends here with false.
        if (message.id == first)
            return false;
        joins = joins || messages.firstWithID(message.id) >= 0;
    }
    // Without a shared message there may be a gap between timeline and page, so the caller must
    // then take the page's cursor to be able to load what lies between.
    return joins;
}

} // namespace

// The parameters are taken by value because the coroutine outlives the call expression: its frame
// has to hold them across the await.
QCoro::Task<GuardedAnswer<ConversationPage>> ConversationStore::requestPage(GenerationGuard history, QString token,
                                                                            std::optional<QString> after)
{
    // The running page request; a stop cancels the handle and the counters drop the answer.
    assign(historyTask_, StoreTaskHandle::make(), Field::historyTask);
    auto request = client_->conversationPage(token, after);
    co_return co_await guardedAwait(std::move(history), std::move(request));
}

// One reader at a time. A call that arrives while a page is being read only leaves its wishes in
// queued_ and resetNeeded_; the running loop then makes one more pass, however many calls came in.
QCoro::Task<> ConversationStore::refresh(bool reset)
{
    if (!token_)
        co_return;
    // Set but not cleared here, so a plain refresh that follows a queued reset doesn't cancel it.
    if (reset)
        assign(resetNeeded_, true, Field::resetNeeded);
    // Must be set before the check of reading_: the running loop, or the end of loadOlder, looks
    // at this flag to see that another pass is wanted.
    assign(queued_, true, Field::queued);
    if (reading_)
        co_return;

    assign(reading_, true, Field::reading);
    const GenerationGuard history = historyGuard();
    const QString T = *token_;

    while (queued_ && history.isCurrent()) {
        // Both flags are cleared before the request goes out. Clearing them after the answer would
        // lose a refresh asked for during the await.
        assign(queued_, false, Field::queued);
        const bool resetPass = resetNeeded_;
        assign(resetNeeded_, false, Field::resetNeeded);
        // Read before the request: only a page asked for after the acknowledgement may settle the
        // cancellation. An acknowledgement that arrives during the await counts from the next pass
        // on.
        const bool cancelWasAcknowledged = cancelAcknowledged_;

        auto page = co_await requestPage(history, T, std::nullopt);
        // Comes before any member is touched, since the store may have been destroyed during the
        // await.
        if (!page.ownerAlive())
            co_return;
        if (page.failed())
            assign(errorMessage_,
                   std::optional<QString>(QStringLiteral("Unable to refresh your assistant. Try again.")),
                   Field::errorMessage);
        if (!page || page.failed())
            break;
        if (applyNewestPage(*page, resetPass, cancelWasAcknowledged, T) == PageOutcome::sessionFailed)
            break;
    }

    // With a stale guard the flags and the handle may already belong to a newer request, so they
    // are left as they are.
    if (history.isCurrent()) {
        assign(reading_, false, Field::reading);
        assign(isLoadingInitial_, false, Field::isLoadingInitial);
        assign(historyTask_, StoreTask{}, Field::historyTask);
    }
}

// Runs without suspending, in a fixed order: session and turn state first, then live IDs, item
// order and drafts, then the messages, and the derived downloads last. The messages depend on the
// drafts, and the downloads on the messages.
ConversationStore::PageOutcome ConversationStore::applyNewestPage(const ConversationPage& page, bool resetPass,
                                                                  bool cancelWasAcknowledged, const QString& token)
{
    const GenerationGuard account = accountGuard();
    const std::optional<QString> pageSessionID = page.session ? std::optional<QString>(page.session->id) : std::nullopt;

    // A running snapshot is guarded by this counter too, so advancing it drops that answer.
    // Otherwise a snapshot asked for earlier could be merged over this page.
    advance(historyRevision_, Field::historyRevision);
    if (snapshotTask_) {
        snapshotTask_->cancel();
        assign(snapshotTask_, StoreTask{}, Field::snapshotTask);
    }

    // For the same session the live copy wins over the page's. In all other cases the page
    // decides, even when it has no session and session_ becomes empty.
    if (liveSession_ && pageSessionID && liveSession_->id == *pageSessionID)
        assign(session_, liveSession_, Field::session);
    else
        assign(session_, page.session, Field::session);
    if (session_ && session_->status == u"in_progress")
        assign(progress_, ConversationProgress::working, Field::progress);

    assign(voiceCalls_, page.voiceCalls.value_or(std::vector<ConversationVoiceTranscript>{}), Field::voiceCalls);

    // Reply arrival: a final answer newer than the awaited user message.
    if (waitingForReply_) {
        // The page runs newest first, so the entries before index i are newer than the awaited
        // message. With that message at index 2, entries 0 and 1 are searched for the answer; at
        // index 0 nothing is newer and the wait goes on. It also goes on when the page lacks the
        // message.
        for (std::size_t i = 0; i < page.data.size(); ++i) {
            if (page.data[i].clientTurnID != waitingForReply_)
                continue;
            const bool answered = std::any_of(page.data.cbegin(), page.data.cbegin() + i, isFinishedFinalAnswer);
            if (i > 0 && answered)
                assign(waitingForReply_, std::nullopt, Field::waitingForReply);
            break;
        }
    }

    if (cancelWasAcknowledged)
        settleCancellation();

    bool sessionChanged = false;
    // The first page after an empty state is no change, but a page without a session after one
    // with a session is. What was gathered for the old session is dropped here, before the steps
    // below could mix it with the new one.
    if (loadedSessionID_ && loadedSessionID_ != pageSessionID) {
        sessionChanged = true;
        assign(liveRequestTurn_, std::nullopt, Field::liveRequestTurn);
        assign(pendingRequestInput_, std::nullopt, Field::pendingRequestInput);
        assignAlways(recoveredRequest_, std::nullopt, Field::recoveredRequest);
        assign(browsers_, std::vector<ConversationBrowser>{}, Field::browsers);
        clearItemOrder();
        clearItemIndices();
        assign(finishedBrowserTurns_, QSet<QString>{}, Field::finishedBrowserTurns);
        clearActivity();
        assign(reconnectTerminals_, QHash<QString, QString>{}, Field::reconnectTerminals);
        assign(liveIDs_, QSet<QString>{}, Field::liveIDs);
        assign(liveArtifacts_, std::vector<ConversationFile>{}, Field::liveArtifacts);
        // The live artifacts were just cleared, and the file key revision of the messages doesn't
        // tell of that.
        downloadsStale_ = true;
        assign(drafts_, QHash<QUuid, ConversationMessage>{}, Field::drafts);
        assign(confirmedDrafts_, QSet<QUuid>{}, Field::confirmedDrafts);
        assign(waitingForReply_, std::nullopt, Field::waitingForReply);
    }

    // The pending input shows up in the page: adopt its turn.
    if (pendingRequestInput_) {
        for (const auto& message : page.data) {
            if (message.clientTurnID != pendingRequestInput_)
                continue;
            // A live turn that is already known and differs is not overwritten; the input then
            // stays pending. Only the first message of the page that carries the input is looked
            // at.
            if (!liveRequestTurn_ || liveRequestTurn_ == message.turnID) {
                assign(activityTurnID_, message.turnID, Field::activityTurnID);
                assign(liveRequestTurn_, message.turnID, Field::liveRequestTurn);
                assign(pendingRequestInput_, std::nullopt, Field::pendingRequestInput);
            }
            break;
        }
    }

    applyRecoveredRequest();

    // Only fills a gap: a turn that is already set stays. The newest message of the page goes
    // first, and the last activity entry helps out when the page is empty or that message has no
    // turn.
    if (!activityTurnID_) {
        std::optional<QString> turn;
        if (!page.data.empty())
            turn = page.data.front().turnID;
        if (!turn && page.activity && !page.activity->empty())
            turn = page.activity->back().turnID;
        assign(activityTurnID_, turn, Field::activityTurnID);
    }

    // A result kept for this turn is used once: it moves into turnResult_, under the turn's ID,
    // and leaves the table. From then on turnEnded() holds for the turn.
    if (activityTurnID_ && !activityTurnID_->isEmpty()) {
        const QString turn = *activityTurnID_;
        if (auto entry = reconnectTerminals_.constFind(turn); entry != reconnectTerminals_.constEnd())
            assignAlways(turnResult_, std::optional(TurnResult{turn, entry.value()}), Field::turnResult);
        if (reconnectTerminals_.remove(turn))
            touch(Field::reconnectTerminals);
    }

    assign(activities_,
           ConversationTimeline::mergeActivities(
               activities_, page.activity.value_or(std::vector<ConversationActivity>{}), liveActivities_),
           Field::activities);

    // Set only now, because the test for a changed session above needs the previous value.
    assign(loadedSessionID_, pageSessionID, Field::loadedSessionID);

    // The merge below needs the live IDs as they were before this page, while the store goes on
    // with the pruned set. Hence two copies.
    const QSet<QString> liveBefore = liveIDs_;
    QSet<QString> live = liveIDs_;
    for (const auto& message : page.data) {
        if (message.status == u"completed")
            live.remove(message.id);
        // Client turns are looked up by their upper-case UUID text; another spelling would not
        // match and the entry would stay live.
        if (message.clientTurnID)
            live.remove(uuidUpper(*message.clientTurnID));
    }
    assign(liveIDs_, std::move(live), Field::liveIDs);

    // Older pages loaded before this one stay reachable from where they end, not from the newest
    // page again: a reset pass takes the page's cursor only when nothing older than the page is shown.
    const bool keepsCursor = !sessionChanged && oldestID_ && showsOlderThan(messages_, page);

    // The page reaches back only so far into the timeline; what lies before that stays as it is.
    const qsizetype start = sessionChanged ? 0 : messages_.mergeStart(page.data, liveBefore);
    std::vector<ConversationMessage> reached =
        sessionChanged ? std::vector<ConversationMessage>{}
                       : ConversationTimeline::copyForMerge(std::span(messages_.items()).subspan(std::size_t(start)),
                                                            page.data.size());
    std::vector<ConversationMessage> merged =
        ConversationTimeline::mergeMessages(std::move(reached), page.data, liveBefore);

    // Has to follow the clearing of item order and browsers above, or items of the old session
    // would be merged in.
    mergeBrowserHistory(page, false);

    assign(uploads_, page.uploads, Field::uploads);
    assign(savedEarlierDownloads_, page.earlierDownloads, Field::savedEarlierDownloads);
    // Forces presentEarlierDownloads() to compute again, since the saved list may have changed
    // while the messages' file keys did not.
    downloadsStale_ = true;

    // Before the messages are stored: storing them takes local attachments from the drafts, so a
    // draft that is settled here no longer adds its local files to the page's copy.
    reconcileDrafts(page);
    setMessagesFrom(start, std::move(merged));
    presentEarlierDownloads();

    // With messages 1 to 40 shown and a page of 21 to 40, the cursor stays at 1 and loadOlder()
    // goes on from there. Taking the page's cursor would fetch 1 to 20 again. A pass without reset
    // leaves the cursor alone in any case.
    if (resetPass && !keepsCursor) {
        assign(oldestID_, page.lastID, Field::oldestID);
        assign(hasMoreBefore_, page.hasMore, Field::hasMoreBefore);
    }

    assign(loaded_, true, Field::loaded);
    assign(errorMessage_, std::nullopt, Field::errorMessage);

    // The outcome makes refresh() leave its loop, so a queued pass is not run for a failed
    // session.
    if (session_ && session_->status == u"failed") {
        stopFailedSession();
        return PageOutcome::sessionFailed;
    }

    // Keep the stream on the session the history shows.
    const std::optional<QString> sessionID = session_ ? std::optional<QString>(session_->id) : std::nullopt;
    // No subscription yet, or one to the session shown: a stream is started only if none is
    // running and a connection is wanted.
    if (!subscribedSessionID_ || (sessionID && sessionID == subscribedSessionID_)) {
        if (sessionID && !streamTask_ && connectionRequested_)
            restartStream(token, account);
    } else {
        // The wish for a connection is saved around stop() and put back, because restartStream()
        // gives up without it.
        const bool requested = connectionRequested_;
        stop();
        assign(connectionRequested_, requested, Field::connectionRequested);
        restartStream(token, account);
    }
    return PageOutcome::applied;
}

QCoro::Task<> ConversationStore::restartStream(QString token, GenerationGuard account)
{
    // Runs as a task of its own, after the page that asked for it has been applied.
    co_await yieldToEventLoop();
    // Asked again after the yield, as the account may have changed or the connection may no longer
    // be wanted by then.
    if (!account.isCurrent() || !connectionRequested_)
        co_return;
    co_await start(token);
}

void ConversationStore::scheduleRefresh(bool reset)
{
    // The guard is taken now and not after the yield, so a history change in between cancels the
    // scheduled refresh.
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
    // A load may have finished or begun during the yield; the initial recovery is then no longer
    // needed.
    if (onlyWhenNotLoaded && (loaded_ || reading_))
        co_return;
    co_await refresh(reset);
}

QCoro::Task<> ConversationStore::recover()
{
    if (!token_)
        co_return;
    if (loaded_)
        co_await refresh(false);
    else
        co_await start(*token_);
}

// Shares reading_ with refresh(), so the two don't request pages at the same time. Paging ends
// when the cursor is missing or the last page reported no more.
QCoro::Task<> ConversationStore::loadOlder()
{
    if (!token_ || !oldestID_ || !hasMoreBefore_ || reading_)
        co_return;

    const GenerationGuard history = historyGuard();
    assign(reading_, true, Field::reading);
    assign(isLoadingOlder_, true, Field::isLoadingOlder);

    auto page = co_await requestPage(history, *token_, oldestID_);
    if (page.failed())
        assign(errorMessage_, std::optional<QString>(QStringLiteral("Unable to load earlier messages.")),
               Field::errorMessage);
    else if (page)
        applyOlderPage(*page);

    if (history.isCurrent()) {
        assign(reading_, false, Field::reading);
        assign(isLoadingOlder_, false, Field::isLoadingOlder);
        assign(historyTask_, StoreTask{}, Field::historyTask);
        // A refresh that came in during the read only left its flag. Passing false loses no reset,
        // because resetNeeded_ is still set and the next pass reads it.
        if (queued_)
            scheduleRefresh(false);
    }
}

void ConversationStore::applyOlderPage(const ConversationPage& page)
{
    // If a client turn occurs more than once in the page, the last one inserted stays, which is
    // the oldest since the page runs newest first.
    QHash<QUuid, ConversationMessage> byClientTurn;
    for (const auto& message : page.data) {
        if (message.clientTurnID)
            byClientTurn.insert(*message.clientTurnID, message);
    }

    mergeBrowserHistory(page, true);
    assign(oldestID_, page.lastID, Field::oldestID);
    assign(hasMoreBefore_, page.hasMore, Field::hasMoreBefore);
    // Drafts it confirms belong to messages that the page's copies replace below.
    reconcileDrafts(page);

    // Stored messages of the page's client turns become the page's copies, in place.
    for (auto entry = byClientTurn.cbegin(); entry != byClientTurn.cend(); ++entry) {
        // The positions are collected first because putMessage() changes the list that
        // forEachWithClientTurn() walks.
        std::vector<qsizetype> positions;
        messages_.forEachWithClientTurn(entry.key(), [&](qsizetype position) { positions.push_back(position); });
        for (const qsizetype position : positions)
            putMessage(position, entry.value());
    }

    // The page lists newest first while the timeline runs oldest first: its new messages
    // go in front oldest first.
    QSet<QString> taken;
    std::vector<ConversationMessage> front;
    for (auto it = page.data.crbegin(); it != page.data.crend(); ++it) {
        // The replacement above has already given local messages the page's IDs, so they are found
        // here and not added a second time. The taken set catches repeats within the page, which
        // the timeline can't know of yet. A page of m3, m2, m1 with m3 shown puts m1, m2 in front.
        if (messages_.firstWithID(it->id) >= 0 || taken.contains(it->id))
            continue;
        taken.insert(it->id);
        front.push_back(presented(*it));
    }
    announceRows(Field::messages, messages_.prepend(std::move(front)));
    presentEarlierDownloads();
}

void ConversationStore::loadSnapshot(const QString& token)
{
    if (snapshotTask_)
        snapshotTask_->cancel();
    auto task = StoreTaskHandle::make();
    assign(snapshotTask_, task, Field::snapshotTask);
    // Any of the three counters moving on makes the answer stale. The session is noted at the time
    // of the request, and the handle is passed along so that the coroutine can see its own
    // cancellation.
    runSnapshot(token, GenerationGuard(this, {&generation_, &streamGeneration_, &historyRevision_}), currentSessionID(),
                task);
}

QCoro::Task<> ConversationStore::runSnapshot(QString token, GenerationGuard stream, std::optional<QString> sessionID,
                                             StoreTask task)
{
    auto request = client_->conversationSnapshot(token);
    auto answer = co_await guardedAwait(std::move(stream), std::move(request));
    // The handle is checked as well as the guard: a second loadSnapshot() cancels the first handle
    // without advancing a counter.
    if (!answer || answer.failed() || !*answer || task->isCancelled())
        co_return;
    const std::optional<ConversationSnapshot>& snapshot = *answer;
    // The session noted at the request, the one in the snapshot and the current one must all
    // agree; a request made without a session is dropped.
    if (!sessionID || *sessionID != snapshot->sessionID || currentSessionID() != sessionID)
        co_return;

    // Holds pointers into the timeline, valid only until setMessagesFrom() below changes it. The
    // rows used are therefore copied into kept.
    QHash<QString, const ConversationMessage*> byID;
    QSet<QUuid> localTurns;
    for (const auto& message : messages_.items()) {
        byID.insert(message.id, &message);
        if (message.delivery != ConversationDeliveryState::canonical && message.clientTurnID)
            localTurns.insert(*message.clientTurnID);
    }
    std::vector<ConversationMessage> kept;
    // A message already shown keeps its local copy. One with a new ID is left out if its client
    // turn is still shown as a local message, which would otherwise appear twice: once as sent
    // from here and once from the snapshot.
    for (const auto& message : snapshot->data) {
        auto local = byID.constFind(message.id);
        if (local != byID.constEnd())
            kept.push_back(*local.value());
        else if (!message.clientTurnID || !localTurns.contains(*message.clientTurnID))
            kept.push_back(message);
    }
    // Every message shown counts as live: those the snapshot lacks go back where they were.
    setMessagesFrom(0, ConversationTimeline::mergeMessages(
                           ConversationTimeline::copyForMerge(messages_.items(), kept.size()), kept));
    assign(loadedSessionID_, std::optional<QString>(snapshot->sessionID), Field::loadedSessionID);
    presentEarlierDownloads();
}

void ConversationStore::mergeBrowserHistory(const ConversationPage& page, bool older)
{
    std::vector<QString> pageOrder;
    // Without an order of its own the page's messages supply one, walked backwards to turn newest
    // first into oldest first.
    if (page.itemOrder) {
        pageOrder = *page.itemOrder;
    } else {
        for (auto it = page.data.crbegin(); it != page.data.crend(); ++it)
            pageOrder.push_back(it->id);
    }

    // Must come before the browsers are merged, since their merge asks itemOrder_ for positions.
    announceRows(Field::itemOrder, itemOrder_.mergePage(pageOrder, older));

    const std::vector<ConversationBrowser> pageBrowsers = page.browsers.value_or(std::vector<ConversationBrowser>{});
    if (!browsers_.empty() || !pageBrowsers.empty()) {
        assign(browsers_,
               ConversationBrowser::merge(browsers_, pageBrowsers,
                                          [this](const QString& id) { return itemOrder_.position(id); }),
               Field::browsers);
    }

    bool finished = false;
    for (const auto& message : page.data) {
        // The insertion stands before the || on purpose: the other way round, the first new turn
        // would keep the later ones from being inserted.
        if (isFinishedFinalAnswer(message) && message.turnID)
            finished = insertFinishedTurn(*message.turnID) || finished;
    }
    // In an idle or failed session no turn is running, so the turns of all known browsers count as
    // finished.
    if (page.session && (page.session->status == u"idle" || page.session->status == u"failed")) {
        for (const auto& browser : std::as_const(browsers_))
            finished = insertFinishedTurn(browser.turnID) || finished;
    }
    if (finished)
        touch(Field::finishedBrowserTurns);
}

bool ConversationStore::insertFinishedTurn(const QString& turnID)
{
    // Reports only whether the turn is new. The caller collects the results and announces the
    // field once.
    if (finishedBrowserTurns_.contains(turnID))
        return false;
    finishedBrowserTurns_.insert(turnID);
    return true;
}

void ConversationStore::reconcileDrafts(const ConversationPage& page)
{
    // Iterates over a copy, because entries are removed from drafts_ inside the loop.
    const auto drafts = drafts_;
    for (auto it = drafts.cbegin(); it != drafts.cend(); ++it) {
        const QUuid clientTurnID = it.key();
        auto copy = std::find_if(page.data.cbegin(), page.data.cend(), [&](const ConversationMessage& message) {
            return message.role == u"user" && message.clientTurnID == clientTurnID;
        });
        if (copy == page.data.cend())
            continue;
        if (!confirmedDrafts_.contains(clientTurnID)) {
            confirmedDrafts_.insert(clientTurnID);
            touch(Field::confirmedDrafts);
        }
        // A draft is confirmed as soon as the page has its user message, but goes only when that
        // copy has as many attachment parts as the draft has local files. With 3 files and 2 parts
        // the draft stays, marked as confirmed; a later page with 3 parts removes draft and mark.
        if (attachmentPartCount(*copy) < it.value().localAttachments.size())
            continue;
        if (drafts_.remove(clientTurnID))
            touch(Field::drafts);
        if (confirmedDrafts_.remove(clientTurnID))
            touch(Field::confirmedDrafts);
    }
}

ConversationMessage ConversationStore::presented(ConversationMessage message) const
{
    // Drafts are the only source of local attachments: whatever the message carried is overwritten
    // or cleared. Messages go through here before they are stored, so rows and drafts agree at
    // that moment.
    const auto draft = message.clientTurnID ? drafts_.constFind(*message.clientTurnID) : drafts_.constEnd();
    if (draft != drafts_.constEnd())
        message.localAttachments = draft->localAttachments;
    else
        message.localAttachments.clear();
    return message;
}

void ConversationStore::announceRows(Field field, const std::vector<RowChange>& changes)
{
    if (changes.empty())
        return;
    // Row changes go out one by one in the order given, followed by a single signal for the field.
    // An empty list sends neither.
    for (const RowChange& change : changes)
        emit rowsChanged(field, change);
    emit changed(field);
}

void ConversationStore::setMessagesFrom(qsizetype start, std::vector<ConversationMessage> messages)
{
    for (ConversationMessage& message : messages)
        message = presented(std::move(message));
    announceRows(Field::messages, messages_.replaceFrom(start, std::move(messages)));
}

void ConversationStore::putMessage(qsizetype position, ConversationMessage message)
{
    announceRows(Field::messages, messages_.replace(position, presented(std::move(message))));
}

void ConversationStore::appendMessage(ConversationMessage message)
{
    announceRows(Field::messages, messages_.append(presented(std::move(message))));
}

void ConversationStore::presentClientTurn(const QUuid& clientTurnID)
{
    // Storing each message again makes it pick up the draft's present attachments. Positions are
    // collected first, since storing changes the list being walked.
    std::vector<qsizetype> positions;
    messages_.forEachWithClientTurn(clientTurnID, [&](qsizetype position) { positions.push_back(position); });
    for (const qsizetype position : positions)
        putMessage(position, messages_.at(position));
}

void ConversationStore::presentEarlierDownloads()
{
    // Skips the work unless the flag is set or the messages' file keys have changed. Code that
    // changes savedEarlierDownloads_ or liveArtifacts_ must set downloadsStale_, or the list stays
    // old.
    if (!downloadsStale_ && downloadsFileKeys_ == messages_.fileKeysRevision())
        return;
    downloadsStale_ = false;
    downloadsFileKeys_ = messages_.fileKeysRevision();

    QSet<QString> liveKeys;
    for (const auto& file : std::as_const(liveArtifacts_))
        liveKeys.insert(file.id());
    std::vector<ConversationFile> downloads;
    for (const auto& file : std::as_const(savedEarlierDownloads_)) {
        const QString key = file.id();
        // A file that a message or a live artifact already shows is not listed a second time.
        if (!messages_.showsFile(key) && !liveKeys.contains(key))
            downloads.push_back(file);
    }
    assign(earlierDownloads_, std::move(downloads), Field::earlierDownloads);
}

void ConversationStore::insertItem(const QString& id, const std::optional<QString>& turn, std::optional<qint64> index)
{
    // An index counts only together with its turn. It is recorded first so that it is already
    // there when the item is placed.
    if (turn && index) {
        itemOrder_.setIndex(id, *turn, *index);
        touch(Field::itemIndices);
    }
    announceRows(Field::itemOrder, itemOrder_.place(id));
}

void ConversationStore::clearItemOrder()
{
    announceRows(Field::itemOrder, itemOrder_.assign({}));
}

void ConversationStore::clearItemIndices()
{
    itemOrder_.clearIndices();
    touch(Field::itemIndices);
}

void ConversationStore::replace(const ConversationMessage& message)
{
    qsizetype found = messages_.firstWithID(message.id);
    if (message.clientTurnID) {
        const qsizetype sameTurn = messages_.firstWithClientTurn(*message.clientTurnID);
        // The earlier of the two matches wins: with the ID at row 7 and the client turn at row 4,
        // row 4 is replaced.
        if (sameTurn >= 0 && (found < 0 || sameTurn < found))
            found = sameTurn;
    }
    if (found < 0) {
        appendMessage(message);
        return;
    }
    const ConversationMessage& stored = messages_.at(found);
    // A completed message is final, so a late update with the same ID is ignored. A match by
    // client turn alone is still replaced, which lets a message take over the row of its local
    // copy.
    if (stored.id == message.id && stored.status == u"completed")
        return;
    putMessage(found, message);
}

} // namespace tessary
