/*
 * Turns the Natural store's state into what its page shows, in two parts. A presentation value is
 * worked out afresh from the store, the search and the token, and carries the notices, panel,
 * footer and load outcome. A list model shows the transactions that pass the search without
 * copying them: it keeps their store positions in ascending order. Store changes come in through
 * follow() and a new search through setSearch(); both use announce() to change the positions in
 * step with what views are told.
 */
#include "Tessary/features/money/NativeNaturalScreen.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <algorithm>

namespace tessary {

// The second text is the value naturalActivityPasses() gets: "all" and "pending" are special cases
// there, while the others are compared with the row's status exactly, capitals included.
const std::vector<NaturalStatusFilter>& naturalStatusFilters()
{
    static const std::vector<NaturalStatusFilter> filters{{QStringLiteral("All statuses"), QStringLiteral("all")},
                                                          {QStringLiteral("Pending"), QStringLiteral("pending")},
                                                          {QStringLiteral("Completed"), QStringLiteral("COMPLETED")},
                                                          {QStringLiteral("Failed"), QStringLiteral("FAILED")},
                                                          {QStringLiteral("Returned"), QStringLiteral("RETURNED")}};
    return filters;
}

bool naturalActivityPasses(const NativeNaturalTransaction& row, const QString& query, const QString& filter)
{
    if (!query.isEmpty()) {
        // The fields are searched as one text, so a query may run across them: title "Rent" and id
        // "tx_9" give "Rent tx_9 ...", which "rent tx" matches.
        const QString text = row.title() + u' ' + row.transactionId + u' ' + row.transactionType;
        if (!containsIgnoringCase(text, query))
            return false;
    }
    if (filter == u"all")
        return true;
    if (filter == u"pending")
        return row.pending();
    return row.status == filter;
}

NaturalActivityRowText NaturalActivityRowText::of(const NativeNaturalTransaction& row)
{
    // Any direction other than "INBOUND" is shown as outgoing, with a minus sign.
    const bool inbound = row.direction == u"INBOUND";
    return {row.title(),
            NativeFinanceFormat::label(row.status) + QStringLiteral(" · ") + NativeFinanceFormat::date(row.createdAt),
            (inbound ? QStringLiteral("+") : QStringLiteral("\u2212"))
                + NativeFinanceFormat::money(row.amount, row.currency, true),
            inbound};
}

QString NativeNaturalScreenPresentation::panelTitleFor(const QString& status)
{
    if (needsReconnect(status))
        return QStringLiteral("Reconnect Natural");
    if (isUnavailable(status))
        return QStringLiteral("Natural isn’t available yet");
    return QStringLiteral("Your Natural account, together");
}

NativeNaturalScreenPresentation NativeNaturalScreenPresentation::of(const NativeNaturalStore& store, bool noRowsShown,
                                                                    const QString& query, const QString& filter,
                                                                    const std::optional<QString>& token, bool hasUser)
{
    using Outcome = MiniAppLoadVisit::Outcome;
    NativeNaturalScreenPresentation p;
    const auto& connection = store.connection();
    p.loadingRow = store.loading() && !connection;
    if (store.connectionError())
        p.connectionNotice = connection
                                 ? QStringLiteral("Could not refresh Natural. Previously loaded records are retained.")
                                 : QStringLiteral("Could not load Natural.");
    if (connection) {
        if (!connection->isConnected()) {
            p.body = Body::notConnected;
            p.panelTitle = panelTitleFor(connection->status);
            p.panelAction = !isUnavailable(connection->status);
        } else {
            p.body = Body::connected;
        }
    }
    const auto& wallets = store.wallets();
    p.moveMoneyEnabled = wallets.has_value() && hasUser;
    if (store.walletError())
        p.walletNotice = wallets ? QStringLiteral("Could not refresh balances. Previously loaded values are shown.")
                                 : QStringLiteral("Could not load balances.");
    if (wallets) {
        p.wallets = wallets->wallets.empty() ? Wallets::empty : Wallets::cards;
        p.moreWallets = wallets->hasMore;
    } else if (store.loading()) {
        p.wallets = Wallets::loading;
    }
    if (store.activityError())
        p.activityNotice = store.transactions().empty()
                               ? QStringLiteral("Could not load activity.")
                               : QStringLiteral("Could not refresh activity. Previously loaded records are shown.");
    // No rows during a load or after an error do not prove an empty list, so no title is set then.
    if (noRowsShown && !store.loading() && !store.activityError())
        p.emptyTitle = !query.isEmpty() || filter != u"all" ? QStringLiteral("No matching activity")
                                                            : QStringLiteral("No activity returned");
    if (store.pageError()) {
        p.footer = Footer::retry;
        p.pageRetryEnabled = !store.loading() && !store.paging();
    } else if (store.cursor()) {
        p.footer = Footer::progress;
    }

    // Without the test of `token`, a missing token could equal a missing loadedToken() and count
    // as loaded.
    const bool loaded = wallets.has_value() || (token && store.loadedToken() == token);
    const bool accessRequired = connection && !connection->isConnected();
    // A connection error fails the load by itself; wallets and activity have to fail together.
    // With wallets loaded, a wallet error alone gives partial, and so do both errors; both errors
    // with nothing loaded give error.
    const bool failed = store.connectionError() || (store.walletError() && store.activityError());
    const bool partial = store.walletError() || store.activityError();
    // While loading, the outcome keeps its default. Access is asked before failure, so a known
    // missing connection wins over read errors.
    if (!store.loading()) {
        if (accessRequired)
            p.outcome = Outcome::accessRequired;
        else if (failed)
            p.outcome = loaded ? Outcome::partial : Outcome::error;
        else if (loaded)
            p.outcome = partial ? Outcome::partial : Outcome::ready;
    }
    return p;
}

// ---- the activity rows ----

NaturalActivityRows::NaturalActivityRows(const NativeNaturalStore& store, QObject* parent)
    : ListRows(parent), store_(store)
{
    connect(&store, &NativeNaturalStore::rowsChanged, this, &NaturalActivityRows::follow);
    rebuild();
}

bool NaturalActivityRows::passes(qsizetype storeRow) const
{
    return naturalActivityPasses(store_.transactions()[size_t(storeRow)], query_, filter_);
}

void NaturalActivityRows::setSearch(const QString& query, const QString& filter)
{
    // A reset makes views drop their selection, so an unchanged search must not cause one.
    if (query == query_ && filter == filter_)
        return;
    query_ = query;
    filter_ = filter;
    rebuild();
}

// `update` changes shown_ and waits in pending_ for followRowChange() to run it during
// applyRowChange(); if it is still there afterwards, it runs here. Taking it empties pending_, so
// it does not run twice. Callers capture locals by reference, so it must have run before this
// returns.
void NaturalActivityRows::announce(RowChange change, std::function<void()> update)
{
    pending_ = std::move(update);
    applyRowChange(change);
    // A change in place is announced without rows coming or going.
    if (auto left = std::exchange(pending_, {}))
        left();
}

void NaturalActivityRows::followRowChange(const RowChange&)
{
    if (auto update = std::exchange(pending_, {}))
        update();
}

// Walking the store in order leaves shown_ ascending, which the binary searches in follow() depend
// on. If rows 1 and 3 of five pass, shown_ is {1, 3}.
void NaturalActivityRows::rebuild()
{
    std::deque<qsizetype> shown;
    const qsizetype n = qsizetype(store_.transactions().size());
    for (qsizetype i = 0; i < n; ++i)
        if (passes(i))
            shown.push_back(i);
    const qsizetype count = qsizetype(shown.size());
    announce({RowChange::Kind::reset, 0, count}, [this, &shown] { shown_ = std::move(shown); });
}

void NaturalActivityRows::follow(const std::vector<RowChange>& changes)
{
    using Kind = RowChange::Kind;
    for (const RowChange& change : changes) {
        // The first shown entry at or after the change. With shown_ {1, 3, 6}, a change at store
        // row 4 gives list row 2.
        const auto from = std::lower_bound(shown_.begin(), shown_.end(), change.first);
        const int row = int(from - shown_.begin());
        switch (change.kind) {
        // The rebuild reads the store as it is now, so the remaining changes need no handling.
        case Kind::reset: rebuild(); return;
        case Kind::changed:
            // New content can move a row into or out of the search. The place is looked up again
            // for each row, since the one before may have been inserted or erased.
            for (qsizetype storeRow = change.first; storeRow < change.first + change.count; ++storeRow) {
                const auto at = std::lower_bound(shown_.begin(), shown_.end(), storeRow);
                const int shownRow = int(at - shown_.begin());
                const bool isShown = at != shown_.end() && *at == storeRow;
                const bool show = passes(storeRow);
                if (isShown && show)
                    announce({Kind::changed, shownRow, 1}, {});
                else if (isShown)
                    announce({Kind::removed, shownRow, 1},
                             [this, shownRow] { shown_.erase(shown_.begin() + shownRow); });
                else if (show)
                    announce({Kind::inserted, shownRow, 1},
                             [this, shownRow, storeRow] { shown_.insert(shown_.begin() + shownRow, storeRow); });
            }
            break;
        case Kind::inserted: {
            // Later entries are shifted even if no new row passes, because hidden rows move store
            // positions too. The shift comes before the insertion, so the new entries keep their
            // numbers: two passing rows inserted at 2 turn {1, 3} into {1, 5}, then {1, 2, 3, 5}.
            std::vector<qsizetype> added;
            for (qsizetype storeRow = change.first; storeRow < change.first + change.count; ++storeRow)
                if (passes(storeRow))
                    added.push_back(storeRow);
            // The rows after them move down in the store.
            for (auto it = from; it != shown_.end(); ++it)
                *it += change.count;
            if (!added.empty())
                announce({Kind::inserted, row, qsizetype(added.size())},
                         [this, row, &added] { shown_.insert(shown_.begin() + row, added.begin(), added.end()); });
            break;
        }
        case Kind::removed: {
            // Entries from `from` up to `to` are the removed ones that were shown. Removing store
            // rows 2 to 4 from {1, 3, 6} drops the 3 and moves 6 down to 3, leaving {1, 3}.
            const auto to = std::lower_bound(from, shown_.end(), change.first + change.count);
            const int gone = int(to - from);
            for (auto it = to; it != shown_.end(); ++it)
                *it -= change.count;
            if (gone > 0)
                announce({Kind::removed, row, gone},
                         [this, row, gone] { shown_.erase(shown_.begin() + row, shown_.begin() + row + gone); });
            break;
        }
        }
    }
}

// `row` is a list row and has to be in range. The reference points into the store, so don't keep
// it across a store change.
const NativeNaturalTransaction& NaturalActivityRows::transaction(int row) const
{
    return store_.transactions()[size_t(shown_[size_t(row)])];
}

int NaturalActivityRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : followedCount();
}

QVariant NaturalActivityRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= followedCount())
        return {};
    const NativeNaturalTransaction& row = transaction(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.title();
    case subtitleRole: return NaturalActivityRowText::of(row).subtitle;
    case amountRole: return NaturalActivityRowText::of(row).amount;
    case inboundRole: return row.direction == u"INBOUND";
    // The position in the store, which differs from the list row once the search hides an earlier
    // transaction.
    case storeRowRole: return qlonglong(shown_[size_t(index.row())]);
    case Qt::AccessibleTextRole: {
        const auto text = NaturalActivityRowText::of(row);
        return text.title + QStringLiteral(", ") + text.subtitle + QStringLiteral(", ") + text.amount;
    }
    default: return {};
    }
}

} // namespace tessary
