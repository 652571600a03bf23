#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/connectors/ConnectionsClient.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace tessary {

// The account's user-added MCP servers, for the whole application. Main thread only.
class NativeCustomMCPStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* refreshFailureText = "Your custom connections couldn’t refresh. Try again.";

    explicit NativeCustomMCPStore(CustomMCPClient& client, QObject* parent = nullptr);

    CustomMCPClient& client() const { return m_client; }
    const std::optional<QString>& accountToken() const { return m_accountToken; }
    qint64 revision() const { return m_revision.value(); }
    const std::vector<CustomMCPConnection>& connections() const { return m_connections; }
    bool available() const { return m_available; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    // The listed server with this id.
    std::optional<CustomMCPConnection> connection(const std::optional<QUuid>& id) const;

    // Reloads the list; an answer is applied only while it is still the newest work for the
    // same account and `cancel` is not cancelled.
    QCoro::Task<> refresh(std::optional<QString> token, CancellationToken cancel = {});
    void reset();
    // Puts one record the backend returned into the list, sorted by name; false when the record
    // belongs to another account than the store holds (or the caller's work was cancelled).
    bool upsert(const CustomMCPConnection& record, const QString& token, const CancellationToken& cancel = {});

private:
    CustomMCPClient& m_client;
    std::optional<QString> m_accountToken;
    Generation m_revision;
    std::vector<CustomMCPConnection> m_connections;
    bool m_available = false;
    bool m_loading = true;
    std::optional<QString> m_error;
};

} // namespace tessary
