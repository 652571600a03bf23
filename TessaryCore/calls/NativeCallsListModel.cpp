/*
 * Flattens the store's visible calls into day headings, call rows and status blocks, then brings
 * the shown list to that state by removals, insertions, moves and changes instead of a reset.
 * itemsFor builds the new list and only reads m_items, to reuse time texts; apply is the step that
 * alters m_items and tells the views. Both rely on an item's key, which names the same entry from
 * one list to the next.
 */
#include "TessaryCore/calls/NativeCallsListModel.h"

#include "TessaryCore/calls/NativeCallsStore.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

namespace tessary {

std::vector<NativeCallsListModel::Item> NativeCallsListModel::itemsFor(const NativeCallsStore& store,
                                                                       const QDateTime& now, const QTimeZone& zone,
                                                                       const QLocale& locale) const
{
    // The pointers reach into m_items and hold only while that vector is left alone, as it is
    // throughout this const method.
    QHash<QString, const Item*> shown;
    shown.reserve(qsizetype(m_items.size()));
    for (const Item& item : m_items)
        if (item.kind == Kind::row)
            shown.insert(item.key, &item);
    std::vector<Item> items;
    const std::vector<NativeCallRow> visible = store.visibleRows();
    std::vector<NativeCallDay> days = NativeCallDay::grouped(visible, now, zone, locale);
    items.reserve(visible.size() + days.size() + 8);
    for (NativeCallDay& day : days) {
        Item header;
        header.kind = Kind::day;
        header.key = QStringLiteral("day:") + (day.id ? day.id->toString(Qt::ISODate) : QString());
        header.title = day.title;
        items.push_back(std::move(header));
        for (NativeCallRow& row : day.rows) {
            Item entry;
            entry.kind = Kind::row;
            entry.key = QStringLiteral("row:") + row.id;
            // A voice row has no phone call to look up, so its number and matched contact stay
            // absent too.
            const SavedPhoneCall* call = row.voiceID ? nullptr : store.phoneCall(row.id);
            const std::optional<QString> number = call ? NativeCallRowText::number(*call) : std::nullopt;
            entry.text = NativeCallRowText::make(row, call, number ? store.contactName(*number) : std::nullopt,
                                                 store.assistantName());
            const Item* before = shown.value(entry.key);
            // A row whose date is unchanged keeps the time text it already shows, so formatting is
            // spent on new or redated rows; a new row without a date gets an empty text.
            entry.time = before && before->row.date == row.date ? before->time
                : row.date                                      ? NativeCallRowText::time(*row.date, zone, locale)
                                                                : QString();
            // Moved last, because the key, text and time above still read the row.
            entry.row = std::move(row);
            items.push_back(std::move(entry));
        }
    }
    const auto block = [&items](Kind kind, const char* key) {
        Item entry;
        entry.kind = kind;
        entry.key = QString::fromLatin1(key);
        items.push_back(std::move(entry));
    };
    // Loading stands for a store with no calls yet, refreshing for one that has some. Their keys
    // differ, so apply replaces one block by the other rather than changing it in place.
    if (store.loading())
        block(store.phone().empty() && store.voice().empty() ? Kind::loading : Kind::refreshing,
              store.phone().empty() && store.voice().empty() ? "loading" : "refreshing");
    if (store.phoneError() && store.filter() != u"live")
        block(Kind::phoneError, "phone-error");
    if (store.voiceError() && store.filter() != u"phone")
        block(Kind::voiceError, "voice-error");
    // Held back while loading or while an error shows, since a list without rows does not yet mean
    // there are no calls.
    if (!store.loading() && !store.hasVisibleError() && visible.empty())
        block(Kind::empty, store.query().isEmpty() ? "empty" : "empty-search");
    if (store.showsLoadMore())
        block(Kind::loadMore, "load-more");
    return items;
}

// Keys must be unique within each list: the search for a moved item below has no end check and
// relies on finding its key further down.
void NativeCallsListModel::apply(std::vector<Item> items)
{
    // Gone first, back to front so positions stay valid.
    QSet<QString> wanted;
    wanted.reserve(qsizetype(items.size()));
    for (const Item& item : items)
        wanted.insert(item.key);
    // Neighbouring rows that are gone leave in one removal. With [A, x, y, B] and only A and B
    // wanted, i = 2 stretches first down to 1, rows 1 to 2 go, and the scan resumes at 0.
    for (int i = int(m_items.size()) - 1; i >= 0;) {
        if (wanted.contains(m_items[size_t(i)].key)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(m_items[size_t(first - 1)].key))
            --first;
        beginRemoveRows({}, first, i);
        m_items.erase(m_items.begin() + first, m_items.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Then walk the new order: what is in place may change, what sits later moves up, the rest
    // is inserted, a run of new items at once.
    QSet<QString> existing;
    existing.reserve(qsizetype(m_items.size()));
    for (const Item& item : m_items)
        existing.insert(item.key);
    // At the start of each turn, positions below i already match the new list, so a surviving key
    // stands at i or later.
    for (int i = 0; i < int(items.size()); ++i) {
        Item& next = items[size_t(i)];
        // From [A, D] to [A, B, C, D], i = 1 sees that B and C are new and inserts rows 1 to 2
        // together. i then skips to the end of the run, whose source items have been moved from.
        if (!existing.contains(next.key)) {
            int last = i;
            while (last + 1 < int(items.size()) && !existing.contains(items[size_t(last + 1)].key))
                ++last;
            beginInsertRows({}, i, last);
            m_items.insert(m_items.begin() + i, std::make_move_iterator(items.begin() + i),
                           std::make_move_iterator(items.begin() + last + 1));
            endInsertRows();
            i = last;
            continue;
        }
        if (m_items[size_t(i)].key != next.key) {
            int found = i + 1;
            while (m_items[size_t(found)].key != next.key)
                ++found;
            // Qt counts the destination in rows as they stand before the move. As found is greater
            // than i, the row travels up and i needs no adjusting.
            beginMoveRows({}, found, found, {}, i);
            Item moved = std::move(m_items[size_t(found)]);
            m_items.erase(m_items.begin() + found);
            m_items.insert(m_items.begin() + i, std::move(moved));
            endMoveRows();
        }
        // An unchanged row sends no signal, so views redraw just what differs.
        if (!(m_items[size_t(i)] == next)) {
            m_items[size_t(i)] = std::move(next);
            emit dataChanged(index(i), index(i));
        }
    }
}

int NativeCallsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

// Status blocks report a kind but an empty text, so their wording has to come from KindRole.
QVariant NativeCallsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return {};
    const Item& item = m_items[size_t(index.row())];
    switch (role) {
    case KindRole:
        return int(item.kind);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.kind == Kind::day ? item.title : item.kind == Kind::row ? item.text.heading : QString();
    case Qt::AccessibleDescriptionRole:
        return item.kind == Kind::row ? item.text.subtitle : QString();
    default:
        return {};
    }
}

} // namespace tessary
