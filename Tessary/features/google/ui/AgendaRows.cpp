/*
 * Flattens agenda days into one list of rows and paints them. Store edits enter through follow(),
 * which either puts single events into their day or rebuilds all rows from the source. Both ways
 * stage the new rows in pending_, update days_ and then announce the change, and followRowChange()
 * moves the staged rows into rows_. The painting half reads a row only through data() roles, and
 * measures and draws an event with the same routine so that heights and drawing agree.
 */
#include "Tessary/features/google/ui/AgendaRows.h"

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/style/Palette.h"

#include <QAbstractItemView>
#include <QPainter>

#include <algorithm>

namespace tessary {

namespace {

constexpr int agendaInset = 16;
constexpr int rowPadding = 3;
constexpr int columnWidth = 55;
// Starts the time text 13 below the card's top, nearly level with the title, which starts
// cardPadding, 14, below it.
constexpr int columnTop = 13;
constexpr int agendaSpacing = 12;
constexpr int bar = 3;
constexpr int cardPadding = 14;
constexpr int cardSpacing = 7;
constexpr int titleLines = 3;
constexpr int detailLines = 3;
constexpr int timeLines = 2;

QFont headerFont()
{
    return MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold);
}

} // namespace

// ---- list model ----

void AgendaRows::follow(const std::vector<RowChange>& changes)
{
    for (const RowChange& change : changes) {
        // Without an added reader an insertion falls to the branch below and rebuilds every day,
        // as a reset does; a changed edit leaves the rows alone.
        if (change.kind == RowChange::Kind::inserted && source_.added) {
            for (Added& a : source_.added(change.first, change.count))
                insert(a.key, a.title, std::move(a.entry));
        } else if (change.kind != RowChange::Kind::changed && source_.days) {
            reset(source_.days());
        }
    }
}

// Lays the days out flat and notes where each header lands: a day of two events followed by a day
// of one gives five rows, with headers at 0 and 3. Nothing is sorted here, and insert() searches
// days_ by key, so the days must arrive in order.
void AgendaRows::reset(std::vector<Day> days)
{
    // Going from no rows to no rows announces nothing.
    if (days.empty() && rows_.empty())
        return;
    pending_.clear();
    std::vector<std::pair<QString, int>> starts;
    for (Day& day : days) {
        starts.emplace_back(day.key, int(pending_.size()));
        pending_.push_back({true, day.key, std::move(day.title), {}});
        for (NativeAgendaEntry& entry : day.entries)
            pending_.push_back({false, day.key, {}, std::move(entry)});
    }
    days_ = std::move(starts);
    applyRowChange({RowChange::Kind::reset, 0, qsizetype(pending_.size())});
}

// Expects pending_ to have been filled by reset() or insert() before the announcement. A reset
// replaces all rows; the other branch takes the change for an insertion and splices at
// change.first.
void AgendaRows::followRowChange(const RowChange& change)
{
    if (change.kind == RowChange::Kind::reset)
        rows_ = std::move(pending_);
    else
        rows_.insert(rows_.begin() + change.first, std::make_move_iterator(pending_.begin()),
                     std::make_move_iterator(pending_.end()));
    pending_.clear();
}

// Finds the day by binary search in days_, then the place within it. Both cases move the header
// positions of later days before announcing the rows, so days_ and rows_ agree once the change is
// applied.
void AgendaRows::insert(const QString& key, const QString& title, NativeAgendaEntry entry)
{
    auto day = std::lower_bound(days_.begin(), days_.end(), key,
                                [](const std::pair<QString, int>& d, const QString& k) { return d.first < k; });
    const auto shiftFrom = [this](std::vector<std::pair<QString, int>>::iterator from, int by) {
        for (auto it = from; it != days_.end(); ++it)
            it->second += by;
    };
    if (day == days_.end() || day->first != key) {
        // A day later than all others goes at rows_.size(), which leaves out the progress row and
        // so lands above it; otherwise the new day takes the row of the next header. With headers
        // at 0 and 3, a day between them gets its header at 3 and its event at 4, and the later
        // header moves to 5.
        const int at = day == days_.end() ? int(rows_.size()) : day->second;
        pending_ = {{true, key, title, {}}, {false, key, {}, std::move(entry)}};
        // Inserting may reallocate days_, so the iterator found above is no longer valid and the
        // returned one is used.
        const auto added = days_.insert(day, {key, at});
        shiftFrom(added + 1, 2);
        applyRowChange({RowChange::Kind::inserted, at, 2});
        return;
    }
    // The day's events lie between its header and the next one: headers at 3 and 6 give rows 4 and
    // 5. The header stays out of the search, as its order is only a default value.
    const int first = day->second + 1;
    const int end = day + 1 == days_.end() ? int(rows_.size()) : (day + 1)->second;
    // With equal orders the newcomer goes last, so such events keep their order of arrival. The
    // order has to be read here, before entry is moved into pending_.
    const auto place = std::upper_bound(rows_.begin() + first, rows_.begin() + end, entry.order,
                                        [](const auto& order, const Row& row) { return order < row.entry.order; });
    const int at = int(place - rows_.begin());
    pending_ = {{false, key, {}, std::move(entry)}};
    shiftFrom(day + 1, 1);
    applyRowChange({RowChange::Kind::inserted, at, 1});
}

