#pragma once

#include "Tessary/features/chat/ConversationScreenPorts.h"

namespace tessary {

class ConversationLiveVoice;
class FennickController;

// The shared live-voice controller as the chat page sees it. The controller can't place calls in
// this build yet, so it is never minimised, carries no notice and starts nothing.
class ChatLiveVoicePort final : public ConversationScreenVoice {
    Q_OBJECT
public:
    explicit ChatLiveVoicePort(ConversationLiveVoice& voice, QObject* parent = nullptr);

    State state() const override;
    bool minimized() const override { return false; }
    void setMinimized(bool) override {}
    std::optional<QString> notice() const override { return std::nullopt; }
    void clearNotice() override {}
    qint64 finalizedCallVersion() const override { return 0; }
    QCoro::Task<> start(QString token, QString sessionID, StartSource source) override;
    QCoro::Task<> end(bool flag) override;

private:
    ConversationLiveVoice& voice_;
    State previous_;
};

// The desktop companion, bound to one chat's store.
class ChatCompanionPort final : public ConversationScreenCompanion {
    Q_OBJECT
public:
    ChatCompanionPort(FennickController& companion, ConversationStore& store, QObject* parent = nullptr);

    bool enabled() const override;
    std::optional<QString> notice() const override;
    qint64 dropVersion() const override;
    void connect(const std::optional<QUuid>& chatID) override;
    std::optional<Drop> takePendingDrop(const std::optional<QString>& token, const std::optional<QUuid>& chatID) override;

private:
    FennickController& companion_;
    ConversationStore& store_;
};

} // namespace tessary
