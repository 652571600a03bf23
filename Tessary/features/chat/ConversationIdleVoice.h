/*
 * Answers the chat's voice interface with constants and keeps no state, so nothing the page calls
 * here can change what the getters return.
 */
#pragma once

#include "Tessary/features/chat/ConversationScreenPorts.h"

namespace tessary {

// Live voice where no call can be placed: always idle.
class ConversationIdleVoice final : public ConversationScreenVoice {
    Q_OBJECT
public:
    using ConversationScreenVoice::ConversationScreenVoice;

    State state() const override { return State::idle; }
    bool minimized() const override { return false; }
    void setMinimized(bool) override { }
    std::optional<QString> notice() const override { return std::nullopt; }
    void clearNotice() override { }
    qint64 finalizedCallVersion() const override { return 0; }
    // Completes at once without starting anything; a caller awaiting it goes straight on and still
    // finds the state idle.
    QCoro::Task<> start(QString, QString, StartSource) override { co_return; }
    QCoro::Task<> end(bool) override { co_return; }
};

} // namespace tessary
