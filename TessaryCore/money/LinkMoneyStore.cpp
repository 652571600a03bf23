/*
 * Keeps one account's money snapshot in step with what the screen asks for. The setters for token,
 * month, currency, refresh and activity end in sync, which moves the keyed task and starts load
 * when the screen is active and the key has not been loaded. load runs the request through read_,
 * whose callbacks store either the snapshot or the failure together with the key it answered. Row
 * lookups then compare loadedPeriod_ with the current period, so rows of one month are not listed
 * under another. readState is derived from these fields, and announce signals its changes.
 */
#include "TessaryCore/money/LinkMoneyStore.h"

#include "TessaryCore/base/GuardedAwait.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace tessary {

bool NativeMoneyFilters::matches(const NativeMoneyTransaction& t) const
{
    if (!query.isEmpty()) {
        // The search runs over the joined text, so it can span the gap: name "Blue Cafe" with
        // category "food" matches the query "cafe fo".
        const QString haystack = t.name + u' ' + t.category.value_or(QString());
        if (!containsIgnoringCase(haystack, query))
            return false;
    }
    if (!account.isEmpty() && t.account_id != account)
        return false;
    // A transaction without a category differs from any chosen key and is left out here.
    if (!category.isEmpty() && t.category != category)
        return false;
    if (direction == u"all")
        return true;
    if (direction == u"out")
        return t.amount < 0;
    // Any direction other than "all" and "out" ends here. A zero amount is neither out nor in, so
    // it is listed only under "all".
    return t.amount > 0;
}

LinkMoneyStore::LinkMoneyStore(LinkClient& api, std::function<QString()> timezone, QObject* parent)
    : ChangeNotifier(parent), api_(api), timezone_(std::move(timezone))
{
    // What is shown (the account, month and currency, a refresh) must still be what was asked for.
    read_
        .account([this]() -> std::optional<QString> {
            // The token itself is part of this identity because periodKey holds only its hash, and
            // two tokens can share a hash.
            if (!token_)
                return std::nullopt;
            return *token_ + u'\n' + loadKey();
        })
        .onBusy([this](bool) { announce(); });
}

LinkMoneyStore::~LinkMoneyStore()
{
    // Signals are blocked first, since resetting the read can report a busy change through
    // announce while listeners are still connected.
    blockSignals(true);
    // The load its cancellation resumes then touches nothing.
    read_.reset();
    task_.stop();
}

QString LinkMoneyStore::periodKeyFor(const std::optional<QString>& token) const
{
    // Any hash that tells this run's tokens apart: the key is never stored or sent.
    const QString account = token ? QString::number(qint64(qHash(*token))) : QStringLiteral("0");
    // Without a token, month "2024-05" and currency "usd" give "0:2024-05:usd"; loadKey appends
    // the counter, as in "0:2024-05:usd:3".
    return account + u':' + month_ + u':' + currency_;
}

QString LinkMoneyStore::periodKey() const
{
    return periodKeyFor(token_);
}

QString LinkMoneyStore::loadKey() const
{
    return periodKey() + u':' + QString::number(refresh_);
}

NativeLinkReadState LinkMoneyStore::readState() const
{
    if (loading())
        return NativeLinkReadState::loading;
    // Nothing loaded and nothing failed means the first answer is still to come, so it reads as
    // loading even when no request runs. Lost access is excluded because it is a finished answer
    // and counts as ready.
    if (!data_ && !error() && !needsAccess_)
        return NativeLinkReadState::loading;
    return error() ? NativeLinkReadState::failed : NativeLinkReadState::ready;
}

void LinkMoneyStore::announce()
{
    const NativeLinkReadState now = readState();
    if (now == announced_)
        return;
    // Stored before the signal, so a slot that leads back into announce compares with the new
    // state and does not repeat it.
    announced_ = now;
    emit readStateChanged(now);
}

// The pointers refer into data_ and become invalid as soon as the snapshot is replaced or dropped,
// so callers must fetch the rows again after a change.
std::vector<const NativeMoneyTransaction*> LinkMoneyStore::filteredTransactions() const
{
    std::vector<const NativeMoneyTransaction*> rows;
    if (!periodMatches())
        return rows;
    for (const NativeMoneyTransaction& t : data_->transactions)
        if (filters_.matches(t))
            rows.push_back(&t);
    return rows;
}

