#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/money/LinkClient.h"
#include "TessaryCore/money/NativeWalletStore.h"

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The transactions page's narrowing: search text, account id, category key, "all", "out" or "in".
struct NativeMoneyFilters {
    QString query;
    QString account;
    QString category;
    QString direction = QStringLiteral("all");

    bool operator==(const NativeMoneyFilters&) const = default;
    // An account, a category or a direction other than "all" is chosen (the search does not count).
    bool narrowed() const { return !account.isEmpty() || !category.isEmpty() || direction != u"all"; }
    // Name, a space and the raw category key contain the search text (letter case ignored, as
    // typed); then the account, the category and the direction.
    bool matches(const NativeMoneyTransaction& transaction) const;
};

// One day of the transactions page: its "yyyy-MM-dd" text and the rows dated exactly so.
struct NativeMoneyDay {
    QString date;
    std::vector<const NativeMoneyTransaction*> transactions;
};

// What the Link money screen shows and loads: one month's snapshot by month and currency, the
// filters of its transactions page and the open account. A load runs for a key (account, month,
// currency, refresh counter) while the screen is active; a key whose load applied, successful or
// not, is not loaded again by itself. Answers of an older attempt, key, account or a cancelled
// load are dropped. Main thread only.
class LinkMoneyStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* errorText = "Could not refresh financial accounts. Try again.";

    // `timezone` names the device's time zone for every load.
    LinkMoneyStore(LinkClient& api, std::function<QString()> timezone, QObject* parent = nullptr);
    ~LinkMoneyStore() override;

    const std::optional<NativeMoneySnapshot>& data() const { return data_; }
    const QString& month() const { return month_; }
    const QString& currency() const { return currency_; }
    const NativeMoneyFilters& filters() const { return filters_; }
    const std::optional<QString>& selectedAccount() const { return selectedAccount_; }
    bool showingTransactions() const { return showingTransactions_; }
    bool loading() const { return read_.busy(); }
    const QString& loadedKey() const { return loadedKey_; }
    const QString& loadedPeriod() const { return loadedPeriod_; }
    const std::optional<QString>& error() const { return read_.error(); }
    bool needsAccess() const { return needsAccess_; }
    const std::optional<QString>& token() const { return token_; }
    bool active() const { return active_; }
    qint64 refresh() const { return refresh_; }

    // The account's hash, the month and the currency; the same with the refresh counter.
    QString periodKey() const;
    QString loadKey() const;
    // The snapshot on screen belongs to the month and currency asked for.
    bool periodMatches() const { return data_ && periodKey() == loadedPeriod_; }
    NativeLinkReadState readState() const;

    // The rows the transactions page lists, in the snapshot's order; none unless the period matches.
    std::vector<const NativeMoneyTransaction*> filteredTransactions() const;
    // Those rows by day, the newest day first.
    static std::vector<NativeMoneyDay> days(const std::vector<const NativeMoneyTransaction*>& rows);
    // The distinct category keys of every transaction, in ascending order.
    std::vector<QString> categories() const;
    const NativeMoneyAccount* account(const QString& id) const;
    // The current snapshot's row with this id, only while the period matches and no refresh failed.
    const NativeMoneyTransaction* detail(const QString& transactionID) const;

    // ---- what the screen's inputs and controls change ----
    void setToken(std::optional<QString> token);
    void setActive(bool active);
    void setRefresh(qint64 refresh);
    // A new month keeps the snapshot (shown as "updating") and clears the filters.
    void setMonth(const QString& month);
    // A new currency drops the snapshot and clears the filters.
    void setCurrency(const QString& currency);
    void setQuery(const QString& query);
    void setAccountFilter(const QString& account);
    void setCategoryFilter(const QString& category);
    void setDirection(const QString& direction);
    void clearFilters();
    void setSelectedAccount(std::optional<QString> id);
    void setShowingTransactions(bool showing);
    // "View all transactions": no filters, the page open.
    void showAllTransactions();
    // A category row: no filters but this category key, the page open.
    void showCategory(const QString& key);
    // "View transactions" of an account page.
    void showAccountTransactions(const QString& accountID);

    // A credit amount's magnitude with " owed" or " credit"; the smallest 64-bit amount as it is.
    static QString creditBalanceText(qint64 amount, const QString& currency);
    // The magnitude shown for a credit amount: the smallest 64-bit amount has none and stays as it is.
    static qint64 creditMagnitude(qint64 amount);
    // "owed" below zero, "credit" above, nothing at zero.
    static QString creditContext(qint64 amount);
    static QString transactionStatusLabel(const NativeMoneyTransaction& transaction);

signals:
    void readStateChanged(NativeLinkReadState state);

private:
    // The keyed task: a new identity cancels the running load and loads when the key is new.
    void sync();
    QCoro::Task<> load(CancellationToken cancel);
    QString periodKeyFor(const std::optional<QString>& token) const;
    void announce();
    void setFilter(QString NativeMoneyFilters::*field, const QString& value);

    LinkClient& api_;
    std::function<QString()> timezone_;
    std::optional<NativeMoneySnapshot> data_;
    QString month_;
    QString currency_;
    NativeMoneyFilters filters_;
    std::optional<QString> selectedAccount_;
    bool showingTransactions_ = false;
    QString loadedKey_;
    QString loadedPeriod_;
    bool needsAccess_ = false;
    std::optional<QString> token_;
    bool active_ = false;
    qint64 refresh_ = 0;
    NativeLinkReadState announced_ = NativeLinkReadState::loading;
    StoreRead read_{this};
    KeyedTask task_;
};

} // namespace tessary
