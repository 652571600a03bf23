#pragma once

#include "Tessary/api/ContactIdentitiesAPI.h"
#include "TessaryCore/mailbox/AssistantEmailClient.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>

#include <chrono>
#include <optional>

namespace tessary {

class APIClient;

// The assistant's mailbox over the application's transport: the "agentmail" connection, the inbox
// under "/api/v1/email/threads", the username under "/auth/assistant-username". Attachment files come
// from the download link the backend hands out, on a network session of their own that carries no
// token or cookies, keeps no cache and follows no redirect, read under 32 MiB as they arrive.
class AssistantEmailAPI : public AssistantEmailClient {
public:
    static constexpr std::chrono::milliseconds fileDeadline{120000};
    static constexpr std::chrono::milliseconds thumbnailDeadline{60000};

    // `fileTLS` replaces the default TLS settings of file downloads (tests trust their own certificate).
    explicit AssistantEmailAPI(APIClient& api, std::optional<QSslConfiguration> fileTLS = std::nullopt);
    ~AssistantEmailAPI() override;
    static AssistantEmailAPI& shared();

    QCoro::Task<ServiceConnection> mailboxConnection(QString token) override;
    QCoro::Task<AssistantEmailPage> emailThreads(std::optional<QString> pageToken, QString token) override;
    QCoro::Task<AssistantEmailThread> emailThread(QString id, QString token) override;
    QCoro::Task<QByteArray> emailAttachmentThumbnail(QString threadID, QString attachmentID, QString token) override;
    QCoro::Task<QByteArray> downloadEmailAttachment(QString threadID, QString attachmentID, QString token,
                                                    CancellationToken cancel = {}) override;
    QCoro::Task<AssistantUsername> assistantUsername(QString token) override;
    QCoro::Task<AssistantUsername> saveAssistantUsername(QString username, QString token) override;
    QCoro::Task<> enableMailbox(QString address, QString token) override;
    QCoro::Task<> deleteMailboxInbox(QString address, QString token) override;
    QCoro::Task<> disableMailbox(QString token) override;
    QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token,
                      CancellationToken cancel = {}) override;

    // "api/v1/email/threads/<id>" and, with an attachment, "/attachments/<id>": each id one path segment;
    // throws invalidURL for an id that can't be one.
    static QString threadPath(const QString& threadID);
    static QString attachmentPath(const QString& threadID, const QString& attachmentID);

private:
    APIClient& api_;
    ContactIdentitiesAPI identities_;
    QNetworkAccessManager files_;
    std::optional<QSslConfiguration> fileTLS_;
};

} // namespace tessary
