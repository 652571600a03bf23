#pragma once

#include "TessaryCore/calls/NativeCallRowText.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>

#include <optional>
#include <vector>

namespace tessary {

class CallsStore;

// The calls history as the list shows it: a header for each day, the day's rows, then the
// blocks below them (loading, errors, empty state, "Load more calls"). A new state is applied
// as the changes from the old one, so the view redraws only the items that changed.
class CallsRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { day, row, loading, refreshing, phoneError, voiceError, empty, loadMore };
    enum Role { KindRole = Qt::UserRole + 1, RowRole };

    struct Item {
        Kind kind = Kind::row;
        QString key;
        QString title; // a day's title
        NativeCallRow row; // a row
        NativeCallRowText text; // a row
        QString time; // a row's time of day

        bool operator==(const Item&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    // The items the store's state shows now, days counted in `zone`. A row whose call and
    // contact are as the list already shows them keeps its texts.
    std::vector<Item> itemsFor(const CallsStore& store, const QDateTime& now, const QTimeZone& zone,
                               const QLocale& locale = QLocale()) const;
    // Moves the list to `items` by removals, moves, insertions and changes of single items.
    void apply(std::vector<Item> items);
    // Brings the list up to the store's state: the rows the store changed where they stand, one by
    // one, when nothing moved and the day is the same; else the whole list again.
    void refresh(const CallsStore& store, const QDateTime& now, const QTimeZone& zone,
                 const QLocale& locale = QLocale());

    const std::vector<Item>& items() const { return items_; }
    const Item& item(int row) const { return items_.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Item rowItem(const CallsStore& store, NativeCallRow row, const QTimeZone& zone, const QLocale& locale) const;
    std::vector<Item> blocksFor(const CallsStore& store, bool noRows) const;
    void applyBlocks(std::vector<Item> blocks);
    void replace(int position, Item item);

    std::vector<Item> items_;
    QHash<QString, int> positions_; // row items by key
    int rowsEnd_ = 0; // the day headers and rows come before the blocks
    // What the list was last made from.
    std::optional<quint64> layoutRevision_;
    std::size_t updatesSeen_ = 0;
    QDate day_;
};

} // namespace tessary
