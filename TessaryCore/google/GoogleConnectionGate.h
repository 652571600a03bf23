#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/connectors/ConnectionsClient.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// Which provider a Google or Outlook screen reads, the capability it needs and its display name.
struct GoogleConnectionTarget {
    QString provider;
    QString capability;
    QString name;

    static GoogleConnectionTarget tasks() { return {"google", "tasks", "Google Tasks"}; }
    static GoogleConnectionTarget gmail() { return {"google", "gmail", "Gmail"}; }
    static GoogleConnectionTarget calendar() { return {"google", "calendar", "Google Calendar"}; }
    static GoogleConnectionTarget outlook() { return {"outlook", "calendar", "Outlook"}; }
};

// The gate in front of a provider screen: it checks the connection for the current session and
// decides whether the screen's content, a loading placeholder or the connect page shows. Only the
// newest check for the unchanged session may change what it holds. Main thread only.
class GoogleConnectionGate : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    enum class Shows { content, skeleton, connectionPage };

    GoogleConnectionGate(ConnectionsClient& client, TokenSource tokens, GoogleConnectionTarget target,
                         QObject* parent = nullptr);

    const GoogleConnectionTarget& target() const { return target_; }
    const std::optional<ServiceConnection>& summary() const { return summary_; }
    const std::optional<QString>& summaryToken() const { return summaryToken_; }
    // Until its first check begins, the gate shows as loading.
    bool loading() const { return !checking_ || read_.busy(); }
    bool error() const { return read_.error().has_value(); }

    // One connection check (no session: nothing happens).
    QCoro::Task<> load(CancellationToken cancel = {});
    // The check run when the gate appears or the session changes: a summary of another session goes first.
    QCoro::Task<> refresh(CancellationToken cancel = {});

    Shows shows() const;
    bool usable() const;
    // The session token handed to the content, and the identity that rebuilds it (account label + token).
    std::optional<QString> contentToken() const;
    QString contentIdentity() const;
    bool showsRefreshBanner() const { return usable() && error(); }
    QString skeletonLabel() const { return QStringLiteral("Loading ") + target_.name; }
    QString pageTitle() const;
    QString pageMessage() const;
    bool tryAgainEnabled() const { return !loading(); }
    bool offersManageConnection() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    bool summaryForCurrentToken() const;
    bool grants() const;

    ConnectionsClient& client_;
    TokenSource tokens_;
    GoogleConnectionTarget target_;
    std::optional<ServiceConnection> summary_;
    std::optional<QString> summaryToken_;
    bool checking_ = false;
    StoreRead read_{this};
};

} // namespace tessary
