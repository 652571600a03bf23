#pragma once

#include "TessaryCore/base/BusyRunner.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/connectors/NativeConnector.h"
#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <QSettings>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The launcher grid: the built-in apps and the connected connectors in the backend's order, the
// custom MCP servers after them, the search over both, and the management of a tile's connection
// (disconnect with its confirmation). Reads the store on every call; holds only the search and
// the management state. Main thread only.
class NativeLauncherModel : public ChangeNotifier {
    Q_OBJECT
public:
    NativeLauncherModel(NativeConnectionStore& store, std::function<std::optional<QString>()> token,
                        QObject* parent = nullptr);

    NativeConnectionStore& store() const { return store_; }

    std::vector<NativeConnector> launcherConnectors() const;
    std::vector<NativeConnector> visibleConnectors() const;
    std::vector<CustomMCPConnection> visibleCustomConnections() const;
    bool loading() const { return store_.loading(); }
    bool noMatches() const;
    bool reconnectNeeded(const QString& id) const;
    // The message of the refresh-failure notice; none while the last refresh succeeded.
    std::optional<QString> failureMessage() const;
    // The ids whose count is remembered for the next launch's placeholders; empty while unknown.
    std::vector<QString> rememberedIDs() const;
    // Where the tile count is kept per account; without it the placeholders are always the fallback.
    void rememberIn(QSettings* defaults, std::function<std::optional<QUuid>()> account);
    // How a connection the device syncs (the address book) disconnects: true once it did.
    void setDeviceDisconnect(std::function<QCoro::Task<bool>(const ConnectionService&)> disconnect)
    {
        deviceDisconnect_ = std::move(disconnect);
    }
    // How many placeholders show while the store loads.
    int placeholderCount() const;
    // Keeps the current tile count for the account, when it is known.
    void rememberCount();

    const QString& search() const { return search_; }
    void setSearch(const QString& search) { assign(search_, search); }

    // What a tap on a connector tile opens.
    static NativeConnectorDestination destinationFor(const QString& id);
    QCoro::Task<> refreshConnections();

    // ---- connection management ----
    // The app whose management sheet shows; closing it refreshes the store.
    const std::optional<NativeConnector>& management() const { return management_; }
    void manage(const NativeConnector& app) { assign(management_, std::optional<NativeConnector>(app)); }
    void endManagement();
    std::optional<NativeConnector> disconnectTarget() const { return disconnectTarget_; }
    bool disconnecting() const { return runner_->busy(); }
    const std::optional<QString>& disconnectError() const { return disconnectError_; }
    void requestDisconnect(const NativeConnector& app);
    void dismissDisconnect() { assign(disconnectTarget_, std::optional<NativeConnector>()); }
    QString confirmTitle() const;
    QString confirmMessage() const;
    QString confirmButton() const;
    void disconnect(const NativeConnector& app);
    void dismissError() { assign(disconnectError_, std::optional<QString>()); }
    // The account changed or the launcher went away.
    void resetManagement();

private:
    NativeConnectionStore& store_;
    std::function<std::optional<QString>()> token_;
    BusyRunner* runner_;
    QString search_;
    std::optional<NativeConnector> management_;
    std::optional<NativeConnector> disconnectTarget_;
    std::optional<QString> disconnectError_;
    QSettings* defaults_ = nullptr;
    std::function<std::optional<QUuid>()> account_;
    std::function<QCoro::Task<bool>(const ConnectionService&)> deviceDisconnect_;
};

} // namespace tessary
