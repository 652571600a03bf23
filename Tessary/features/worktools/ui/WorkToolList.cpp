/*
 * Keeps, measures, paints and hit-tests the rows of the work tools' lists. The model lays out its
 * own head rows, then groups of entries with optional headers, then its own tail rows; it stores
 * entries only as indexes and asks callbacks for their content when a row is needed. Source
 * changes enter through follow(), which updates the grouping and announces matching row changes to
 * the view. The list draws rows through a delegate and turns clicks into tags and action numbers.
 * Painting and clicking take the pill positions from one function, and heights must follow the
 * painting steps.
 */
#include "Tessary/features/worktools/ui/WorkToolList.h"

#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace tessary {

namespace {

constexpr int padding = 12;
constexpr int gap = 4;
constexpr int actionHeight = 30;

// Where a row's `action`-th pill sits, in the row's own rectangle.
QRect actionIn(const QRect& row, int count, int action)
{
    // Splits the width left after the side paddings and the gaps between pills. In a row 360 wide
    // with two actions, each pill is (360 - 24 - 12) / 2 = 162 wide, and they start at 12 and 186.
    // The count must be at least 1, as it divides.
    const int width = (row.width() - 2 * padding - (count - 1) * padding) / count;
    // QRect::bottom() lies one pixel above the real lower edge, hence the + 1.
    return {row.left() + padding + action * (width + padding), row.bottom() + 1 - padding - actionHeight, width,
            actionHeight};
}

// Adds up the steps by which paintRow() moves down, so a change to the spacing there needs the
// same change here, or text runs into the next row.
int heightOf(const WorkToolRow& row, const QFontMetrics& fm)
{
    const int line = fm.height();
    switch (row.kind) {
    case WorkToolRow::Kind::header: return line + 2 * gap + padding;
    case WorkToolRow::Kind::paging:
    case WorkToolRow::Kind::note: return line * std::max<qsizetype>(1, row.lines.size() + 1) + 2 * gap;
    case WorkToolRow::Kind::entry:
    case WorkToolRow::Kind::card: {
        // With a line height of 16, an entry with two lines and a badge takes 24 + 16 + 2 * 20 +
        // 20 = 100. The same row as a card gives 124 and is raised to the minimum of 130.
        int h = 2 * padding + line + int(row.lines.size()) * (line + gap);
        if (!row.badge.isEmpty())
            h += line + gap;
        if (!row.actions.isEmpty())
            h += actionHeight + padding;
        if (row.kind == WorkToolRow::Kind::card)
            h = std::max(h + 2 * padding, 130);
        return h;
    }
    }
    return line;
}

void paintRow(QPainter& p, const WorkToolRow& row, const QRect& rect, const QFont& font, bool current)
{
    const QFontMetrics fm(font);
    const int line = fm.height();
    const QColor primary = Palette::label().current();
    const QColor secondary = Palette::secondaryLabel().current();
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    // Drawn before anything else, so the text lies on top. A card paints its own surface over it,
    // which leaves the focus fill showing only around the card.
    if (current)
        p.fillRect(rect, Palette::softFill().current());
    switch (row.kind) {
    case WorkToolRow::Kind::header: {
        p.setFont(bold);
        p.setPen(secondary);
        // Only the top is moved in, so the title is centred in the lower part and sits closer to
        // its own entries than to the group above: at a line height of 16, the row is 36 high and
        // the title is centred in the lower 24.
        p.drawText(rect.adjusted(padding, padding, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(row.title, Qt::ElideRight, rect.width() - 2 * padding));
        return;
    }
    case WorkToolRow::Kind::paging:
    case WorkToolRow::Kind::note: {
        p.setFont(font);
        p.setPen(secondary);
        // The title and the lines go through one loop without gaps between them, which is why
        // heightOf() counts lines plus one.
        QStringList texts{row.title};
        texts += row.lines;
        int y = rect.top() + gap;
        for (const QString& text : texts) {
            p.drawText(QRect(rect.left() + padding, y, rect.width() - 2 * padding, line),
                       (row.kind == WorkToolRow::Kind::paging ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextSingleLine,
                       fm.elidedText(text, Qt::ElideRight, rect.width() - 2 * padding));
            y += line;
        }
        return;
    }
    case WorkToolRow::Kind::entry:
    case WorkToolRow::Kind::card: break;
    }
    QRect content = rect.adjusted(padding, padding, -padding, -padding);
    if (row.kind == WorkToolRow::Kind::card) {
        // Half the padding above and below leaves 12 pixels between two neighbouring cards.
        const QRectF card = QRectF(rect).adjusted(padding, padding / 2.0, -padding, -padding / 2.0);
        QPainterPath shape;
        shape.addRoundedRect(card, 18, 18);
        p.fillPath(shape, Palette::surface().current());
        p.setPen(QPen(Palette::separator().current(), 1));
        p.drawPath(shape);
        p.save();
        // The clip makes the coloured band follow the card's round corners. It has to be undone by
        // restore() before the text and pills are drawn, or it would apply to them too.
        p.setClipPath(shape);
        p.fillRect(QRectF(card.left(), card.top(), 6, card.height()), row.tint);
        p.restore();
        content = card.toRect().adjusted(22, 22, -22, -22);
    } else {
        p.setPen(Palette::separator().current());
        p.drawLine(rect.left() + padding, rect.bottom(), rect.right() - padding, rect.bottom());
    }
    if (!row.symbol.isEmpty()) {
        SystemSymbol::paint(p, QRectF(content.left(), content.top(), 26, line), row.symbol,
                            row.tint.isValid() ? row.tint : secondary, font.pointSizeF() * 1.2);
        // The text starts 38 pixels further right, past the 26 of the symbol and the padding.
        content.setLeft(content.left() + 26 + padding);
    }
    if (!row.initials.isEmpty()) {
        const QRectF avatar(content.right() - 30, content.top(), 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::personFill().current());
        p.drawEllipse(avatar);
        p.setPen(Palette::personInk().current());
        p.drawText(avatar, Qt::AlignCenter, row.initials);
        // Narrows the text area, so long titles are cut short before they reach the initials.
        content.setRight(content.right() - 30 - padding);
    }
    int y = content.top();
    p.setFont(bold);
    p.setPen(primary);
    p.drawText(QRect(content.left(), y, content.width(), line), Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(bold).elidedText(row.title, Qt::ElideRight, content.width()));
    y += line + gap;
    p.setFont(font);
    if (!row.badge.isEmpty()) {
        // The extra 24 are 16 on the left, where the dot sits, and 8 on the right of the text.
        const int width = fm.horizontalAdvance(row.badge) + 24;
        const QRectF capsule(content.left(), y, width, line);
        QColor fill = row.badgeColour;
        fill.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(capsule, line / 2.0, line / 2.0);
        p.setBrush(row.badgeColour);
        p.drawEllipse(QPointF(capsule.left() + 8, capsule.center().y()), 3, 3);
        p.setPen(primary);
        p.drawText(capsule.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, row.badge);
        y += line + gap;
    }
    p.setPen(secondary);
    for (const QString& text : row.lines) {
        p.drawText(QRect(content.left(), y, content.width(), line), Qt::AlignLeft | Qt::TextSingleLine,
                   fm.elidedText(text, Qt::ElideRight, content.width()));
        y += line + gap;
    }
    const int count = int(row.actions.size());
    for (int a = 0; a < count; ++a) {
        // Placed from the whole row and not from y or the content area, since the click handler
        // knows only the row's rectangle and must arrive at the same pills.
        const QRect button = actionIn(rect, count, a);
        p.setPen(QPen(row.tint.isValid() ? row.tint : Palette::accent().current(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), actionHeight / 2.0, actionHeight / 2.0);
        p.drawText(button, Qt::AlignCenter | Qt::TextSingleLine, row.actions[a]);
    }
}

const WorkToolRows& rowsOf(const QModelIndex& index)
{
    // The cast is unchecked, so this delegate may only serve a view whose model is a WorkToolRows
    // itself; a proxy model in between would break it. setRows() accepts no other type.
    return *static_cast<const WorkToolRows*>(index.model());
}

QSize workToolRowSize(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Measuring builds the full row through the callback, as painting does, so the row callback
    // should stay cheap.
    return {option.rect.width(), heightOf(rowsOf(index).row(index.row()), QFontMetrics(option.font))};
}

void paintWorkToolRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    paintRow(*painter, rowsOf(index).row(index.row()), option.rect, option.font, option.state & QStyle::State_HasFocus);
}

} // namespace

// ---- rows ----

WorkToolRows::WorkToolRows(QObject* parent) : ListRows(parent) { }

// A group without entries shows no header, so it takes no rows at all.
int WorkToolRows::headerRows(size_t group) const
{
    return !groups_[group].entries.empty() && entries_.headers[group] ? 1 : 0;
}

// Counts rows from the first grouped row, without the head. With headers and groups of two and
// three entries, group 1 starts at row 3 and group 2 at row 7.
int WorkToolRows::groupStart(size_t group) const
{
    int start = 0;
    for (size_t g = 0; g < group; ++g)
        start += headerRows(g) + int(groups_[g].entries.size());
    return start;
}

void WorkToolRows::setEntries(Entries entries)
{
    entries_ = std::move(entries);
    rebuild();
}

// A new filter can move any entry, so the group callback is asked about all of them again and the
// rows are reset.
void WorkToolRows::refilter()
{
    rebuild();
}

void WorkToolRows::rebuild()
{
    const size_t count = entries_.count ? entries_.count() : 0;
    // Built in local variables and swapped in only by the update below, so the model answers with
    // its old rows until the reset is under way.
    std::vector<Group> groups(entries_.headers.size());
    std::vector<int> groupOf(count, -1);
    int rows = 0;
    for (size_t i = 0; i < count; ++i) {
        const int g = entries_.group(i);
        // An entry whose group is negative or has no header slot is hidden: it gets no row and
        // keeps -1 in groupOf_.
        if (g < 0 || size_t(g) >= groups.size())
            continue;
        // Indexes arrive in rising order, so each group's list is sorted, which every
        // lower_bound() in this class depends on.
        groups[size_t(g)].entries.push_back(i);
        groupOf[i] = g;
    }
    for (size_t g = 0; g < groups.size(); ++g)
        rows += int(groups[g].entries.size()) + (!groups[g].entries.empty() && entries_.headers[g] ? 1 : 0);
    // Capturing locals by reference works because announce() has run the update by the time it
    // returns.
    announce({RowChange::Kind::reset, 0, rows}, [this, &groups, &groupOf] {
        groups_ = std::move(groups);
        groupOf_ = std::move(groupOf);
    });
}

void WorkToolRows::announce(RowChange change, std::function<void()> update)
{
    // The update waits here for followRowChange() to run it in the middle of the row change. If
    // nobody took it by the time applyRowChange() returns, it is run below; the exchange empties
    // pending_ first, so it runs once either way. Rows in the change are counted from the first
    // grouped row, and the head's size is passed as the offset.
    pending_ = std::move(update);
    applyRowChange(change, int(head_.size()));
    // A change in place is announced without rows coming or going.
    if (auto update = std::exchange(pending_, {}))
        update();
}

void WorkToolRows::followRowChange(const RowChange&)
{
    if (auto update = std::exchange(pending_, {}))
        update();
}

// Expects room for the index in groupOf_ already, and the index not yet in a group's list.
void WorkToolRows::insertEntry(size_t index)
{
    const int g = entries_.group(index);
    if (g < 0 || size_t(g) >= groups_.size())
        return;
    auto& entries = groups_[size_t(g)].entries;
    const auto at = std::lower_bound(entries.begin(), entries.end(), index);
    const int position = int(at - entries.begin());
    // The first entry of a group brings its header along, so two rows appear at the group's start.
    // If group 0 fills rows 0 to 2 and group 1 was empty, this announces two rows at row 3.
    const bool opens = entries.empty() && entries_.headers[size_t(g)];
    const int row = groupStart(size_t(g)) + (opens ? 0 : headerRows(size_t(g)) + position);
    announce({RowChange::Kind::inserted, row, opens ? 2 : 1}, [this, g, index, position] {
        auto& list = groups_[size_t(g)].entries;
        list.insert(list.begin() + position, index);
        groupOf_[index] = g;
    });
}

// Takes the entry out of its group but leaves all other indexes as they are; follow() renumbers
// them when the source really lost the entry. A hidden entry has no row, so nothing is announced.
void WorkToolRows::removeEntry(size_t index)
{
    const int g = groupOf_[index];
    if (g < 0)
        return;
    auto& entries = groups_[size_t(g)].entries;
    const int position = int(std::lower_bound(entries.begin(), entries.end(), index) - entries.begin());
    // The last entry takes the header with it, the reverse of an opening insert.
    const bool closes = entries.size() == 1 && entries_.headers[size_t(g)];
    const int row = groupStart(size_t(g)) + (closes ? 0 : headerRows(size_t(g)) + position);
    announce({RowChange::Kind::removed, row, closes ? 2 : 1}, [this, g, index, position] {
        auto& list = groups_[size_t(g)].entries;
        list.erase(list.begin() + position);
        groupOf_[index] = -1;
    });
}

void WorkToolRows::follow(const std::vector<RowChange>& changes)
{
    if (!entries_.count)
        return;
    // Renumbers the stored indexes from a given one on. All of them move by the same amount, so
    // the lists stay sorted; groupOf_ has to be adjusted separately.
    const auto shift = [this](size_t from, qsizetype by) {
        for (Group& group : groups_)
            for (auto it = std::lower_bound(group.entries.begin(), group.entries.end(), from);
                 it != group.entries.end(); ++it)
                *it = size_t(qsizetype(*it) + by);
    };
    for (const RowChange& c : changes) {
        const auto first = size_t(c.first);
        const auto count = size_t(c.count);
        switch (c.kind) {
        case RowChange::Kind::reset: rebuild(); break;
        case RowChange::Kind::inserted: {
            // Makes the gap before the new entries go in: with {0, 1, 2} and two entries inserted
            // at 1, the list becomes {0, 3, 4}, and the new 1 and 2 then find their place between
            // 0 and 3.
            shift(first, qsizetype(count));
            // The new entries count as hidden until their run is placed, so a group of -1 needs no
            // further step.
            groupOf_.insert(groupOf_.begin() + qsizetype(first), count, -1);
            // A run of entries of one group lands on rows next to each other: announced at once.
            size_t i = first;
            while (i < first + count) {
                const int g = entries_.group(i);
                if (g < 0 || size_t(g) >= groups_.size()) {
                    ++i;
                    continue;
                }
                std::vector<size_t> run;
                // Hidden entries don't end a run, but an entry of another group does. Groups 0, 0,
                // -1, 0, 1 give the run {0, 1, 3} for group 0 and then {4} for group 1.
                for (; i < first + count; ++i) {
                    const int other = entries_.group(i);
                    if (other == g)
                        run.push_back(i);
                    else if (other >= 0)
                        break;
                }
                auto& entries = groups_[size_t(g)].entries;
                const int position =
                    int(std::lower_bound(entries.begin(), entries.end(), run.front()) - entries.begin());
                const bool opens = entries.empty() && entries_.headers[size_t(g)];
                const int row = groupStart(size_t(g)) + (opens ? 0 : headerRows(size_t(g)) + position);
                announce({RowChange::Kind::inserted, row, int(run.size()) + (opens ? 1 : 0)},
                         [this, g, &run, position] {
                             auto& list = groups_[size_t(g)].entries;
                             list.insert(list.begin() + position, run.begin(), run.end());
                             for (const size_t index : run)
                                 groupOf_[index] = g;
                         });
            }
            break;
        }
        case RowChange::Kind::removed:
            // Stored indexes keep their old numbers until the whole range is out; only then do
            // groupOf_ and the lists close the gap. After removing 1 and 2 from {0, 1, 2, 3}, the
            // 3 becomes 1.
            for (size_t i = first + count; i > first; --i)
                removeEntry(i - 1);
            groupOf_.erase(groupOf_.begin() + qsizetype(first), groupOf_.begin() + qsizetype(first + count));
            shift(first + count, -qsizetype(count));
            break;
        case RowChange::Kind::changed:
            for (size_t i = first; i < first + count; ++i) {
                const int before = groupOf_[i];
                const int now = entries_.group(i);
                // An entry that was hidden and still is matches neither branch, so nothing is
                // announced for it.
                if (before == now && before >= 0) {
                    auto& entries = groups_[size_t(before)].entries;
                    const int position = int(std::lower_bound(entries.begin(), entries.end(), i) - entries.begin());
                    const int row = groupStart(size_t(before)) + headerRows(size_t(before)) + position;
                    // Needs no update, because the row's content is not stored here but fetched
                    // again when it is drawn.
                    announce({RowChange::Kind::changed, row, 1}, {});
                } else if (before != now) {
                    removeEntry(i);
                    insertEntry(i);
                }
            }
            break;
        }
    }
}

// Here first is the model row where these own rows begin. Equal rows send no signal, and an equal
// number sends only dataChanged, so refreshing a paging row in place does not make the list ask
// for more again.
void WorkToolRows::replaceOwn(std::vector<WorkToolRow>& own, std::vector<WorkToolRow> rows, int first)
{
    if (own == rows)
        return;
    if (own.size() == rows.size()) {
        own = std::move(rows);
        emit dataChanged(index(first), index(first + int(own.size()) - 1));
        return;
    }
    // Another number of rows is announced as a full removal and a full insertion. The vector
    // changes between begin and end, since rowCount() reads its size.
    if (!own.empty()) {
        beginRemoveRows({}, first, first + int(own.size()) - 1);
        own.clear();
        endRemoveRows();
    }
    if (!rows.empty()) {
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        own = std::move(rows);
        endInsertRows();
    }
}

void WorkToolRows::setHead(std::vector<WorkToolRow> rows)
{
    replaceOwn(head_, std::move(rows), 0);
}

void WorkToolRows::setTail(std::vector<WorkToolRow> rows)
{
    replaceOwn(tail_, std::move(rows), int(head_.size()) + followedCount());
}

int WorkToolRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(head_.size()) + followedCount() + int(tail_.size());
}

// Expects an index from 0 to rowCount() - 1; a negative one is not caught. With one head row and a
// first group of a header and two entries, row 3 becomes position 2 in the groups, which is that
// group's second entry, and row 4 moves on to the next group with rows.
WorkToolRow WorkToolRows::row(int index) const
{
    if (index < int(head_.size()))
        return head_[size_t(index)];
    int at = index - int(head_.size());
    if (at >= followedCount())
        return tail_[size_t(at - followedCount())];
    for (size_t g = 0; g < groups_.size(); ++g) {
        const int header = headerRows(g);
        const int rows = header + int(groups_[g].entries.size());
        if (at < rows)
            return at < header ? *entries_.headers[g] : entries_.row(groups_[g].entries[size_t(at - header)]);
        at -= rows;
    }
    return {};
}

QVariant WorkToolRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return row(index.row()).title;
    if (role == Qt::AccessibleTextRole) {
        const WorkToolRow shown = row(index.row());
        // Screen readers get the title where a row brings no text of its own for them.
        return shown.accessibleText.isEmpty() ? shown.title : shown.accessibleText;
    }
    return {};
}

