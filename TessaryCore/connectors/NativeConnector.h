#pragma once

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/net/AppEnvironment.h"

#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

class QSettings;

namespace tessary {

// An app of the launcher: the built-in features and the connected services.
struct NativeConnector {
    QString id;
    QString name;
    QString symbol;

    bool operator==(const NativeConnector&) const = default;

    // The built-in apps, in launcher order.
    static const std::vector<NativeConnector>& builtins();
    // The connectors of outside services, derived from the connection services.
    static std::vector<NativeConnector> connected();

    // The first connector whose id is exactly `id`: the connected ones first, then the built-ins.
    static std::optional<NativeConnector> find(QStringView id);

    // "money" shown as "wallet", and each id kept at its first occurrence only.
    static std::vector<QString> unifiedIDs(const std::vector<QString>& ids);
    // The ids the launcher shows: the built-ins when none are given, "invites" always among them.
    static std::vector<QString> launcherIDs(const std::vector<QString>& ids);

    // The connection service behind the entry, if any.
    std::optional<ConnectionService> service() const;
    // Whether the launcher's search keeps the entry: its presentation's name and aliases when
    // there is one, else its own name; case and diacritics ignored.
    bool matchesSearch(QStringView query,
                       const std::optional<ConnectorPresentation>& presentation = std::nullopt) const;
};

// The connector catalogue of one backend, kept between launches in the application's settings.
struct NativeConnectorCatalogCache {
    static QString key(const QUrl& baseURL);
    // The saved catalogue; empty when none is saved or it does not decode.
    static ConnectorCatalog read(const QUrl& baseURL, const QSettings& defaults);
    static void save(const ConnectorCatalog& catalog, const QUrl& baseURL, QSettings& defaults);
};

// The number of tiles the launcher last showed, per environment and account.
struct NativeLauncherCount {
    static constexpr int fallback = 12;

    static QString key(const QUuid& accountID, AppEnvironment environment);
    // Every entry the launcher can show: the connected ones and the built-ins.
    static int maximum();
    static int read(const std::optional<QUuid>& accountID, AppEnvironment environment, const QSettings& defaults);
    // Counts outside 1...maximum() are not kept.
    static void save(int count, const std::optional<QUuid>& accountID, AppEnvironment environment, QSettings& defaults);
};

} // namespace tessary
