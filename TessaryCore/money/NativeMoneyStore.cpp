/*
 * Holds the state of a money view: the token, month and currency asked for, the last snapshot, its
 * filters and what is selected. The setters for token, activity, refresh, month and currency end
 * in sync(), which compares keys to decide whether load() has to run. Filters and selection work
 * on the snapshot already held and start no request. load() emits changed() before and after its
 * wait, and announce() then reports a changed read state.
 */
#include "TessaryCore/money/NativeMoneyStore.h"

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
        const QString haystack = t.name + u' ' + t.category.value_or(QString());
        if (!containsIgnoringCase(haystack, query))
            return false;
    }
    if (!account.isEmpty() && t.account_id != account)
        return false;
    // A transaction without a category never equals a chosen one, so it drops out as soon as this
    // filter is set.
    if (!category.isEmpty() && t.category != category)
        return false;
    if (direction == u"all")
        return true;
    if (direction == u"out")
        return t.amount < 0;
    // Any direction other than "all" and "out" means money coming in. Zero amounts therefore show
    // under "all" alone.
    return t.amount > 0;
}

NativeMoneyStore::NativeMoneyStore(LinkClient& api, std::function<QString()> timezone, QObject* parent)
    : ChangeNotifier(parent), m_api(api), m_timezone(std::move(timezone))
{
}

NativeMoneyStore::~NativeMoneyStore()
{
    // The flag has to be set before the task is stopped: a load that resumes during teardown sees
    // it and returns without touching the state. Blocking the signals keeps listeners from being
    // called by an object being destroyed.
    m_closing = true;
    blockSignals(true);
    m_task.stop();
}

QString NativeMoneyStore::periodKeyFor(const std::optional<QString>& token) const
{
    // Any hash that tells this run's tokens apart: the key is never stored or sent.
    const QString account = token ? QString::number(qint64(qHash(*token))) : QStringLiteral("0");
    return account + u':' + m_month + u':' + m_currency;
}

QString NativeMoneyStore::periodKey() const
{
    return periodKeyFor(m_token);
}

QString NativeMoneyStore::loadKey() const
{
    // Without a token, month "2025-03", currency "USD" and refresh 4 give "0:2025-03:USD:4". A new
    // refresh number thus asks for the same period again.
    return periodKey() + u':' + QString::number(m_refresh);
}

NativeLinkReadState NativeMoneyStore::readState() const
{
    if (m_loading)
        return NativeLinkReadState::loading;
    // Before a first result there is neither data nor error, and that reads as loading. Lost
    // access reads as ready, because m_needsAccess is a settled answer.
    if (!m_data && !m_error && !m_needsAccess)
        return NativeLinkReadState::loading;
    return m_error ? NativeLinkReadState::failed : NativeLinkReadState::ready;
}

void NativeMoneyStore::announce()
{
    // Call this after the state has changed; it compares with the last announced value so that
    // listeners hear transitions and no repeats.
    const NativeLinkReadState now = readState();
    if (now == m_announced)
        return;
    m_announced = now;
    emit readStateChanged(now);
}

std::vector<const NativeMoneyTransaction*> NativeMoneyStore::filteredTransactions() const
{
    // The rows point into m_data and dangle once a load or a setter replaces or drops the
    // snapshot. Reading m_data below relies on periodMatches() being false when there is none.
    std::vector<const NativeMoneyTransaction*> rows;
    if (!periodMatches())
        return rows;
    for (const NativeMoneyTransaction& t : m_data->transactions)
        if (m_filters.matches(t))
            rows.push_back(&t);
    return rows;
}

std::vector<NativeMoneyDay> NativeMoneyStore::days(const std::vector<const NativeMoneyTransaction*>& rows)
{
    std::vector<NativeMoneyDay> out;
    // Maps a date to its index in `out`; an index survives the vector growing, where a pointer
    // would not.
    QHash<QString, size_t> dayOf;
    for (const NativeMoneyTransaction* t : rows) {
        auto found = dayOf.constFind(t->date);
        if (found == dayOf.cend()) {
            found = dayOf.insert(t->date, out.size());
            out.push_back({t->date, {}});
        }
        out[*found].transactions.push_back(t);
    }
    // Sorting comes last because it invalidates the indexes in dayOf. Days run newest first, and
    // rows within a day keep their incoming order.
    std::sort(out.begin(), out.end(), [](const NativeMoneyDay& a, const NativeMoneyDay& b) { return a.date > b.date; });
    return out;
}

