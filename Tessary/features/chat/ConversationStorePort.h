/*
 * Lets a chat page work with a concrete conversation store through the screen store interface, by
 * passing calls straight on. The port keeps no conversation state of its own, so two reads can
 * differ when the store changes between them. Changes reach the page through the base class's
 * signals, which the constructor ties to the store's.
 */
#pragma once

#include "Tessary/features/chat/ConversationScreenPorts.h"

namespace tessary {

// A conversation store as its chat page sees it.
class ConversationStorePort final : public ConversationScreenStore {
    Q_OBJECT
public:
    // The parent owns the port in the usual Qt way; neither of them takes ownership of the store.
    explicit ConversationStorePort(ConversationStore& store, QObject* parent = nullptr);

    ConversationStore& store() const { return store_; }

    // The getters that return references hand on what the store returns without copying it. A
    // caller that needs the old contents across a change of the store has to copy them first.
    const std::vector<ConversationMessage>& messages() const override { return store_.messages(); }
    const std::vector<ConversationVoiceTranscript>& voiceCalls() const override { return store_.voiceCalls(); }
    const std::vector<ConversationBrowser>& browsers() const override { return store_.browsers(); }
    const std::vector<QString>& itemOrder() const override { return store_.itemOrder(); }
    const QSet<QString>& finishedBrowserTurns() const override { return store_.finishedBrowserTurns(); }
    const std::vector<ConversationFile>& uploads() const override { return store_.uploads(); }
    const std::vector<ConversationFile>& earlierDownloads() const override { return store_.earlierDownloads(); }
    bool hasMoreBefore() const override { return store_.hasMoreBefore(); }
    bool isLoadingOlder() const override { return store_.isLoadingOlder(); }
    bool showsTyping() const override { return store_.showsTyping(); }
    std::optional<QString> sessionID() const override;
    std::optional<QString> sessionStatus() const override;
    bool isLoadingInitial() const override { return store_.isLoadingInitial(); }
    bool isConnected() const override { return store_.isConnected(); }
    bool isSending() const override { return store_.isSending(); }
    bool isCancelling() const override { return store_.isCancelling(); }
    bool isResetting() const override { return store_.isResetting(); }
    bool isWorking() const override { return store_.isWorking(); }
    bool canEdit() const override { return store_.canEdit(); }
    bool canSend() const override { return store_.canSend(); }
    bool isCheckingDelivery() const override { return store_.isCheckingDelivery(); }
    std::optional<QString> errorMessage() const override { return store_.errorMessage(); }
    std::optional<QString> notice() const override { return store_.notice(); }
    std::optional<QString> voiceSessionID() const override { return store_.voiceSessionID(); }
    bool canStartVoice(const std::optional<QString>& token) const override { return store_.canStartVoice(token); }
    QuibbActivityState activityState() const override { return store_.activityState(); }

    // A plain function and not a coroutine: the store's task is returned as it is, so its result
    // reaches whoever awaits it without a second task in between. The other task methods here work
    // the same way.
    QCoro::Task<> start(QString token) override { return store_.start(std::move(token)); }
    void stop() override { store_.stop(); }
    void stopForBackground() override { store_.stopForBackground(); }
    void resumeFromBackground() override { store_.resumeFromBackground(); }
    QCoro::Task<> refresh(bool reset) override { return store_.refresh(reset); }
    QCoro::Task<> loadOlder() override { return store_.loadOlder(); }
    QCoro::Task<> recover() override { return store_.recover(); }
    QCoro::Task<> startNewChat() override { return store_.startNewChat(); }
    QCoro::Task<bool> send(QString text, std::vector<ConversationPreparedImage> attachments, QUuid clientTurnID,
                           std::optional<QuibbHandoff> context) override
    {
        // Text, images and context arrive by value and are moved on, so the port adds no copy of
        // them; the turn id is a small plain value and is just passed.
        return store_.send(std::move(text), std::move(attachments), clientTurnID, std::move(context));
    }
    QCoro::Task<bool> retry(QUuid clientTurnID) override { return store_.retry(clientTurnID); }
    QCoro::Task<> cancel() override { return store_.cancel(); }
    // Takes references where send takes values, so the caller keeps its own text and images.
    void restorePending(const QString& text, const std::vector<ConversationPreparedImage>& attachments,
                        const QUuid& clientTurnID, const std::optional<QuibbHandoff>& context) override
    {
        store_.restorePending(text, attachments, clientTurnID, context);
    }
    // Assigns the store's one handler: a new handler replaces the one before, and an empty
    // function clears it. Whatever the handler captures has to live as long as the handler is set.
    void setReplyHandler(std::function<void()> handler) override { store_.onReplyArrival = std::move(handler); }

private:
    // Not owned: the store has to outlive every call made through the port.
    ConversationStore& store_;
};

} // namespace tessary