// ---- the list ----

WorkToolList::WorkToolList(QWidget* parent) : PaintedListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    setItemDelegate(new KitRowPainter(workToolRowSize, paintWorkToolRow, this));
    connect(this, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint inRow) {
        const WorkToolRow row = rows_->row(index.row());
        // The click position is relative to the row, so the rectangle starts at (0, 0) and not at
        // the row's place in the view.
        const QRect rect(QPoint(), visualRect(index.row()).size());
        for (int a = 0; a < row.actions.size(); ++a) {
            if (actionIn(rect, int(row.actions.size()), a).contains(inRow)) {
                // A pill wins over the row: returning here keeps the click from opening the entry
                // as well.
                trigger(index.row(), a);
                return;
            }
        }
        activate(index.row());
    });
    connect(this, &PaintedListView::activated, this, [this](const QModelIndex& index) { activate(index.row()); });
}

void WorkToolList::setRows(WorkToolRows* rows)
{
    rows_ = rows;
    setModel(rows);
    // Rows coming or going make a paging row a new one: it asks again when it comes into view.
    const auto fresh = [this] { pagingAnnounced_ = false; };
    connect(rows, &QAbstractItemModel::rowsInserted, this, fresh);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, fresh);
    connect(rows, &QAbstractItemModel::modelReset, this, fresh);
}