void AgendaRows::setProgress(const std::optional<QString>& text)
{
    GoogleProgressRows::setProgress(text, int(rows_.size()));
}

// The row must be in the list, since rows_ is indexed unchecked; data() and flags() test the index
// before they ask.
AgendaRows::Kind AgendaRows::kind(int row) const
{
    if (row == progressRow())
        return Kind::progress;
    return rows_[size_t(row)].header ? Kind::header : Kind::event;
}

QString AgendaRows::id(int row) const
{
    // The progress row's number equals rows_.size(), so this range test turns it away too.
    if (row < 0 || row >= int(rows_.size()) || rows_[size_t(row)].header)
        return {};
    return rows_[size_t(row)].entry.id;
}

int AgendaRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size()) + progressRows();
}

QVariant AgendaRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Kind k = kind(index.row());
    if (role == kindRole)
        return int(k);
    if (k == Kind::progress)
        return progressData(role);
    const Row& row = rows_[size_t(index.row())];
    if (k == Kind::header)
        return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? QVariant(row.title) : QVariant();
    const NativeAgendaEntry& e = row.entry;
    switch (role) {
    case Qt::DisplayRole: return e.title + u'\n' + e.detail + (e.canceled ? QStringLiteral("\nCanceled") : QString());
    case Qt::AccessibleTextRole:
        return QStringList{e.time, e.title, e.detail}.join(QStringLiteral(", "))
               + (e.canceled ? QStringLiteral(", Canceled") : QString());
    case idRole: return e.id;
    case timeRole: return e.time;
    case titleRole: return e.title;
    case detailRole: return e.detail;
    case canceledRole: return e.canceled;
    default: return {};
    }
}

Qt::ItemFlags AgendaRows::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    return kind(index.row()) == Kind::event ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

// ---- row painting ----

namespace {

// What the agenda's rows are painted with: `tint` tints the bar and, at `cardOpacity`, the card.
struct AgendaLook {
    DynamicColour tint;
    double cardOpacity;
    // agendaRowPainter() leaves this at its default; an accessibility size puts the time above the
    // card instead of beside it.
    DynamicTypeSize size = DynamicTypeSize::large;

