#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/mailbox/AssistantEmailRecords.h"
#include "TessaryCore/net/ContactIdentityClient.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// What the assistant's mailbox screens ask of the backend: the "agentmail" connection, the inbox,
// one thread, an attachment's file and preview, the assistant's username and the mailbox changes.
// Every call may throw (APIError; an id that cannot be one path segment is invalidURL before
// anything is sent). Senders are named through the contact look-up.
class AssistantEmailClient : public ContactIdentityClient {
public:
    virtual QCoro::Task<ServiceConnection> mailboxConnection(QString token) = 0;
    // One page of the inbox; the first with no page token.
    virtual QCoro::Task<AssistantEmailPage> emailThreads(std::optional<QString> pageToken, QString token) = 0;
    virtual QCoro::Task<AssistantEmailThread> emailThread(QString id, QString token) = 0;
    // The backend's short text preview of an attachment, at most 16 KiB.
    virtual QCoro::Task<QByteArray> emailAttachmentThumbnail(QString threadID, QString attachmentID, QString token) = 0;
    // The attachment's file, fetched from its download link without the session, at most 32 MiB.
    virtual QCoro::Task<QByteArray> downloadEmailAttachment(QString threadID, QString attachmentID, QString token,
                                                            CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<AssistantUsername> assistantUsername(QString token) = 0;
    virtual QCoro::Task<AssistantUsername> saveAssistantUsername(QString username, QString token) = 0;
    // Activates or restores the mailbox at `address`.
    virtual QCoro::Task<> enableMailbox(QString address, QString token) = 0;
    virtual QCoro::Task<> deleteMailboxInbox(QString address, QString token) = 0;
    virtual QCoro::Task<> disableMailbox(QString token) = 0;
};

} // namespace tessary
