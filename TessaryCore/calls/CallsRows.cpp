/*
 * Keeps a flat list model in step with the calls store: day headings with their rows first, then
 * status blocks such as loading, errors and load more. refresh() either rebuilds the list and lets
 * apply() work out the removals, moves and inserts, or, when the layout is unchanged, replaces
 * just the updated rows and the trailing blocks. positions_ maps row keys to indexes and rowsEnd_
 * marks where the blocks begin; both are set by apply() and stay valid until its next run.
 */
#include "TessaryCore/calls/CallsRows.h"

#include "TessaryCore/calls/CallsStore.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

namespace tessary {

CallsRows::Item CallsRows::rowItem(const CallsStore& store, NativeCallRow row, const QTimeZone& zone,
                                   const QLocale& locale) const
{
    Item entry;
    entry.kind = Kind::row;
    entry.key = QStringLiteral("row:") + row.id;
    // Voice rows have no phone call to look up, so they go without a number and a contact name.
    const SavedPhoneCall* call = row.voiceID ? nullptr : store.phoneCall(row.id);
    const std::optional<QString> number = call ? NativeCallRowText::number(*call) : std::nullopt;
    entry.text =
        NativeCallRowText::make(row, call, number ? store.contactName(*number) : std::nullopt, store.assistantName());
    const auto shown = positions_.constFind(entry.key);
    const Item* before = shown == positions_.cend() ? nullptr : &items_[size_t(*shown)];
    // The time is formatted anew only when the row's date differs from that of the item on show.
    // The lookup needs positions_ and items_ to agree, so new items are built before apply()
    // changes the list.
    entry.time = before && before->row.date == row.date ? before->time
                 : row.date                             ? NativeCallRowText::time(*row.date, zone, locale)
                                                        : QString();
    // Moved last, because the text and the time above are read from it.
    entry.row = std::move(row);
    return entry;
}

std::vector<CallsRows::Item> CallsRows::blocksFor(const CallsStore& store, bool noRows) const
{
    std::vector<Item> items;
    const auto block = [&items](Kind kind, const char* key) {
        Item entry;
        entry.kind = kind;
        entry.key = QString::fromLatin1(key);
        items.push_back(std::move(entry));
    };
    // The two states have different keys, so passing from one to the other replaces the block
    // instead of changing it in place.
    if (store.loading())
        block(store.phone().empty() && store.voice().empty() ? Kind::loading : Kind::refreshing,
              store.phone().empty() && store.voice().empty() ? "loading" : "refreshing");
    if (store.phoneError() && store.filter() != u"live")
        block(Kind::phoneError, "phone-error");
    if (store.voiceError() && store.filter() != u"phone")
        block(Kind::voiceError, "voice-error");
    // Shown only when nothing is loading and no error is visible, so an unfinished or failed load
    // is not reported as an empty list.
    if (!store.loading() && !store.hasVisibleError() && noRows)
        block(Kind::empty, store.query().isEmpty() ? "empty" : "empty-search");
    if (store.showsLoadMore())
        block(Kind::loadMore, "load-more");
    return items;
}

std::vector<CallsRows::Item> CallsRows::itemsFor(const CallsStore& store, const QDateTime& now, const QTimeZone& zone,
                                                 const QLocale& locale) const
{
    std::vector<Item> items;
    std::vector<NativeCallRow> visible = store.visibleRows();
    // Counted before the move on the next line gives the rows away.
    const size_t rows = visible.size();
    std::vector<NativeCallDay> days = NativeCallDay::grouped(std::move(visible), now, zone, locale);
    items.reserve(rows + days.size() + 8);
    for (NativeCallDay& day : days) {
        Item header;
        header.kind = Kind::day;
        // The "day:" and "row:" prefixes keep a heading and a row from sharing a key. The group
        // without a date has the bare prefix.
        header.key = QStringLiteral("day:") + (day.id ? day.id->toString(Qt::ISODate) : QString());
        header.title = day.title;
        items.push_back(std::move(header));
        for (NativeCallRow& row : day.rows)
            items.push_back(rowItem(store, std::move(row), zone, locale));
    }
    for (Item& block : blocksFor(store, rows == 0))
        items.push_back(std::move(block));
    return items;
}

void CallsRows::refresh(const CallsStore& store, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    const QDate day = now.toTimeZone(zone).date();
    const std::vector<QString>& updates = store.updatedRows();
    // Rows may have come, gone or moved, the day may have turned, or the list of updates may be
    // shorter than what was already read, so there is no place to go on from.
    if (layoutRevision_ != store.layoutRevision() || day != day_ || updatesSeen_ > updates.size()) {
        apply(itemsFor(store, now, zone, locale));
        layoutRevision_ = store.layoutRevision();
        day_ = day;
        // The rebuild took the current rows, so the updates listed so far count as read.
        updatesSeen_ = updates.size();
        return;
    }
    // Reads only what was added since the last call: with 3 seen of 5, entries 3 and 4. An id
    // listed twice costs a second comparison but no second signal.
    for (; updatesSeen_ < updates.size(); ++updatesSeen_) {
        const QString& id = updates[updatesSeen_];
        const auto at = positions_.constFind(QStringLiteral("row:") + id);
        const NativeCallRow* row = store.row(id);
        if (at == positions_.cend() || !row)
            continue; // filtered out
        Item item = rowItem(store, *row, zone, locale);
        if (!(item == items_[size_t(*at)]))
            replace(*at, std::move(item));
    }
    // Blocks depend on loading, errors and the query, which can change without a row update, so
    // they are compared on each call.
    applyBlocks(blocksFor(store, rowsEnd_ == 0));
}

void CallsRows::replace(int position, Item item)
{
    items_[size_t(position)] = std::move(item);
    emit dataChanged(index(position), index(position));
}

// Works only on the items from rowsEnd_ on, so positions_ needs no update. With the same keys in
// the same order, only blocks that differ are replaced; otherwise the whole tail is swapped.
void CallsRows::applyBlocks(std::vector<Item> blocks)
{
    const int count = int(items_.size()) - rowsEnd_;
    bool sameKeys = count == int(blocks.size());
    for (int i = 0; sameKeys && i < count; ++i)
        sameKeys = items_[size_t(rowsEnd_ + i)].key == blocks[size_t(i)].key;
    if (sameKeys) {
        for (int i = 0; i < count; ++i) {
            if (!(items_[size_t(rowsEnd_ + i)] == blocks[size_t(i)]))
                replace(rowsEnd_ + i, std::move(blocks[size_t(i)]));
        }
        return;
    }
    // Both halves are skipped when empty, as Qt's begin calls need a last row that is not before
    // the first.
    if (count > 0) {
        beginRemoveRows({}, rowsEnd_, rowsEnd_ + count - 1);
        items_.resize(size_t(rowsEnd_));
        endRemoveRows();
    }
    if (!blocks.empty()) {
        beginInsertRows({}, rowsEnd_, rowsEnd_ + int(blocks.size()) - 1);
        items_.insert(items_.end(), std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
        endInsertRows();
    }
}

void CallsRows::apply(std::vector<Item> items)
{
    // Gone first, back to front so positions stay valid.
    QSet<QString> wanted;
    wanted.reserve(qsizetype(items.size()));
    for (const Item& item : items)
        wanted.insert(item.key);
    for (int i = int(items_.size()) - 1; i >= 0;) {
        if (wanted.contains(items_[size_t(i)].key)) {
            --i;
            continue;
        }
        // Widens to the whole run of unwanted items so they go in one removal: with 2 and 3 gone
        // and 4 kept, rows 2 to 3 are removed and the walk goes on at 1.
        int first = i;
        while (first > 0 && !wanted.contains(items_[size_t(first - 1)].key))
            --first;
        beginRemoveRows({}, first, i);
        items_.erase(items_.begin() + first, items_.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Then walk the new order: what is in place may change, what sits later moves up, the rest
    // is inserted, a run of new items at once.
    QSet<QString> existing;
    existing.reserve(qsizetype(items_.size()));
    for (const Item& item : items_)
        existing.insert(item.key);
    // Before each step the items in front of i already match the new order. From a, c to c, x, y,
    // a: c moves up to 0, x and y go in together at 1, and a is then in place at 3.
    for (int i = 0; i < int(items.size()); ++i) {
        Item& next = items[size_t(i)];
        if (!existing.contains(next.key)) {
            int last = i;
            while (last + 1 < int(items.size()) && !existing.contains(items[size_t(last + 1)].key))
                ++last;
            beginInsertRows({}, i, last);
            items_.insert(items_.begin() + i, std::make_move_iterator(items.begin() + i),
                          std::make_move_iterator(items.begin() + last + 1));
            endInsertRows();
            i = last;
            continue;
        }
        if (items_[size_t(i)].key != next.key) {
            // The key is in the list and not before i, so it must lie further on. This holds as
            // long as keys are unique in the new list.
            int found = i + 1;
            while (items_[size_t(found)].key != next.key)
                ++found;
            // Qt takes the destination as the row to insert before, so i is right for a move
            // upwards.
            beginMoveRows({}, found, found, {}, i);
            Item moved = std::move(items_[size_t(found)]);
            items_.erase(items_.begin() + found);
            items_.insert(items_.begin() + i, std::move(moved));
            endMoveRows();
        }
        // Kept items may carry new content under the same key; views hear only of those that
        // differ.
        if (!(items_[size_t(i)] == next))
            replace(i, std::move(next));
    }

    // Indexes have shifted, so the map and the boundary are built afresh from the final list.
    positions_.clear();
    rowsEnd_ = 0;
    for (int i = 0; i < int(items_.size()); ++i) {
        const Kind kind = items_[size_t(i)].kind;
        if (kind == Kind::row)
            positions_.insert(items_[size_t(i)].key, i);
        if (kind == Kind::row || kind == Kind::day)
            rowsEnd_ = i + 1;
    }
}

int CallsRows::rowCount(const QModelIndex& parent) const
{
    // A flat list: no item has children.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant CallsRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(items_.size()))
        return {};
    const Item& item = items_[size_t(index.row())];
    switch (role) {
    case KindRole: return int(item.kind);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Blocks answer with an empty string; a view tells them apart by KindRole.
        return item.kind == Kind::day ? item.title : item.kind == Kind::row ? item.text.heading : QString();
    case Qt::AccessibleDescriptionRole: return item.kind == Kind::row ? item.text.subtitle : QString();
    default: return {};
    }
}

} // namespace tessary