    // Lays out an event row in `rect`; paints it when `painter` is given. Answers its height.
    int eventRow(QPainter* painter, const QRect& rect, const QModelIndex& index, bool selected) const;
    QSize rowSize(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

// Returns before any drawing when there is no painter, so rowSize() and paintRow() share one
// calculation. Both have to pass the same width, or the wrapped text could need another height
// than the one reserved.
int AgendaLook::eventRow(QPainter* painter, const QRect& rect, const QModelIndex& index, bool selected) const
{
    const bool stacked = MiniDesignText::isAccessibilitySize(size);
    const QFont caption = MiniDesignText::font(TextStyle::caption, QFont::Normal, size);
    const QFont title = MiniDesignText::font(TextStyle::body, QFont::DemiBold, size);
    const QFont detail = MiniDesignText::font(TextStyle::subheadline, QFont::Normal, size);
    const QColor secondary = Palette::secondaryLabel().current();

    const QString time = index.data(AgendaRows::timeRole).toString();
    const int left = rect.left() + agendaInset;
    const int right = rect.right() - agendaInset;
    const int top = rect.top() + rowPadding;
    const QFontMetrics captionMetrics(caption);
    // 55 points, or what a short time takes in this font, so that "11:30 AM" stays on one line.
    const int column = std::max({columnWidth, captionMetrics.horizontalAdvance(QStringLiteral("88:88 PM")) + 2,
                                 captionMetrics.horizontalAdvance(QStringLiteral("88:88\u202FPM")) + 2});
    // In a rect 400 wide from 0, with a column of 55: left is 16, right is 383 (QRect's right edge
    // is its last pixel), the card starts at 83 and its text at 100, which leaves the text 269.
    int cardLeft = left + column + agendaSpacing;
    int cardTop = top;
    if (stacked) {
        cardLeft = left;
        cardTop = top
                  + GoogleListRows::linesHeight(
                      caption, int(GoogleListRows::wrap(caption, time, right - left, timeLines).size()))
                  + agendaSpacing;
    }
    const int textLeft = cardLeft + bar + cardPadding;
    const int textWidth = std::max(1, right - cardPadding - textLeft);
    const QString titleText = index.data(AgendaRows::titleRole).toString();
    const QString detailText = index.data(AgendaRows::detailRole).toString();
    const bool canceled = index.data(AgendaRows::canceledRole).toBool();
    const int titleHeight =
        GoogleListRows::linesHeight(title, int(GoogleListRows::wrap(title, titleText, textWidth, titleLines).size()));
    const int detailHeight = GoogleListRows::linesHeight(
        detail, int(GoogleListRows::wrap(detail, detailText, textWidth, detailLines).size()));
    // With a title 20 high and a detail 18 high the card is 28 + 20 + 7 + 18 = 73; a canceled
    // event with a caption 15 high adds 22 and makes it 95.
    int cardHeight = 2 * cardPadding + titleHeight + cardSpacing + detailHeight;
    if (canceled)
        cardHeight += cardSpacing + captionMetrics.height();
    // A longer time text wraps in its column rather than being cut.
    const int columnHeight =
        stacked ? 0
                : columnTop
                      + GoogleListRows::linesHeight(caption,
                                                    int(GoogleListRows::wrap(caption, time, column, timeLines).size()));
    const int height = std::max(cardTop - top + cardHeight, columnHeight) + 2 * rowPadding;
    if (!painter)
        return height;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected)
        painter->fillRect(rect, Palette::softFill().current());
    if (stacked)
        GoogleListRows::draw(*painter, left, top, right - left, caption, secondary, time, timeLines);
    else
        GoogleListRows::draw(*painter, left, top + columnTop, column, caption, secondary, time, timeLines);

    const QColor accent = tint.current();
    const QRectF card(cardLeft, cardTop, right - cardLeft, cardHeight);
    const QPainterPath shape = KitPainting::continuousRect(card, 9);
    // The clip cuts the square bar to the card's rounded outline; it is lifted before the text is
    // drawn.
    painter->setClipPath(shape);
    painter->fillPath(shape, KitPainting::faded(accent, cardOpacity));
    painter->fillRect(QRectF(card.left(), card.top(), bar, card.height()), accent);
    painter->setClipping(false);
    int y = cardTop + cardPadding;
    y += GoogleListRows::draw(*painter, textLeft, y, textWidth, title, Palette::label().current(), titleText,
                              titleLines);
    y += cardSpacing;
    y += GoogleListRows::draw(*painter, textLeft, y, textWidth, detail, secondary, detailText, detailLines);
    if (canceled)
        GoogleListRows::draw(*painter, textLeft, y + cardSpacing, textWidth, caption, secondary,
                             QStringLiteral("Canceled"), 1);
    painter->restore();
    return height;
}

QSize AgendaLook::rowSize(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows take the list's width (a list stretches its rows to its width); heights follow it.
    const auto kind = AgendaRows::Kind(index.data(AgendaRows::kindRole).toInt());
    switch (kind) {
    // Of the 20 added, 6 stay below the text, which paintRow() aligns to the bottom, and 14 set it
    // off from the row above.
    case AgendaRows::Kind::header: return QSize(0, QFontMetrics(headerFont()).height() + 20);
    case AgendaRows::Kind::progress: return QSize(0, GoogleListRows::progressHeight());
    case AgendaRows::Kind::event: break;
    }
    // The list hands in its viewport's width.
    int width = option.rect.width();
    // Before there is a width, heights are worked out as for 400, since 0 would leave the text
    // only the minimum width of 1.
    if (width <= 0)
        width = 400;
    return QSize(0, eventRow(nullptr, QRect(0, 0, width, 0), index, false));
}

void AgendaLook::paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const auto kind = AgendaRows::Kind(index.data(AgendaRows::kindRole).toInt());
    const QColor secondary = Palette::secondaryLabel().current();
    switch (kind) {
    case AgendaRows::Kind::header: {
        painter->setFont(headerFont());
        painter->setPen(secondary);
        const QFontMetrics metrics(headerFont());
        painter->drawText(
            r.adjusted(agendaInset, 0, -agendaInset, -6), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
            metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width() - 2 * agendaInset));
        return;
    }
    case AgendaRows::Kind::progress:
        GoogleListRows::drawProgress(*painter, r, index.data(Qt::DisplayRole).toString());
        return;
    case AgendaRows::Kind::event:
        // The keyboard's current row is the one marked.
        eventRow(painter, r, index, option.state & (QStyle::State_Selected | QStyle::State_HasFocus));
        return;
    }
}

} // namespace

QAbstractItemDelegate* agendaRowPainter(DynamicColour accent, double cardOpacity, QObject* parent)
{
    const AgendaLook look{std::move(accent), cardOpacity};
    // Both callbacks keep their own copy of look, since the local one is gone when the delegate
    // runs. The tint stays a DynamicColour and is resolved at each painting.
    auto size = [look](const QStyleOptionViewItem& option, const QModelIndex& index) {
        return look.rowSize(option, index);
    };
    auto paint = [look](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
        look.paintRow(painter, option, index);
    };
    return new KitRowPainter(std::move(size), std::move(paint), parent, {});
}

} // namespace tessary
