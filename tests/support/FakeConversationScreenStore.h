/*
 * Lets a test play the store behind a chat page. The getters return what the public fields hold,
 * and the requests append to `log` but leave those fields as they were, so a send neither sets
 * `sending` nor adds a message. Setting a field announces nothing: the test changes the fields
 * first, then calls emitChanged() or emitRows() so that listeners read the new state. send() also
 * keeps its arguments and can be made to wait, which lets a test act while it is under way.
 */
#pragma once

#include "Tessary/features/chat/ConversationScreenPorts.h"

#include <QCoroTimer>

#include <QStringList>
#include <QTimer>

#include <chrono>

namespace tessary::test {

// A chat page's store with public fields; every request is recorded and answered at once
// (or after `sendDelay`).
class FakeConversationScreenStore : public ConversationScreenStore {
public:
    using Field = ConversationStore::Field;

    std::vector<ConversationMessage> messageList;
    std::vector<ConversationVoiceTranscript> calls;
    std::vector<ConversationBrowser> browserList;
    std::vector<QString> order;
    QSet<QString> finishedTurns;
    std::vector<ConversationFile> uploadList;
    std::vector<ConversationFile> downloads;
    // Without a session, sessionID() and sessionStatus() are empty, while voiceSessionID() falls
    // back to `bootstrapVoiceSession`.
    std::optional<ConversationSession> session;
    bool loadingInitial = false, loadingOlder = false, moreBefore = false, connected = true, sending = false,
         cancelling = false, resetting = false, working = false, typing = false, editable = true, sendable = true,
         checkingDelivery = false, voiceStartable = true;
    std::optional<QString> error, storeNotice, bootstrapVoiceSession;
    QuibbActivityState activity;
    // Read when a send finishes, not when it begins, so changing it during `sendDelay` still
    // changes the outcome. retry() ignores it.
    bool sendResult = true;
    std::chrono::milliseconds sendDelay{0};
    // Counts sends that got past the delay, whatever their result. With a 50 ms delay, just after
    // the first call `sentTurns` holds one entry and this is still 0.
    int completedSends = 0;

    // What was asked, in order: "start:<token>", "stop", "send:<text>", "retry", …
    QStringList log;
    // These three grow together, once per send(): the same index in each belongs to the same call.
    // retry() and restorePending() add nothing here.
    std::vector<QUuid> sentTurns;
    std::vector<std::optional<QuibbHandoff>> sentContexts;
    std::vector<std::vector<ConversationPreparedImage>> sentImages;
    // Only stored here; the test invokes it itself, and not before setReplyHandler() has filled
    // it, since calling an empty std::function throws.
    std::function<void()> replyHandler;

    // Changes a message in place as a store does: it then has a new revision. A message put in
    // without one is taken as changed by every announcement that names no rows.
    template <typename F>
    void edit(std::size_t position, F&& change)
    {
        // `position` must be an existing row, and `change` must not add or remove messages,
        // because this reference would dangle.
        ConversationMessage& message = messageList[position];
        std::forward<F>(change)(message);
        // Taken after `change`, so a revision set inside it is overwritten. Nothing is emitted;
        // follow with emitRows() or emitChanged().
        message.revision = ConversationRevision::next();
    }

    void emitChanged(Field field) { emit changed(field); }
    // The rows of messages an edit touched, then the change of messages, as the store announces them.
    void emitRows(std::vector<RowChange> changes)
    {
        // An empty `changes` sends only the general change, which names no rows.
        for (const RowChange& change : changes)
            emit rowsChanged(Field::messages, change);
        emit changed(Field::messages);
    }

