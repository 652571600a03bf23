#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/StandInTlsFiles.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QHash>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary::standin {

// The assistant's own mailbox ("agentmail") of every account. It starts without an address: the
// user chooses a username, which proposes the address, and activation makes both permanent. Then
// the inbox holds made-up threads in pages, from senders of whom some are saved contacts, with
// attachments of every kind whose files come from download links on a TLS port of their own (a PDF,
// a picture, text, an archive, one over 32 MiB, one that redirects, one that sets a cookie, text that
// is not UTF-8, names no folder should take). The
// mailbox can be disabled (the inbox kept) and its inbox deleted (the username kept).
class AssistantEmailModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr const char* domain = "agentmail.example";
    static constexpr int threadCount = 130;
    static constexpr int threadsPerPage = 25;
    static constexpr qint64 hugeFileBytes = 33 * 1024 * 1024;

    // Starts serving attachment files over TLS; returns the https base of their download links.
    QUrl serveFiles(const QSslConfiguration& tls);
    const StandInTlsFiles& files() const { return files_; }

    // The "agentmail" connection as the account sees it now.
    QJsonObject connection(const QUuid& user) const;
    // Answers this connection in place of the mailbox's own until the next change (tests).
    void setConnection(const QUuid& user, const QJsonObject& connection);
    // The username chosen and the mailbox activated, as a user would.
    void activate(const QUuid& user, const QString& username);
    std::optional<QString> username(const QUuid& user) const;
    // The made-up threads of an active inbox, newest first.
    std::vector<QJsonObject> threads(const QUuid& user) const;

    // ---- scripts ----
    HeldAnswers held;
    // The next request of the method answers this status and changes nothing.
    void failNext(const QByteArray& method, int status) { failures_.push_back({method, status}); }
    // Every inbox page after the first hands out the token it was asked with.
    bool repeatPageToken = false;
    // The next enable, disable or inbox deletion is applied and then answered with 500.
    bool nextChangeFailsAfterApplying = false;
    // The backend does not offer the mailbox.
    bool unavailable = false;
    // Every download link answered is this text instead (an http link, one with a user name, …).
    std::optional<QString> downloadURLOverride;
    // Every thumbnail answers this many bytes, its length declared or (chunked) not.
    std::optional<qsizetype> thumbnailBytes;
    bool thumbnailLengthUndeclared = false;

private:
    struct Mailbox {
        std::optional<QString> username;
        bool locked = false;
        QString status = QStringLiteral("not_activated");
        bool hasAccount = false;
        std::optional<QJsonObject> answered;
    };
    Mailbox& mailbox(const QUuid& user);
    std::optional<Response> refuse(const Request& request, QUuid& user);
    QString address(const Mailbox& box) const;
    void seedContacts(const QUuid& user);
    Response connectionRoute(const Request& request);
    Response enable(const Request& request);
    Response disable(const Request& request);
    Response deleteInbox(const Request& request);
    Response usernameRoute(const Request& request);
    Response saveUsername(const Request& request);
    Response list(const Request& request);
    Response thread(const Request& request);
    Response attachment(const Request& request);
    Response thumbnail(const Request& request);
    std::optional<QJsonObject> findThread(const QUuid& user, const QString& id) const;

    StandInServer* server_ = nullptr;
    QHash<QUuid, Mailbox> boxes_;
    StandInTlsFiles files_;
    std::deque<std::pair<QByteArray, int>> failures_;
};

} // namespace tessary::standin
