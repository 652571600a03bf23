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

    ConnectionsClient& client() const { return m_client; }
    NativeCustomMCPStore& customMCP() { return m_customMCP; }
    const NativeCustomMCPStore& customMCP() const { return m_customMCP; }
    // The assistant's number of the signed-in account, emptied with every account change.
    NativeSMSNumberStore& smsNumber() { return m_smsNumber; }

    const std::map<QString, bool>& capabilities() const { return m_capabilities; }
    const std::map<QString, ServiceConnection>& summaries() const { return m_summaries; }
    const std::map<QString, QString>& connectorStatuses() const { return m_connectorStatuses; }
    const ConnectorCatalog& presentation() const { return m_presentation; }
    const std::vector<QString>& launcherConnectorIDs() const { return m_launcherConnectorIDs; }
    const std::vector<QString>& launcherOrder() const { return m_launcherOrder; }
    const std::vector<QString>& failed() const { return m_failed; }
    bool loading() const { return m_loading; }
    qint64 revision() const { return m_revision.value(); }
    const std::optional<QString>& accountToken() const { return m_accountToken; }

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

    ConnectionsClient& m_client;
    QSettings& m_defaults;
    NativeCustomMCPStore m_customMCP;
    NativeSMSNumberStore m_smsNumber;
    std::map<QString, bool> m_capabilities;
    std::map<QString, ServiceConnection> m_summaries;
    std::map<QString, QString> m_connectorStatuses;
    ConnectorCatalog m_presentation;
    std::vector<QString> m_launcherConnectorIDs;
    std::vector<QString> m_launcherOrder;
    std::vector<QString> m_failed;
    bool m_loading = true;
    Generation m_revision;
    std::optional<QString> m_accountToken;
    std::map<QString, QString> m_lastStatuses;
    // While several fields change as one step, the fingerprint is compared once at its end.
    int m_batch = 0;
    struct Batch {
        explicit Batch(NativeConnectionStore& s) : store(s) { ++store.m_batch; }
        ~Batch()
        {
            if (--store.m_batch == 0)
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
