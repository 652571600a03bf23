#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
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

    const std::optional<ServiceConnection>& connection() const { return connection_; }
    const std::optional<NativeNaturalWalletPage>& wallets() const { return wallets_; }
    // A deque: a further page adds its rows without moving the ones already held.
    const std::deque<NativeNaturalTransaction>& transactions() const { return transactions_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    bool loading() const { return read_.busy(); }
    bool paging() const { return page_.busy(); }
    bool connectionError() const { return connectionError_; }
    bool walletError() const { return walletError_; }
    bool activityError() const { return activityError_; }
    bool pageError() const { return pageError_; }
    qint64 epoch() const { return read_.generation().value(); }
    const std::optional<QString>& loadedToken() const { return loadedToken_; }
    const std::optional<QString>& account() const { return account_; }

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
    // The wallets and the first activity page, asked together once the status says connected.
    QCoro::Task<> loadContent(QString token, StoreRead::Wanted wanted);

    NaturalClient& client_;
    std::optional<ServiceConnection> connection_;
    std::optional<NativeNaturalWalletPage> wallets_;
    std::deque<NativeNaturalTransaction> transactions_;
    // The first row of each transaction id.
    QHash<QString, qsizetype> rowOf_;
    std::optional<QString> cursor_;
    bool connectionError_ = false;
    bool walletError_ = false;
    bool activityError_ = false;
    bool pageError_ = false;
    std::optional<QString> loadedToken_;
    std::optional<QString> account_;
    StoreRead read_{this};
    // A further page: a load makes it stale.
    StoreRead page_{this};
};

} // namespace tessary