std::vector<WorkToolRow> WorkToolList::shownRows() const
{
    std::vector<WorkToolRow> out;
    for (int i = 0; rows_ && i < rows_->rowCount(); ++i)
        out.push_back(rows_->row(i));
    return out;
}

// Gives the pill's place in the view's coordinates, or an empty rectangle when there is no model,
// row or action of that number.
QRect WorkToolList::actionRect(int row, int action) const
{
    if (!rows_ || row < 0 || row >= rows_->rowCount())
        return {};
    const int count = int(rows_->row(row).actions.size());
    return action >= 0 && action < count ? actionIn(visualRect(row), count, action) : QRect();
}

void WorkToolList::activate(int row)
{
    if (!rows_ || row < 0 || row >= rows_->rowCount())
        return;
    const WorkToolRow shown = rows_->row(row);
    // Headers, notes and paging rows don't react. The tag is sent and not the row number, which
    // shifts with the head rows and headers. The row is a copy, so a receiver may change the model
    // during the signal.
    if (shown.kind == WorkToolRow::Kind::entry || shown.kind == WorkToolRow::Kind::card)
        emit rowActivated(shown.tag);
}

void WorkToolList::trigger(int row, int action)
{
    if (!rows_ || row < 0 || row >= rows_->rowCount())
        return;
    const WorkToolRow shown = rows_->row(row);
    if (action >= 0 && action < shown.actions.size())
        emit actionTriggered(shown.tag, action);
}

void WorkToolList::paintEvent(QPaintEvent* event)
{
    const quint64 before = rowPaints();
    PaintedListView::paintEvent(event);
    // rowPaints() is a running total, so the difference is the number of rows painted by this
    // event.
    painted_ = int(rowPaints() - before);
    const int last = rowCount() - 1;
    // The test for an empty list has to come before the row is read, as rows_ may not be set then.
    // Only the last row is looked at, so a paging row has to be the final one.
    if (pagingAnnounced_ || last < 0 || rows_->row(last).kind != WorkToolRow::Kind::paging || !rowOnScreen(last))
        return;
    // Set before the timer fires, so further repaints don't queue a second signal.
    pagingAnnounced_ = true;
    // Sent after the paint event, because a receiver may change the rows, which must not happen
    // while they are being drawn. With the list as context, the call is dropped if the list is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { emit pagingShown(); });
}

} // namespace tessary