    const std::vector<ConversationMessage>& messages() const override { return messageList; }
    const std::vector<ConversationVoiceTranscript>& voiceCalls() const override { return calls; }
    const std::vector<ConversationBrowser>& browsers() const override { return browserList; }
    const std::vector<QString>& itemOrder() const override { return order; }
    const QSet<QString>& finishedBrowserTurns() const override { return finishedTurns; }
    const std::vector<ConversationFile>& uploads() const override { return uploadList; }
    const std::vector<ConversationFile>& earlierDownloads() const override { return downloads; }
    bool hasMoreBefore() const override { return moreBefore; }
    bool isLoadingOlder() const override { return loadingOlder; }
    bool showsTyping() const override { return typing; }
    std::optional<QString> sessionID() const override
    {
        return session ? std::optional<QString>(session->id) : std::nullopt;
    }
    std::optional<QString> sessionStatus() const override { return session ? session->status : std::nullopt; }
    bool isLoadingInitial() const override { return loadingInitial; }
    bool isConnected() const override { return connected; }
    bool isSending() const override { return sending; }
    bool isCancelling() const override { return cancelling; }
    bool isResetting() const override { return resetting; }
    bool isWorking() const override { return working; }
    bool canEdit() const override { return editable; }
    bool canSend() const override { return sendable; }
    bool isCheckingDelivery() const override { return checkingDelivery; }
    std::optional<QString> errorMessage() const override { return error; }
    std::optional<QString> notice() const override { return storeNotice; }
    std::optional<QString> voiceSessionID() const override
    {
        return session ? std::optional<QString>(session->id) : bootstrapVoiceSession;
    }
    bool canStartVoice(const std::optional<QString>& token) const override
    {
        // All three are needed: with neither `session` nor `bootstrapVoiceSession` set, the answer
        // is false whatever the token. Only the token's presence counts, so an empty string
        // passes.
        return voiceStartable && token.has_value() && voiceSessionID().has_value();
    }
    QuibbActivityState activityState() const override { return activity; }

    QCoro::Task<> start(QString token) override
    {
        // A QCoro task starts running when it is called, so the entry is logged even before the
        // caller awaits it.
        log << QStringLiteral("start:") + token;
        co_return;
    }
    void stop() override { log << QStringLiteral("stop"); }
    void stopForBackground() override { log << QStringLiteral("stopForBackground"); }
    void resumeFromBackground() override { log << QStringLiteral("resumeFromBackground"); }
    QCoro::Task<> refresh(bool reset) override
    {
        log << (reset ? QStringLiteral("refresh:reset") : QStringLiteral("refresh"));
        co_return;
    }
    QCoro::Task<> loadOlder() override
    {
        log << QStringLiteral("loadOlder");
        co_return;
    }
    QCoro::Task<> recover() override
    {
        log << QStringLiteral("recover");
        co_return;
    }
    QCoro::Task<> startNewChat() override
    {
        log << QStringLiteral("startNewChat");
        co_return;
    }
    QCoro::Task<bool> send(QString text, std::vector<ConversationPreparedImage> attachments, QUuid clientTurnID,
                           std::optional<QuibbHandoff> context) override
    {
        log << QStringLiteral("send:") + text;
        sentTurns.push_back(clientTurnID);
        sentContexts.push_back(std::move(context));
        sentImages.push_back(std::move(attachments));
        // At zero the send completes without suspending. Otherwise it resumes from the event loop,
        // which must run, and then touches this object again, so the store has to outlive the
        // wait.
        if (sendDelay.count() > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(sendDelay);
            co_await timer;
        }
        ++completedSends;
        co_return sendResult;
    }
    QCoro::Task<bool> retry(QUuid clientTurnID) override
    {
        log << QStringLiteral("retry:") + clientTurnID.toString(QUuid::WithoutBraces);
        co_return true;
    }
    QCoro::Task<> cancel() override
    {
        log << QStringLiteral("cancel");
        co_return;
    }
    void restorePending(const QString& text, const std::vector<ConversationPreparedImage>&, const QUuid&,
                        const std::optional<QuibbHandoff>&) override
    {
        log << QStringLiteral("restorePending:") + text;
    }
    void setReplyHandler(std::function<void()> handler) override { replyHandler = std::move(handler); }
};

} // namespace tessary::test
