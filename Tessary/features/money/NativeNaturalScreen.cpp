#include "Tessary/features/money/NativeNaturalScreen.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <algorithm>

namespace tessary {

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
    if (status == u"unavailable")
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
            p.panelAction = connection->status != u"unavailable";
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
    if (noRowsShown && !store.loading() && !store.activityError())
        p.emptyTitle = !query.isEmpty() || filter != u"all" ? QStringLiteral("No matching activity")
                                                            : QStringLiteral("No activity returned");
    if (store.pageError()) {
        p.footer = Footer::retry;
        p.pageRetryEnabled = !store.loading() && !store.paging();
    } else if (store.cursor()) {
        p.footer = Footer::progress;
    }

    const bool loaded = wallets.has_value() || (token && store.loadedToken() == token);
    const bool accessRequired = connection && !connection->isConnected();
    const bool failed = store.connectionError() || (store.walletError() && store.activityError());
    const bool partial = store.walletError() || store.activityError();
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

NaturalActivityModel::NaturalActivityModel(const NativeNaturalStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store)
{
    connect(&store, &NativeNaturalStore::activityChanged, this, &NaturalActivityModel::follow);
    rebuild();
}

bool NaturalActivityModel::passes(qsizetype storeRow) const
{
    return naturalActivityPasses(store_.transactions()[size_t(storeRow)], query_, filter_);
}

void NaturalActivityModel::setSearch(const QString& query, const QString& filter)
{
    if (query == query_ && filter == filter_)
        return;
    query_ = query;
    filter_ = filter;
    rebuild();
}

void NaturalActivityModel::rebuild()
{
    beginResetModel();
    shown_.clear();
    const qsizetype n = qsizetype(store_.transactions().size());
    for (qsizetype i = 0; i < n; ++i)
        if (passes(i))
            shown_.push_back(i);
    endResetModel();
}

void NaturalActivityModel::follow(const NativeNaturalActivityChange& change)
{
    if (change.reset) {
        rebuild();
        return;
    }
    for (const qsizetype storeRow : change.replaced) {
        const auto at = std::lower_bound(shown_.begin(), shown_.end(), storeRow);
        const int row = int(at - shown_.begin());
        const bool isShown = at != shown_.end() && *at == storeRow;
        const bool show = passes(storeRow);
        if (isShown && show) {
            emit dataChanged(index(row), index(row));
        } else if (isShown) {
            beginRemoveRows({}, row, row);
            shown_.erase(at);
            endRemoveRows();
        } else if (show) {
            beginInsertRows({}, row, row);
            shown_.insert(at, storeRow);
            endInsertRows();
        }
    }
    std::vector<qsizetype> added;
    const qsizetype n = qsizetype(store_.transactions().size());
    for (qsizetype i = change.appendedFrom; i < n; ++i)
        if (passes(i))
            added.push_back(i);
    if (added.empty())
        return;
    const int first = int(shown_.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    shown_.insert(shown_.end(), added.begin(), added.end());
    endInsertRows();
}

const NativeNaturalTransaction& NaturalActivityModel::transaction(int row) const
{
    return store_.transactions()[size_t(shown_[size_t(row)])];
}

int NaturalActivityModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant NaturalActivityModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= shown_.size())
        return {};
    const NativeNaturalTransaction& row = transaction(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.title();
    case subtitleRole: return NaturalActivityRowText::of(row).subtitle;
    case amountRole: return NaturalActivityRowText::of(row).amount;
    case inboundRole: return row.direction == u"INBOUND";
    case storeRowRole: return qlonglong(shown_[size_t(index.row())]);
    case Qt::AccessibleTextRole: {
        const auto text = NaturalActivityRowText::of(row);
        return text.title + QStringLiteral(", ") + text.subtitle + QStringLiteral(", ") + text.amount;
    }
    default: return {};
    }
}

} // namespace tessary
