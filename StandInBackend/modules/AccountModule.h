#pragma once

#include "StandInBackend/StandInServer.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace tessary::standin {

// Accounts, one-time codes and sessions.
class AccountModule : public StandInModule {
public:
    struct Account {
        QUuid id;
        std::optional<QString> email;
        std::optional<QString> phone;
        bool accessAllowed = true;
        bool notificationsEnabled = true;
        bool notificationPreviewsEnabled = true;
    };

    static constexpr qint64 codeLifetimeSeconds = 600;

    void install(StandInServer& server) override;

    std::optional<QUuid> userForToken(const QString& token) const;
    const Account* account(const QUuid& id) const;
    Account* account(const QUuid& id);

    // Signs a phone number in directly, creating its account; returns the session token.
    QString signIn(const QString& phone);
    // Ends one session; the hooks let other modules drop what hangs on it.
    void invalidateSession(const QString& token);
    void onSessionInvalidated(std::function<void(const QString& token)> hook);

    // New accounts start on the waitlist (access not allowed) while this is set.
    bool waitlistNewAccounts = false;

private:
    struct PendingCode {
        QString code;
        QDateTime expires;
    };

    QString issueCode(const QString& identifier);
    bool consumeCode(const QString& identifier, const QString& code);
    QUuid accountFor(const std::optional<QString>& email, const std::optional<QString>& phone);
    QString newSession(const QUuid& user);

    Response sendCode(const Request& request);
    Response verify(const Request& request);
    Response profile(const Request& request);
    Response patchProfile(const Request& request);
    Response deleteAccount(const Request& request);

    StandInServer* m_server = nullptr;
    QHash<QUuid, Account> m_accounts;
    QHash<QString, QUuid> m_sessions;
    QHash<QString, PendingCode> m_codes; // "email:…" or "phone:…"
    std::vector<std::function<void(const QString&)>> m_invalidationHooks;
};

} // namespace tessary::standin
