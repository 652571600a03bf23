#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// What the device's own syncs report; none while a sync has no status.
struct DeviceSyncStatus {
    bool connected = false;
    int count = 0;
};

// The Connections list: every service under "Connected" or "Available", grouped by state, with
// the device syncs and the custom MCP servers. A pure reading of the stores, made on every draw.
class NativeConnectionsListModel {
public:
    enum class RowKind { connectionPage, phoneContacts, appleHealth, healthSetup };

    struct ServiceRow {
        ConnectionService service;
        RowKind kind = RowKind::connectionPage;
        QString status;
        QString detail;
        // The second line: "Reconnect needed" or the detail; none when there is nothing to say.
        std::optional<QString> secondLine;
        bool secondLineWarns = false;
        QString trailing; // "", "Reconnect" or "Connect"
    };
    struct Section {
        QString title;
        std::vector<ServiceRow> rows;
    };
    struct CustomRow {
        CustomMCPConnection connection;
        QString secondLine;
    };
    struct Presentation {
        bool loading = false;
        std::vector<Section> sections;
        bool welcome = false;
        QString welcomeMessage;
        bool allConnected = false;
        bool customSection = false;
        std::vector<CustomRow> customRows;
        bool addCustom = false;
        bool refreshNotice = false;
    };

    struct Sources {
        const NativeConnectionStore* store = nullptr;
        std::function<QString()> assistantName;
        std::function<std::optional<DeviceSyncStatus>()> contacts;
        std::function<std::optional<DeviceSyncStatus>()> health;
    };

    explicit NativeConnectionsListModel(Sources sources) : sources_(std::move(sources)) { }

    std::vector<ConnectionService> tabServices(bool connectedTab) const;
    QString statusOf(const ConnectionService& service) const;
    Presentation present(bool connectedTab) const;
    std::optional<MiniAppLoadVisit::Outcome> visitOutcome() const;

private:
    ServiceRow row(const ConnectionService& service) const;
    Sources sources_;
};

} // namespace tessary
