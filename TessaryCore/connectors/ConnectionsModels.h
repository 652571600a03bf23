#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <vector>

namespace tessary {

// How the catalogue draws one connector: name, search words, artwork and tile colours.
struct ConnectorPresentation {
    struct Palette {
        std::vector<QString> background; // "#rrggbb" texts
        QString foreground;
        std::optional<QString> launch_tint{};

        TESSARY_JSON_FIELDS(Palette, background, foreground, launch_tint)
    };

    struct Symbol {
        QString kind;
        double scale = 1;
        QString light_url;
        QString dark_url;

        TESSARY_JSON_FIELDS(Symbol, kind, scale, light_url, dark_url)
    };

    QString id;
    QString name;
    std::optional<std::vector<QString>> aliases{};
    Symbol symbol;
    Palette light;
    Palette dark;

    // The catalogue's id for a connection service's id.
    static QString catalogID(QStringView serviceID, const std::optional<QString>& provider = std::nullopt);

    TESSARY_JSON_FIELDS(ConnectorPresentation, id, name, aliases, symbol, light, dark)
};

using ConnectorCatalog = std::map<QString, ConnectorPresentation>;

// What a connection's status word says, wherever the word comes from (a connection, the summary's
// list of statuses): connected and usable, or connected once and now to be connected again.
inline bool isConnected(QStringView status)
{
    return status == u"connected";
}
inline bool needsReconnect(QStringView status)
{
    return status == u"reconnect_required";
}
inline bool isDisconnected(QStringView status)
{
    return status == u"disconnected";
}
// The provider can't be connected for this account at all.
inline bool isUnavailable(QStringView status)
{
    return status == u"unavailable";
}

// The user's connection to one provider, as the backend reports it.
struct ServiceConnection {
    QString status; // "connected", "disconnected", "reconnect_required", "unavailable" or another word

    bool isConnected() const { return tessary::isConnected(status); }
    bool needsReconnect() const { return tessary::needsReconnect(status); }
    bool isDisconnected() const { return tessary::isDisconnected(status); }
    bool isUnavailable() const { return tessary::isUnavailable(status); }

    std::optional<QString> email{};
    std::optional<QString> account{};
    std::optional<std::vector<QString>> capabilities{};
    std::optional<QString> proposed_address{};
    std::optional<bool> financial_insights_available{};
    std::optional<std::vector<QString>> financial_actions{};
    std::optional<bool> payment_access{};

    // A connection known only by its state, as screens record lost access or a disconnect.
    static ServiceConnection withStatus(QString status) { return ServiceConnection{std::move(status)}; }

    TESSARY_JSON_FIELDS(ServiceConnection, status, email, account, capabilities, proposed_address,
                        financial_insights_available, financial_actions, payment_access)
};

// Every provider's connection at once, with the catalogue and the launcher's lists.
struct NativeConnectionSummary {
    std::optional<std::map<QString, bool>> capabilities{};
    std::optional<ConnectorCatalog> connector_catalog{};
    std::vector<QString> launcher_order;
    std::map<QString, QString> connector_statuses;
    std::vector<QString> launcher_connector_ids;
    ServiceConnection google;
    ServiceConnection link;
    ServiceConnection health;
    ServiceConnection contacts;
    ServiceConnection granola;
    ServiceConnection outlook;
    ServiceConnection github;
    ServiceConnection notion;
    ServiceConnection linear;
    ServiceConnection quickbooks;
    ServiceConnection monday;
    ServiceConnection todoist;
    ServiceConnection natural;

    // The thirteen connections by provider id.
    std::map<QString, ServiceConnection> providers() const;

    TESSARY_JSON_FIELDS(NativeConnectionSummary, capabilities, connector_catalog, launcher_order, connector_statuses,
                        launcher_connector_ids, google, link, health, contacts, granola, outlook, github, notion,
                        linear, quickbooks, monday, todoist, natural)
};

// One connectable service of the built-in table.
struct ConnectionService {
    QString id;
    QString provider;
    QString name;
    QString description;
    QString icon;
    std::optional<QString> capability{};

    bool operator==(const ConnectionService&) const = default;

    // The eight Google services sharing one connection, in table order.
    static const std::vector<ConnectionService>& google();
    // The ten other remote services, in table order.
    static const std::vector<ConnectionService>& others();
    // The device's address book.
    static const ConnectionService& native();
    // The device's health records.
    static const ConnectionService& health();

    // Every service as the hub and the launcher list them: the two on-device services, then the
    // remote ones by name in the locale's standard order.
    static std::vector<ConnectionService> all();
    // The provider ids of the remote services: the others' in table order, then "google".
    static std::vector<QString> providers();

    bool onDevice() const;
    QString connectionName() const;
    QString path() const;
    // The service's state given its provider's connection.
    QString status(const std::optional<ServiceConnection>& connection) const;
};

size_t qHash(const ConnectionService& service, size_t seed = 0);

} // namespace tessary
