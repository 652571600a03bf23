#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/ListRows.h"
#include "TessaryCore/money/NativeNaturalStore.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The status filter of the activity: the label shown and the tag compared.
struct NaturalStatusFilter {
    QString label;
    QString tag;
};
const std::vector<NaturalStatusFilter>& naturalStatusFilters();

// Whether a row is shown for the search text (as typed, letter case ignored, marks counted; over
// the title, the id and the type) and the status filter tag.
bool naturalActivityPasses(const NativeNaturalTransaction& row, const QString& query, const QString& filter);

// What an activity row shows.
struct NaturalActivityRowText {
    QString title;
    QString subtitle; // the status label, " · " and the day
    QString amount; // "+" or "−", then the amount in cents of its currency
    bool inbound = false;

    static NaturalActivityRowText of(const NativeNaturalTransaction& row);
};

// What the Natural screen shows for the store's state, the search, the filter and the session: its
// notices, panels, sections and the load outcome it reports. Read by tests without widgets.
struct NativeNaturalScreenPresentation {
    enum class Body { nothing, notConnected, connected };
    enum class Wallets { nothing, empty, cards, loading };
    enum class Footer { nothing, retry, progress };

    bool loadingRow = false;
    std::optional<QString> connectionNotice;
    Body body = Body::nothing;
    QString panelTitle;
    bool panelAction = false;
    bool moveMoneyEnabled = false;
    std::optional<QString> walletNotice;
    Wallets wallets = Wallets::nothing;
    bool moreWallets = false;
    std::optional<QString> activityNotice;
    std::optional<QString> emptyTitle;
    Footer footer = Footer::nothing;
    bool pageRetryEnabled = false;
    std::optional<MiniAppLoadVisit::Outcome> outcome;

    static NativeNaturalScreenPresentation of(const NativeNaturalStore& store, bool noRowsShown, const QString& query,
                                              const QString& filter, const std::optional<QString>& token, bool hasUser);
    static QString panelTitleFor(const QString& status);
};

// The rows the activity section shows, following the store's row changes: a next page adds only its
// own rows, a row replaced in place redraws (or leaves, or joins) alone, and only a first page, a
// new search or another filter goes through every row.
class NaturalActivityRows : public ListRows {
    Q_OBJECT
public:
    enum Role { subtitleRole = Qt::UserRole + 1, amountRole, inboundRole, storeRowRole };

    explicit NaturalActivityRows(const NativeNaturalStore& store, QObject* parent = nullptr);

    void setSearch(const QString& query, const QString& filter);
    const QString& query() const { return query_; }
    const QString& filter() const { return filter_; }
    // The store rows shown, in store order.
    const std::deque<qsizetype>& shown() const { return shown_; }
    const NativeNaturalTransaction& transaction(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void follow(const std::vector<RowChange>& changes);
    void rebuild();
    bool passes(qsizetype storeRow) const;
    // Announces `change` of the shown rows, with `update` bringing shown_ in step inside it.
    void announce(RowChange change, std::function<void()> update);
    void followRowChange(const RowChange& change) override;

    const NativeNaturalStore& store_;
    QString query_;
    QString filter_ = QStringLiteral("all");
    std::deque<qsizetype> shown_;
    std::function<void()> pending_;
};

} // namespace tessary
