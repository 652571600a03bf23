#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/money/NaturalClient.h"

#include <QCoroTask>
#include <QHash>

#include <deque>
#include <exception>
#include <optional>
#include <vector>

namespace tessary {

// The Natural payments screen's loaded state: the connection, the wallets page and the activity
// with its next cursor, one failure flag per kind of request, loss of access as a reconnect-required
// connection, and every result of an older load dropped. Each edit of the activity is announced as
// its row changes. Holds no user-facing text. Main thread only.
class NativeNaturalStore : public RowsNotifier {
    Q_OBJECT
public:
    explicit NativeNaturalStore(NaturalClient& client, QObject* parent = nullptr);

    const std::optional<ServiceConnection>& connection() const { return m_connection; }
    const std::optional<NativeNaturalWalletPage>& wallets() const { return m_wallets; }
    // A deque: a further page adds its rows without moving the ones already held.
    const std::deque<NativeNaturalTransaction>& transactions() const { return m_transactions; }
    const std::optional<QString>& cursor() const { return m_cursor; }
    bool loading() const { return m_loading; }
    bool paging() const { return m_paging; }
    bool connectionError() const { return m_connectionError; }
    bool walletError() const { return m_walletError; }
    bool activityError() const { return m_activityError; }
    bool pageError() const { return m_pageError; }
    qint64 epoch() const { return m_epoch.value(); }
    const std::optional<QString>& loadedToken() const { return m_loadedToken; }
    const std::optional<QString>& account() const { return m_account; }

    // The status, then the wallets and the first activity page together. With `ifNeeded` nothing
    // happens when a load already finished its activity for this token.
    QCoro::Task<> load(QString token, bool ifNeeded, CancellationToken cancel = {});
    // The activity page after the cursor, merged by id; nothing unless one may be asked for now.
    QCoro::Task<> loadMore(QString token, CancellationToken cancel = {});
    // Empty, with a new epoch: every request in flight applies nothing.
    void reset();

    // Loss of access to Natural: unauthorized, or HTTP 401, 403 or 409.
    static bool accessLost(const std::exception_ptr& error);

private:
    void loseAccess();
    void replaceActivity(std::vector<NativeNaturalTransaction> rows);
    void finishLoad(qint64 epoch);
    void finishPaging(qint64 epoch);

    NaturalClient& m_client;
    std::optional<ServiceConnection> m_connection;
    std::optional<NativeNaturalWalletPage> m_wallets;
    std::deque<NativeNaturalTransaction> m_transactions;
    // The first row of each transaction id.
    QHash<QString, qsizetype> m_rowOf;
    std::optional<QString> m_cursor;
    bool m_loading = false;
    bool m_paging = false;
    bool m_connectionError = false;
    bool m_walletError = false;
    bool m_activityError = false;
    bool m_pageError = false;
    Generation m_epoch;
    std::optional<QString> m_loadedToken;
    std::optional<QString> m_account;
};

} // namespace tessary
