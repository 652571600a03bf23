#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tessary::standin {

// Provider connections and user-added MCP servers, per account, in memory. A sign-in is a page
// of the stand-in's own ("Allow", "Deny") that sends the browser to the application's callback.
class ConnectionsModule : public StandInModule {
public:
    // A sign-in asks for at most 32 capabilities of at most 64 characters each, far past the catalogue's,
    // and an account has at most 8 under way: a newer one ends its oldest. A custom server's address is
    // at most 2,048 characters, its name at most 256, and an account keeps at most 50 servers. Past
    // them, 422 and 413. Each is held in the account's room.
    static constexpr int maxCapabilities = 32;
    static constexpr qsizetype maxCapabilityCharacters = 64;
    static constexpr int maxAttempts = 8;
    static constexpr qsizetype maxAddressCharacters = 2048;
    static constexpr qsizetype maxServerNameCharacters = 256;
    static constexpr int maxServers = 50;

    void install(StandInServer& server) override;

    // ---- scripts for tests and demos ----
    // Sign-in addresses on this origin instead of the stand-in's own ("https://elsewhere.test").
    std::optional<QString> launchOrigin;
    // The provider the callback names instead of the one signed in to.
    std::optional<QString> callbackProvider;
    // Artwork served under "/api/v1/connections/artwork/<name>" beside the catalogue's own.
    void putArtwork(const QString& name, const QByteArray& contentType, QByteArray bytes);
    // This artwork name answers with a body that never ends.
    QString endlessArtwork = QStringLiteral("endless.png");
    // This artwork name sends one byte of its body at a time, `trickleIntervalMs` apart, for as long as
    // the client stays.
    QString tricklingArtwork = QStringLiteral("trickling.png");
    int trickleIntervalMs = 20;
    // The stand-in's own drawing for a name: a PNG or a self-contained SVG.
    static QByteArray drawnArtwork(const QString& seed, bool svg);
    // Whether accounts may keep payment cards in the vault (the "vault_cards" capability).
    bool vaultCards = true;

    // ---- state, for tests ----
    // A provider's connection as the account's summary reports it.
    void setConnection(const QUuid& user, const QString& provider, const QJsonObject& connection);
    QJsonObject connection(const QUuid& user, const QString& provider) const;
    // The catalogue ids the summary carries.
    static QStringList catalogueIDs();
    // The account's summary as the route answers it.
    QJsonObject summary(const QUuid& user);
    // The account's custom servers as their list answers them.
    QJsonArray servers(const QUuid& user);

private:
    struct Server {
        QUuid id;
        QString name;
        QString url;
        QString status;
        std::optional<bool> oauthAvailable;
        bool toolsKnown = false;
        qsizetype bytes = 0; // what it is held for
    };
    struct Account {
        std::map<QString, QJsonObject> connections;
        std::vector<Server> servers;
    };
    struct Attempt {
        QUuid user;
        QString provider;
        QStringList capabilities;
        bool financialInsights = false;
        bool paymentAccess = false;
        std::optional<QUuid> server;
        qint64 order = 0; // when it started, among the server's attempts
        qsizetype bytes = 0; // what it is held for
    };
    struct Artwork {
        QByteArray contentType;
        QByteArray bytes;
    };

    Account& account(const QUuid& user);
    QString origin() const;
    QString statusOf(const QUuid& user, const QString& provider);
    // The new attempt's id, or the refusal when it does not fit.
    std::variant<QString, Response> startAttempt(Attempt attempt);
    void endAttempt(QHash<QString, Attempt>::iterator attempt);
    QJsonObject serverJson(const Server& server) const;

    Response summaryRoute(const Request& request);
    Response providerRoute(const Request& request, const QString& provider);
    Response authorize(const Request& request);
    Response linkAuthorize(const Request& request);
    Response disconnect(const Request& request, const QString& provider);
    Response launchPage(const Request& request, const QString& attempt);
    Response decide(const Request& request);
    void artwork(const Request& request, std::shared_ptr<StreamWriter> writer);

    Response listServers(const Request& request);
    Response createServer(const Request& request);
    Response authorizeServer(const Request& request);
    Response serverCredential(const Request& request);
    Response deleteServer(const Request& request);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Account> accounts_;
    QHash<QString, Attempt> attempts_;
    qint64 attemptsStarted_ = 0;
    QHash<QString, Artwork> artwork_;
};

} // namespace tessary::standin
