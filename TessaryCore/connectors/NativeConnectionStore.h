#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/connectors/ConnectionsClient.h"
#include "TessaryCore/connectors/NativeCustomMCPStore.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"

#include <QCoroTask>
#include <QUrl>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

class QSettings;

namespace tessary {

// The signed-in account's connections to outside services, for the whole application: every
// provider's connection, the connector catalogue, the launcher's connectors and the custom MCP
// servers. Only the newest refresh applies its outcome. Main thread only.
class NativeConnectionStore : public ChangeNotifier {
    Q_OBJECT
public:
    NativeConnectionStore(ConnectionsClient& client, CustomMCPClient& customClient, AssistantNumberClient& numberClient,
                          QSettings& defaults, QObject* parent = nullptr);

    ConnectionsClient& client() const { return client_; }
    NativeCustomMCPStore& customMCP() { return customMCP_; }
    const NativeCustomMCPStore& customMCP() const { return customMCP_; }
    // The assistant's number of the signed-in account, emptied with every account change.
    NativeSMSNumberStore& smsNumber() { return smsNumber_; }

    const std::map<QString, bool>& capabilities() const { return capabilities_; }
    const std::map<QString, ServiceConnection>& summaries() const { return summaries_; }
    const std::map<QString, QString>& connectorStatuses() const { return connectorStatuses_; }
    const ConnectorCatalog& presentation() const { return presentation_; }
    const std::vector<QString>& launcherConnectorIDs() const { return launcherConnectorIDs_; }
    const std::vector<QString>& launcherOrder() const { return launcherOrder_; }
    const std::vector<QString>& failed() const { return failed_; }
    bool loading() const { return loading_; }
    qint64 revision() const { return revision_.value(); }
    const std::optional<QString>& accountToken() const { return accountToken_; }

    // The provider's entry, if the store holds one.
    std::optional<ServiceConnection> summary(const QString& provider) const;
    std::optional<ConnectorPresentation> presentationFor(const QString& catalogID) const;

    QCoro::Task<> refresh(std::optional<QString> token, std::optional<QUuid> attemptID = std::nullopt,
                          CancellationToken cancel = {});
    void reset();
    // A page that loaded one provider's connection records it for every screen.
    void setSummary(const QString& provider, const ServiceConnection& connection);

    // The fingerprint of every connection state; the shell trims resident mini apps when it changes.
    std::map<QString, QString> statuses() const;
    QString disconnectWarning(const ConnectionService& service) const;
    // Applies a disconnect the backend (or a device sync) already carried out.
    void disconnect(const ConnectionService& service);
    std::optional<QUrl> artworkURL(const QString& path) const;
    ConnectionService presentedService(const ConnectionService& service) const;

signals:
    void statusesChanged();

private:
    void watchStatuses();

    ConnectionsClient& client_;
    QSettings& defaults_;
    NativeCustomMCPStore customMCP_;
    NativeSMSNumberStore smsNumber_;
    std::map<QString, bool> capabilities_;
    std::map<QString, ServiceConnection> summaries_;
    std::map<QString, QString> connectorStatuses_;
    ConnectorCatalog presentation_;
    std::vector<QString> launcherConnectorIDs_;
    std::vector<QString> launcherOrder_;
    std::vector<QString> failed_;
    bool loading_ = true;
    Generation revision_;
    std::optional<QString> accountToken_;
    std::map<QString, QString> lastStatuses_;
    // While several fields change as one step, the fingerprint is compared once at its end.
    int batch_ = 0;
    struct Batch {
        explicit Batch(NativeConnectionStore& s) : store(s) { ++store.batch_; }
        ~Batch()
        {
            if (--store.batch_ == 0)
                store.watchStatuses();
        }
        NativeConnectionStore& store;
    };
};
// Value comparisons of the store's records, so that an unchanged refresh notifies nobody.
bool operator==(const ConnectorPresentation::Palette& a, const ConnectorPresentation::Palette& b);
bool operator==(const ConnectorPresentation::Symbol& a, const ConnectorPresentation::Symbol& b);
bool operator==(const ConnectorPresentation& a, const ConnectorPresentation& b);
bool operator==(const ServiceConnection& a, const ServiceConnection& b);

} // namespace tessary
