#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/connectors/ConnectionsClient.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <functional>
#include <optional>

namespace tessary {

class NativeConnectionStore;

// The QuickBooks screen's status load. It keeps no connection of its own: a fresh status goes
// into the app-wide connection store's "quickbooks" entry, which every screen reads. Every load
// carries an attempt: only the newest one, for an unchanged session token, writes the entry, sets the
// failure sentence and ends "Checking…". Main thread only.
class QuickBooksStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* errorText = "Couldn’t refresh QuickBooks. Check your connection and try again.";

    QuickBooksStore(ConnectionsClient& client, NativeConnectionStore& connections,
                    std::function<std::optional<QString>()> token, QObject* parent = nullptr);

    // Before the first check and while one is under way.
    bool loading() const { return !checking_ || read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    // The "quickbooks" entry of the app-wide store.
    std::optional<ServiceConnection> connection() const;
    NativeConnectionStore& connections() const { return connections_; }

    QCoro::Task<> load(CancellationToken cancel = {});
    // The session changed: the failure sentence goes at once, and "Checking…" waits for the new
    // session's load; nothing the last session asked for ends it.
    void tokenChanged();

    // ---- what the page shows for a connection ----
    static QString statusLabel(const std::optional<ServiceConnection>& connection, bool loading);
    static QString statusMessage(const std::optional<ServiceConnection>& connection);
    // Title and subtitle of the row that opens the connection page.
    static std::pair<QString, QString> connectionRow(const std::optional<ServiceConnection>& connection);
    static std::optional<MiniAppLoadVisit::Outcome>
    outcome(bool loading, const std::optional<ServiceConnection>& connection, bool failed);
    static bool connected(const std::optional<ServiceConnection>& connection);
    // "Help me with my QuickBooks accounting.", held in the composer.
    static QuibbHandoff handoff();

private:
    ConnectionsClient& client_;
    NativeConnectionStore& connections_;
    std::function<std::optional<QString>()> token_;
    bool checking_ = false;
    StoreRead read_{this};
};

} // namespace tessary