std::vector<NativeMoneyDay> LinkMoneyStore::days(const std::vector<const NativeMoneyTransaction*>& rows)
{
    std::vector<NativeMoneyDay> out;
    // Maps a date to its position in the result. Positions stay valid when the vector reallocates,
    // which pointers to its elements would not.
    QHash<QString, size_t> dayOf;
    for (const NativeMoneyTransaction* t : rows) {
        auto found = dayOf.constFind(t->date);
        if (found == dayOf.cend()) {
            // The size is read before the push, so it is the index the new day is about to take.
            found = dayOf.insert(t->date, out.size());
            out.push_back({t->date, {}});
        }
        out[*found].transactions.push_back(t);
    }
    // Text order equals calendar order for "yyyy-MM-dd". Dates are unique by now, so the unstable
    // sort cannot shuffle equal days, and rows within a day keep their incoming order.
    std::sort(out.begin(), out.end(), [](const NativeMoneyDay& a, const NativeMoneyDay& b) { return a.date > b.date; });
    return out;
}

// Works on whatever snapshot is held, without the period check, so the previous month's categories
// remain available while a new month loads.
std::vector<QString> LinkMoneyStore::categories() const
{
    std::vector<QString> keys;
    if (!data_)
        return keys;
    QSet<QString> seen;
    for (const NativeMoneyTransaction& t : data_->transactions)
        if (t.category && !seen.contains(*t.category)) {
            seen.insert(*t.category);
            keys.push_back(*t.category);
        }
    std::sort(keys.begin(), keys.end());
    return keys;
}

