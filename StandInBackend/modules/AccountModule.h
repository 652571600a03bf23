#pragma once

#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>

namespace tessary::standin {

// Accounts and sessions, kept in the stand-in's database, and one-time codes, kept in memory.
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
    // The longest address a code is sent to: an e-mail address of 254 bytes (the longest a mail path
    // takes) or a phone number as "+" and 15 digits. Past them, 422.
    static constexpr qsizetype maxEmailBytes = 254;
    static constexpr qsizetype maxPhoneCharacters = 16;
    // Codes waiting to be used, one an address (a new one replaces it); past this, 429 until the oldest
    // expire.
    static constexpr qsizetype maxPendingCodes = 10000;

    void install(StandInServer& server) override;

    std::optional<QUuid> userForToken(const QString& token) const;
    std::optional<Account> account(const QUuid& id) const;
    // The account signed in with this phone number, if there is one.
    std::optional<QUuid> accountWithPhone(const QString& phone) const { return accountWith(std::nullopt, phone); }

    // Signs a phone number in directly, creating its account; returns the session token, empty when
    // it could not be written.
    QString signIn(const QString& phone);
    // Ends one session; the hooks let other modules drop what hangs on it.
    void invalidateSession(const QString& token);
    void onSessionInvalidated(std::function<void(const QString& token)> hook);
    // Runs for every code sent, with the identifier ("+15551234567" or an address) and the code: the
    // development server shows it on its console, tests read it from here.
    void onCodeIssued(std::function<void(const QString& identifier, const QString& code)> hook);

    // New accounts start on the waitlist (access not allowed) while this is set.
    bool waitlistNewAccounts = false;

    // ---- for tests ----
    qsizetype pendingCodeLimit = maxPendingCodes;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    qsizetype pendingCodes() const { return codes_.size(); }

private:
    struct PendingCode {
        QString code;
        QDateTime expires;
    };

    // A code for the address, or none when too many are waiting.
    std::optional<QString> issueCode(const std::optional<QString>& email, const std::optional<QString>& phone);
    // Forgets the codes whose time is up.
    void dropExpiredCodes();
    void forget(const QString& key);
    bool codeMatches(const std::optional<QString>& email, const std::optional<QString>& phone,
                     const QString& code) const;
    // A code is used up only once what it allowed has been written.
    void dropCode(const std::optional<QString>& email, const std::optional<QString>& phone);
    // Within the caller's transaction.
    QUuid accountFor(const std::optional<QString>& email, const std::optional<QString>& phone);
    std::optional<QUuid> accountWith(const std::optional<QString>& email, const std::optional<QString>& phone) const;
    QString newSession(const QUuid& user);
    StandInDatabase& db() const;

    Response sendCode(const Request& request);
    Response verify(const Request& request);
    Response profile(const Request& request);
    Response patchProfile(const Request& request);
    Response deleteAccount(const Request& request);

    StandInServer* server_ = nullptr;
    QHash<QString, PendingCode> codes_; // "email:…" or "phone:…"
    // The same codes by when they expire.
    std::multimap<QDateTime, QString> expiring_;
    std::vector<std::function<void(const QString&)>> invalidationHooks_;
    std::vector<std::function<void(const QString&, const QString&)>> codeHooks_;
};

} // namespace tessary::standin
