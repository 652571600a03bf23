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

    CustomMCPClient& client() const { return client_; }
    const std::optional<QString>& accountToken() const { return accountToken_; }
    qint64 revision() const { return revision_.value(); }
    const std::vector<CustomMCPConnection>& connections() const { return connections_; }
    bool available() const { return available_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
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
    CustomMCPClient& client_;
    std::optional<QString> accountToken_;
    Generation revision_;
    std::vector<CustomMCPConnection> connections_;
    bool available_ = false;
    bool loading_ = true;
    std::optional<QString> error_;
};

} // namespace tessary