const NativeMoneyAccount* LinkMoneyStore::account(const QString& id) const
{
    if (!data_)
        return nullptr;
    for (const NativeMoneyAccount& a : data_->accounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

const NativeMoneyTransaction* LinkMoneyStore::detail(const QString& transactionID) const
{
    if (!periodMatches() || error())
        return nullptr;
    for (const NativeMoneyTransaction& t : data_->transactions)
        if (t.id == transactionID)
            return &t;
    return nullptr;
}

qint64 LinkMoneyStore::creditMagnitude(qint64 amount)
{
    // Negating the smallest value would overflow, which is undefined for signed integers.
    return amount < 0 && amount != std::numeric_limits<qint64>::min() ? -amount : amount;
}

QString LinkMoneyStore::creditContext(qint64 amount)
{
    return amount < 0 ? QStringLiteral("owed") : amount > 0 ? QStringLiteral("credit") : QString();
}

QString LinkMoneyStore::creditBalanceText(qint64 amount, const QString& currency)
{
    // An amount of -1250 is formatted as 1250 and followed by "owed"; zero gets no word and no
    // trailing space.
    QString text = NativeFinanceFormat::money(creditMagnitude(amount), currency, false);
    if (amount != 0)
        text += u' ' + creditContext(amount);
    return text;
}

QString LinkMoneyStore::transactionStatusLabel(const NativeMoneyTransaction& t)
{
    // An explicit status wins over the pending flag. With neither, the key stays empty and falls
    // through to the last label, as does any status not listed here.
    const QString key = t.status ? *t.status : t.pending == true ? QStringLiteral("pending") : QString();
    if (key == u"succeeded")
        return QStringLiteral("Completed");
    if (key == u"pending")
        return QStringLiteral("Pending");
    if (key == u"posted")
        return QStringLiteral("Posted");
    if (key == u"failed")
        return QStringLiteral("Failed");
    return QStringLiteral("Status unavailable");
}

// ---- state changes ----

void LinkMoneyStore::setToken(std::optional<QString> token)
{
    if (token == token_)
        return;
    token_ = std::move(token);
    // The read is reset before the fields are cleared, so an answer still on its way for the
    // previous token cannot fill them again.
    read_.reset();
    data_.reset();
    selectedAccount_.reset();
    showingTransactions_ = false;
    month_.clear();
    currency_.clear();
    needsAccess_ = false;
    // Forgetting the loaded key lets sync load for the new token. The active flag and the refresh
    // counter are kept, because they belong to the screen and not to the account.
    loadedKey_.clear();
    loadedPeriod_.clear();
    filters_ = {};
    emit changed();
    announce();
    sync();
}

void LinkMoneyStore::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    emit changed();
    sync();
}

void LinkMoneyStore::setRefresh(qint64 refresh)
{
    if (refresh == refresh_)
        return;
    // The counter is part of loadKey but not of periodKey, so a refresh loads again while the rows
    // on screen still match their period.
    refresh_ = refresh;
    sync();
}

void LinkMoneyStore::setMonth(const QString& month)
{
    if (month == month_)
        return;
    // The old snapshot no longer matches the period from here on, so filteredTransactions and
    // detail return nothing until the new month is applied.
    month_ = month;
    filters_ = {};
    emit changed();
    sync();
}

void LinkMoneyStore::setCurrency(const QString& currency)
{
    if (currency == currency_)
        return;
    currency_ = currency;
    data_.reset();
    filters_ = {};
    emit changed();
    announce();
    sync();
}

void LinkMoneyStore::setFilter(QString NativeMoneyFilters::*field, const QString& value)
{
    // The change is made on a copy so that assign receives the old and the new filters as whole
    // values.
    NativeMoneyFilters next = filters_;
    next.*field = value;
    assign(filters_, next);
}

void LinkMoneyStore::setQuery(const QString& query)
{
    setFilter(&NativeMoneyFilters::query, query);
}

void LinkMoneyStore::setAccountFilter(const QString& account)
{
    setFilter(&NativeMoneyFilters::account, account);
}

void LinkMoneyStore::setCategoryFilter(const QString& category)
{
    setFilter(&NativeMoneyFilters::category, category);
}

void LinkMoneyStore::setDirection(const QString& direction)
{
    setFilter(&NativeMoneyFilters::direction, direction);
}

void LinkMoneyStore::clearFilters()
{
    assign(filters_, NativeMoneyFilters{});
}

void LinkMoneyStore::setSelectedAccount(std::optional<QString> id)
{
    assign(selectedAccount_, std::move(id));
}

void LinkMoneyStore::setShowingTransactions(bool showing)
{
    assign(showingTransactions_, showing);
}

void LinkMoneyStore::showAllTransactions()
{
    clearFilters();
    setShowingTransactions(true);
}

void LinkMoneyStore::showCategory(const QString& key)
{
    // Clearing has to come first; afterwards it would wipe the category as well.
    clearFilters();
    setCategoryFilter(key);
    setShowingTransactions(true);
}

void LinkMoneyStore::showAccountTransactions(const QString& accountID)
{
    clearFilters();
    setAccountFilter(accountID);
    setShowingTransactions(true);
}

// ---- loading ----

void LinkMoneyStore::sync()
{
    const QString key = loadKey();
    // The active flag is part of the identity, so leaving the screen also moves the task and ends
    // a running load. An unchanged identity leaves the current load alone.
    if (!task_.moveTo(key + (active_ ? QStringLiteral(":true") : QStringLiteral(":false"))))
        return;
    // Coming back to the screen with an already loaded key fetches nothing. A failed key counts as
    // loaded too, so trying again takes a new refresh count or another key.
    if (!active_ || key == loadedKey_)
        return;
    // A QCoro task starts at once and keeps running after the returned object is dropped, so it is
    // not awaited here.
    load(task_.token());
}

QCoro::Task<> LinkMoneyStore::load(CancellationToken cancel)
{
    if (!token_)
        co_return;
    const QString zone = timezone_ ? timezone_() : QString();
    auto request = api_.fetchSnapshot(month_, currency_, zone, *token_, cancel);
    auto apply = [this](NativeMoneySnapshot& snapshot) {
        data_ = std::move(snapshot);
        // The keys are computed now, not when the request began; they still agree because read_
        // drops answers whose token or load key has changed.
        loadedKey_ = loadKey();
        loadedPeriod_ = periodKey();
        needsAccess_ = false;
    };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        loadedKey_ = loadKey();
        // An ordinary failure keeps data_ and loadedPeriod_, so a failed refresh leaves the
        // earlier rows listed next to the error text, while detail returns nothing.
        if (!NativeWalletConnection::accessLost(failure))
            return QString::fromUtf8(errorText);
        data_.reset();
        selectedAccount_.reset();
        showingTransactions_ = false;
        loadedPeriod_.clear();
        needsAccess_ = true;
        // No text means no error is shown: needsAccess_ alone carries this outcome, and readState
        // becomes ready instead of failed.
        return std::nullopt;
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

} // namespace tessary