std::vector<QString> NativeMoneyStore::categories() const
{
    std::vector<QString> keys;
    // Needs a snapshot but not a matching period, so the previous month's categories stay
    // available while another month loads.
    if (!m_data)
        return keys;
    QSet<QString> seen;
    for (const NativeMoneyTransaction& t : m_data->transactions)
        if (t.category && !seen.contains(*t.category)) {
            seen.insert(*t.category);
            keys.push_back(*t.category);
        }
    std::sort(keys.begin(), keys.end());
    return keys;
}

const NativeMoneyAccount* NativeMoneyStore::account(const QString& id) const
{
    if (!m_data)
        return nullptr;
    for (const NativeMoneyAccount& a : m_data->accounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

const NativeMoneyTransaction* NativeMoneyStore::detail(const QString& transactionID) const
{
    // Stricter than filteredTransactions(): after a failed load no detail is given, even if the
    // old snapshot is still held.
    if (!periodMatches() || m_error)
        return nullptr;
    for (const NativeMoneyTransaction& t : m_data->transactions)
        if (t.id == transactionID)
            return &t;
    return nullptr;
}

qint64 NativeMoneyStore::creditMagnitude(qint64 amount)
{
    // The smallest 64-bit value cannot be negated without overflow and is returned unchanged.
    return amount < 0 && amount != std::numeric_limits<qint64>::min() ? -amount : amount;
}

QString NativeMoneyStore::creditContext(qint64 amount)
{
    return amount < 0 ? QStringLiteral("owed") : amount > 0 ? QStringLiteral("credit") : QString();
}

QString NativeMoneyStore::creditBalanceText(qint64 amount, const QString& currency)
{
    QString text = NativeFinanceFormat::money(creditMagnitude(amount), currency, false);
    // -1250 reads as the text for 1250 followed by "owed". Zero gets no suffix and so no trailing
    // space.
    if (amount != 0)
        text += u' ' + creditContext(amount);
    return text;
}

QString NativeMoneyStore::transactionStatusLabel(const NativeMoneyTransaction& t)
{
    // An explicit status wins over the pending flag; an unrecognised one reads "Status
    // unavailable" even when the flag is true.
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

void NativeMoneyStore::setToken(std::optional<QString> token)
{
    if (token == m_token)
        return;
    m_token = std::move(token);
    // A load in flight loses ownership of the attempt here and will then leave m_loading alone,
    // which is why the flag is cleared below. All fields are reset before changed() goes out, so
    // listeners see no mix of two accounts.
    m_attempt.advance();
    m_data.reset();
    m_selectedAccount.reset();
    m_showingTransactions = false;
    m_month.clear();
    m_currency.clear();
    m_error.reset();
    m_needsAccess = false;
    m_loading = false;
    m_loadedKey.clear();
    m_loadedPeriod.clear();
    m_filters = {};
    emit changed();
    announce();
    sync();
}

void NativeMoneyStore::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit changed();
    sync();
}

void NativeMoneyStore::setRefresh(qint64 refresh)
{
    if (refresh == m_refresh)
        return;
    // The new number changes the load key, and the current snapshot stays in place while sync()
    // fetches again.
    m_refresh = refresh;
    sync();
}

void NativeMoneyStore::setMonth(const QString& month)
{
    if (month == m_month)
        return;
    // The old snapshot is kept until the new month arrives. The filters go, as they were chosen
    // for the old month's rows.
    m_month = month;
    m_filters = {};
    emit changed();
    sync();
}

void NativeMoneyStore::setCurrency(const QString& currency)
{
    if (currency == m_currency)
        return;
    m_currency = currency;
    // Unlike a month change, a currency change drops the snapshot at once. That can alter the read
    // state, hence the announce() before sync().
    m_data.reset();
    m_filters = {};
    emit changed();
    announce();
    sync();
}

void NativeMoneyStore::setQuery(const QString& query)
{
    NativeMoneyFilters next = m_filters;
    next.query = query;
    assign(m_filters, next);
}

void NativeMoneyStore::setAccountFilter(const QString& account)
{
    NativeMoneyFilters next = m_filters;
    next.account = account;
    assign(m_filters, next);
}

void NativeMoneyStore::setCategoryFilter(const QString& category)
{
    NativeMoneyFilters next = m_filters;
    next.category = category;
    assign(m_filters, next);
}

void NativeMoneyStore::setDirection(const QString& direction)
{
    NativeMoneyFilters next = m_filters;
    next.direction = direction;
    assign(m_filters, next);
}

void NativeMoneyStore::clearFilters()
{
    assign(m_filters, NativeMoneyFilters{});
}

void NativeMoneyStore::setSelectedAccount(std::optional<QString> id)
{
    assign(m_selectedAccount, std::move(id));
}

void NativeMoneyStore::setShowingTransactions(bool showing)
{
    assign(m_showingTransactions, showing);
}

void NativeMoneyStore::showAllTransactions()
{
    clearFilters();
    setShowingTransactions(true);
}

void NativeMoneyStore::showCategory(const QString& key)
{
    // Clearing must come first, or it would wipe the category set next; it also removes a leftover
    // query or account filter.
    clearFilters();
    setCategoryFilter(key);
    setShowingTransactions(true);
}

void NativeMoneyStore::showAccountTransactions(const QString& accountID)
{
    clearFilters();
    setAccountFilter(accountID);
    setShowingTransactions(true);
}

// ---- loading ----

void NativeMoneyStore::sync()
{
    const QString key = loadKey();
    // Activity is part of the task's key, so switching it counts as a move just like a new period
    // or refresh.
    if (!m_task.moveTo(key + (m_active ? QStringLiteral(":true") : QStringLiteral(":false"))))
        return;
    // A key that was already answered, by data or by failure, is not fetched again when the view
    // becomes active. Trying again takes a new refresh number.
    if (!m_active || key == m_loadedKey)
        return;
    load(m_task.token());
}

QCoro::Task<> NativeMoneyStore::load(CancellationToken cancel)
{
    if (!m_token)
        co_return;
    // The coroutine keeps its own copy, as m_token may change while it is suspended.
    const QString token = *m_token;
    m_attempt.advance();
    // What is shown (the account, month and currency, a refresh) must still be what was asked for.
    auto guard = GenerationGuard(this, {&m_attempt})
                     .account([this] { return std::pair(m_token, loadKey()); })
                     .cancelledBy(cancel);
    m_loading = true;
    m_error.reset();
    emit changed();
    announce();

    const QString zone = m_timezone ? m_timezone() : QString();
    auto request = m_api.fetchSnapshot(m_month, m_currency, zone, token, cancel);
    auto snapshot = co_await guardedAwait(std::move(guard), std::move(request));
    // The store may be gone after the wait, so ownerAlive() has to be tested before any member is
    // read.
    if (!snapshot.ownerAlive() || m_closing)
        co_return;
    if (snapshot.failed()) {
        m_loadedKey = loadKey();
        if (NativeWalletConnection::accessLost(snapshot.failure())) {
            // Lost access removes the data and the selection. Other failures set m_error and keep
            // the earlier snapshot.
            m_data.reset();
            m_selectedAccount.reset();
            m_showingTransactions = false;
            m_loadedPeriod.clear();
            m_needsAccess = true;
        } else {
            m_error = QString::fromUtf8(errorText);
        }
    } else if (snapshot) {
        m_data = std::move(*snapshot);
        m_loadedKey = loadKey();
        // The period key leaves out the refresh number, so a later refresh does not change which
        // period the data belongs to.
        m_loadedPeriod = periodKey();
        m_needsAccess = false;
    }
    // If setToken() or a newer load has advanced the attempt, m_loading is no longer this load's
    // to clear.
    if (snapshot.owns(&NativeMoneyStore::m_attempt))
        m_loading = false;
    emit changed();
    announce();
}

} // namespace tessary
