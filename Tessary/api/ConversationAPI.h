#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/ConversationClient.h"

#include <chrono>
#include <memory>

namespace tessary {

// The conversation endpoints and the chat's event stream over the application's transport.
class ConversationAPI : public ConversationClient {
public:
    static constexpr std::chrono::milliseconds streamTimeout{120000};
    // Bytes the network layer may hold for a slow stream reader; beyond this it stops reading
    // the socket, so a consumer that falls behind slows the server instead of growing memory.
    static constexpr qint64 streamReadBufferBytes = 1024 * 1024;

    explicit ConversationAPI(APIClient& api);
    // Over the process-wide transport, APIClient::shared().
    static ConversationAPI& shared();
    // The conversation of one additional chat, on its own chat-scoped transport.
    static std::unique_ptr<ConversationAPI> forChat(const APIClient& api, const QUuid& chatID);

    APIClient& transport() const { return api_; }

    QCoro::Task<std::optional<ConversationSnapshot>> conversationSnapshot(QString token) override;
    QCoro::Task<ConversationSession> conversationSession(QString token) override;
    QCoro::Task<ConversationSession> resetConversation(QString token, QString sessionID) override;
    QCoro::Task<ConversationPage> conversationPage(QString token, std::optional<QString> after) override;
    // Opens the chat's event stream; each event is delivered as soon as its blank line has
    // arrived. Destroying the generator closes the connection.
    QCoro::AsyncGenerator<ConversationEvent> conversationEvents(QString token, CancellationToken cancel = {}) override;
    QCoro::Task<ConversationReceipt> submitTurn(QString token, QUuid clientTurnID, QString text,
                                                std::vector<ConversationPreparedImage> attachments) override;
    QCoro::Task<ConversationReceipt> submitTurn(QString token, QUuid clientTurnID, QString text,
                                                std::vector<ConversationPreparedImage> attachments,
                                                std::optional<QuibbHandoff> context) override;
    QCoro::Task<ConversationReceipt> cancelTurn(QString token, QUuid clientRequestID) override;

    // True for the backend's authenticated file URLs (same scheme, host and port as the base URL).
    bool conversationFileURL(const QUrl& url) const;
    // Fetches such a file with the session token; any other URL fails before anything is sent.
    QCoro::Task<QByteArray> downloadFile(QUrl url, QString token, QUuid requestID);

private:
    explicit ConversationAPI(std::unique_ptr<APIClient> owned);

    std::unique_ptr<APIClient> owned_;
    APIClient& api_;
};

} // namespace tessary
