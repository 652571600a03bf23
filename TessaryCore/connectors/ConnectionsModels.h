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

        static constexpr auto jsonFields()
        {
            using S = Palette;
            return std::tuple{json::field("background", &S::background), json::field("foreground", &S::foreground),
                              json::field("launch_tint", &S::launch_tint)};
        }
    };

    struct Symbol {
        QString kind;
        double scale = 1;
        QString light_url;
        QString dark_url;

        static constexpr auto jsonFields()
        {
            using S = Symbol;
            return std::tuple{json::field("kind", &S::kind), json::field("scale", &S::scale),
                              json::field("light_url", &S::light_url), json::field("dark_url", &S::dark_url)};
        }
    };

    QString id;
    QString name;
    std::optional<std::vector<QString>> aliases{};
    Symbol symbol;
    Palette light;
    Palette dark;

    // The catalogue's id for a connection service's id.
    static QString catalogID(QStringView serviceID, const std::optional<QString>& provider = std::nullopt);

    static constexpr auto jsonFields()
    {
        using S = ConnectorPresentation;
        return std::tuple{json::field("id", &S::id),           json::field("name", &S::name),
                          json::field("aliases", &S::aliases), json::field("symbol", &S::symbol),
                          json::field("light", &S::light),     json::field("dark", &S::dark)};
    }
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

    static constexpr auto jsonFields()
    {
        using S = ServiceConnection;
        return std::tuple{json::field("status", &S::status),
                          json::field("email", &S::email),
                          json::field("account", &S::account),
                          json::field("capabilities", &S::capabilities),
                          json::field("proposed_address", &S::proposed_address),
                          json::field("financial_insights_available", &S::financial_insights_available),
                          json::field("financial_actions", &S::financial_actions),
                          json::field("payment_access", &S::payment_access)};
    }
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

    static constexpr auto jsonFields()
    {
        using S = NativeConnectionSummary;
        return std::tuple{json::field("capabilities", &S::capabilities),
                          json::field("connector_catalog", &S::connector_catalog),
                          json::field("launcher_order", &S::launcher_order),
                          json::field("connector_statuses", &S::connector_statuses),
                          json::field("launcher_connector_ids", &S::launcher_connector_ids),
                          json::field("google", &S::google),
                          json::field("link", &S::link),
                          json::field("health", &S::health),
                          json::field("contacts", &S::contacts),
                          json::field("granola", &S::granola),
                          json::field("outlook", &S::outlook),
                          json::field("github", &S::github),
                          json::field("notion", &S::notion),
                          json::field("linear", &S::linear),
                          json::field("quickbooks", &S::quickbooks),
                          json::field("monday", &S::monday),
                          json::field("todoist", &S::todoist),
                          json::field("natural", &S::natural)};
    }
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
