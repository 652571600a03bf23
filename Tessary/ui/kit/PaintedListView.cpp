/*
 * Paints a model's top-level rows through a delegate, keeping the rows' heights in heights_ and
 * partial sums of them in tree_. Model signals lead to changed, inserted, removed or remeasureAll,
 * which bring both up to date and ask for a repaint. Painting, hit testing, scrolling and the
 * arrow keys turn a row into a position with prefix and a position into a row with rowBelow, both
 * in content coordinates; subtracting the scroll bar's value gives viewport ones. The accessible
 * interfaces read the same model and geometry through the list's public methods.
 */
#include "Tessary/ui/kit/PaintedListView.h"

#include "Tessary/ui/kit/AccessibleRow.h"
#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

namespace tessary {

namespace {

// The lowest set bit of i, which is how many rows the sum at tree_[i] covers: 12 is 1100 in
// binary, so lowBit(12) is 4 and tree_[12] sums rows 8 to 11. For 0 it is 0, so a loop that steps
// by it has to start at 1 or stop at 0.
int lowBit(int i)
{
    return i & -i;
}

// One row as assistive technologies read it; it reads the model afresh each time.
class RowAccessible : public AccessibleRow<PaintedListView> {
public:
    using AccessibleRow::AccessibleRow;

    // An interface holds only a row number, so the other methods check here that the list still
    // has a model and that row before they read either.
    bool isValid() const override { return list_ && list_->model() && row_ >= 0 && row_ < list_->rowCount(); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = list_->model()->index(row_, 0);
        if (t == QAccessible::Name) {
            const QVariant name = index.data(Qt::AccessibleTextRole);
            // Only a missing role falls back to the display text; a name the model sets to an
            // empty string stays empty.
            return name.isValid() ? name.toString() : index.data(Qt::DisplayRole).toString();
        }
        if (t == QAccessible::Description)
            return index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list_->visualRect(row_);
        return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.selectable = true;
        s.selected = isValid() && list_->model()->index(row_, 0).data(Qt::CheckStateRole) == Qt::Checked;
        s.focused = isValid() && list_->hasFocus() && list_->currentRow() == row_;
        return s;
    }
};

// The list as assistive technologies read it: its children are the rows alone, taken from the
// view's own cache of row interfaces.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(PaintedListView* view) : QAccessibleWidget(view, QAccessible::List) { }

    int childCount() const override { return view()->rowCount(); }
    QAccessibleInterface* child(int index) const override { return view()->accessibleRow(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        return row && row->isValid() ? row->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        // rowAt looks at y alone, so without this test a point beside the rows, on the scroll bar
        // or in the margins, would name a row.
        if (!view()->viewport()->rect().contains(at))
            return nullptr;
        const int row = view()->rowAt(at.y());
        return row >= 0 ? view()->accessibleRow(row) : nullptr;
    }

private:
    PaintedListView* view() const { return static_cast<PaintedListView*>(widget()); }
};

// Null for any other class lets Qt go on to its other factories.
QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tessary::PaintedListView") && object && object->isWidgetType())
        return new ListAccessible(static_cast<PaintedListView*>(object));
    return nullptr;
}

} // namespace

PaintedListView::PaintedListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The static makes the first list install the factory for the whole process; later lists skip
    // it.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    KitFocusRing::follow(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    // The rows sit on their page: its canvas shows between and behind them, in every appearance,
    // rather than the palette's base colour.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Without tracking, moves arrive only while a button is held, and no row would be marked under
    // a resting pointer.
    viewport()->setMouseTracking(true);
    // Entry 0 is a filler that makes the tree 1-based. tree_ stays one longer than heights_, and
    // appendHeight relies on that when it pushes the sum for the new row.
    tree_.push_back(0);
}

PaintedListView::~PaintedListView()
{
    // The row interfaces live in QAccessible's registry, not in this object, so they have to be
    // deleted by id before the list goes.
    dropAccessibleRows();
}

// QAccessible owns the interface once it is registered; the list keeps only its id and looks the
// pointer up on each call. A row out of range gives null.
QAccessibleInterface* PaintedListView::accessibleRow(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    auto it = accessibleRows_.find(row);
    if (it == accessibleRows_.end())
        it = accessibleRows_.insert(row, QAccessible::registerAccessibleInterface(new RowAccessible(this, row)));
    return QAccessible::accessibleInterface(*it);
}

// Deletes by row number, so with `from` 5 the interfaces of rows 0 to 4 live on. erase returns the
// next entry, which is why only the other branch advances the iterator.
void PaintedListView::dropAccessibleRows(int from)
{
    for (auto it = accessibleRows_.begin(); it != accessibleRows_.end();) {
        if (it.key() >= from) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = accessibleRows_.erase(it);
        } else {
            ++it;
        }
    }
}

void PaintedListView::setModel(QAbstractItemModel* model)
{
    // Disconnecting by receiver also cuts the lambdas below, as they are connected with this list
    // as their context. Otherwise the old model's changes would still alter the heights.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        // After these three signals any row may have another number, so the kept heights can't be
        // matched to rows and all are measured again.
        connect(model_, &QAbstractItemModel::modelReset, this, &PaintedListView::remeasureAll);
        connect(model_, &QAbstractItemModel::layoutChanged, this, &PaintedListView::remeasureAll);
        connect(model_, &QAbstractItemModel::rowsMoved, this, &PaintedListView::remeasureAll);
        connect(model_, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    // A valid parent means rows nested under another row, which this flat list
                    // does not show or count.
                    if (!parent.isValid())
                        inserted(first, last);
                });
        connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid())
                removed(first, last);
        });
        connect(model_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { changed(topLeft, bottomRight); });
    }
    remeasureAll();
}

void PaintedListView::setItemDelegate(QAbstractItemDelegate* delegate)
{
    // Only a delegate that is still this list's child is deleted; one that has been given another
    // parent is left alone.
    if (delegate_ && delegate_->parent() == this)
        delete delegate_;
    delegate_ = delegate;
    if (delegate_)
        delegate_->setParent(this);
    remeasureAll();
}

// The option that measuring and painting both start from, so a delegate sees the same font and
// width in each. Its height is 0 until paintEvent sets the row's rectangle.
QStyleOptionViewItem PaintedListView::rowOption() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    // The list's own focus and hover are not a row's: only the current row and the row under the
    // pointer are marked, when painted.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.font = font();
    option.fontMetrics = fontMetrics();
    option.rect = QRect(0, 0, viewport()->width(), 0);
    option.showDecorationSelected = true;
    return option;
}

// Needs a model and a delegate; callers check for them first. The width is noted so that
// resizeEvent can tell when the heights are out of date, and a negative hint becomes 0 because
// rowBelow needs sums that never fall.
int PaintedListView::measure(int row)
{
    ++measures_;
    measuredWidth_ = viewport()->width();
    return std::max(0, delegate_->sizeHint(rowOption(), model_->index(row, 0)).height());
}

// ---- heights ----

int PaintedListView::prefix(int rows) const
{
    // Each step takes one block of rows and moves to the block before it: prefix(6) adds tree_[6],
    // rows 4 and 5, then tree_[4], rows 0 to 3. prefix(row) is therefore the row's top, and
    // prefix(row + 1) its bottom.
    int sum = 0;
    for (int i = rows; i > 0; i -= lowBit(i))
        sum += tree_[size_t(i)];
    return sum;
}

// Builds the sums in one pass: by the time i is reached, every smaller block inside it has been
// added, so it can be passed on to the next larger one.
void PaintedListView::rebuildTree()
{
    const int n = rowCount();
    tree_.assign(size_t(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        tree_[size_t(i)] += heights_[size_t(i - 1)];
        if (const int up = i + lowBit(i); up <= n)
            tree_[size_t(up)] += tree_[size_t(i)];
    }
}

// heights_ must already have its new size and values, while tree_ may still have the old ones.
void PaintedListView::rebuildTreeFrom(int row)
{
    // Sums ending before `row` cover only rows before it and stand; each later one is its row plus
    // the sums it spans, the ones already rebuilt included.
    const int n = rowCount();
    tree_.resize(size_t(n) + 1);
    for (int i = row + 1; i <= n; ++i) {
        int sum = heights_[size_t(i - 1)];
        // Walks the smaller blocks that make up this one. For i = 8 it adds tree_[7], tree_[6] and
        // tree_[4] to the height of row 7, and stops at 0.
        for (int j = i - 1; j > i - lowBit(i); j -= lowBit(j))
            sum += tree_[size_t(j)];
        tree_[size_t(i)] = sum;
    }
}

void PaintedListView::appendHeight(int height)
{
    heights_.push_back(height);
    const int i = rowCount();
    // The new sum covers the last lowBit(i) rows, taken as a difference of prefixes. The fourth
    // row gets its height + prefix(3) - prefix(0); a fifth gets just its own height. No earlier
    // sum changes.
    tree_.push_back(height + prefix(i - 1) - prefix(i - lowBit(i)));
}

// Adds the difference to just the sums that cover the row: with 8 rows, a change of row 2 touches
// tree_[3], tree_[4] and tree_[8].
void PaintedListView::setHeight(int row, int height)
{
    const int delta = height - heights_[size_t(row)];
    heights_[size_t(row)] = height;
    for (int i = row + 1; i <= rowCount(); i += lowBit(i))
        tree_[size_t(i)] += delta;
}

// Walks down the tree from the largest power of two within the row count, taking a block whenever
// it ends at or above y. With heights 20, 0, 30 and y = 20 it takes the first two rows and answers
// 2: a row's bottom edge belongs to the next row, and rows of height 0 are passed over. A negative
// y gives 0.
int PaintedListView::rowBelow(int y) const
{
    const int n = rowCount();
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    int at = 0;
    int rest = y;
    for (; step > 0; step /= 2) {
        if (at + step <= n && tree_[size_t(at + step)] <= rest) {
            at += step;
            rest -= tree_[size_t(at)];
        }
    }
    return at;
}

// Starts over from the model: the current row and a press under way are forgotten as well, so a
// caller that wants to keep them must save them first. Without a model or a delegate the list is
// empty.
void PaintedListView::remeasureAll()
{
    dropAccessibleRows();
    heights_.clear();
    current_ = -1;
    pressed_ = QPersistentModelIndex();
    const int n = model_ && delegate_ ? model_->rowCount() : 0;
    heights_.reserve(size_t(n));
    for (int row = 0; row < n; ++row)
        heights_.push_back(measure(row));
    rebuildTree();
    syncScrollBar();
    viewport()->update();
}

// ---- model changes ----

void PaintedListView::changed(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!delegate_ || topLeft.parent().isValid())
        return;
    const int first = std::max(0, topLeft.row());
    const int last = std::min(rowCount() - 1, bottomRight.row());
    bool moved = false;
    for (int row = first; row <= last; ++row) {
        const int height = measure(row);
        if (height != heights_[size_t(row)]) {
            setHeight(row, height);
            moved = true;
        }
    }
    if (first > last)
        return;
    const int offset = verticalScrollBar()->value();
    // prefix(first) sums only the rows above the change, so the new heights don't affect it.
    const int top = prefix(first) - offset;
    if (moved) {
        // The rows below shift: repaint from the first changed row down.
        syncScrollBar();
        viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
    } else {
        viewport()->update(QRect(0, top, viewport()->width(), prefix(last + 1) - offset - top));
    }
}

void PaintedListView::inserted(int first, int last)
{
    // Without a delegate nothing has been measured; setItemDelegate will measure the whole model.
    if (!delegate_)
        return;
    // Rows from `first` on move: their interfaces would name other rows.
    if (first < rowCount())
        dropAccessibleRows(first);
    if (first >= rowCount()) {
        for (int row = first; row <= last; ++row)
            appendHeight(measure(row));
    } else {
        std::vector<int> added;
        added.reserve(size_t(last - first + 1));
        for (int row = first; row <= last; ++row)
            added.push_back(measure(row));
        heights_.insert(heights_.begin() + first, added.begin(), added.end());
        // A page inserted above a few trailing rows costs the page and those rows, not the list.
        rebuildTreeFrom(first);
        // The current row stays on the same item: if rows 2 to 4 come in, current row 5 becomes 8.
        if (current_ >= first)
            current_ += last - first + 1;
    }
    syncScrollBar();
    viewport()->update();
}

void PaintedListView::removed(int first, int last)
{
    if (!delegate_ || first >= rowCount())
        return;
    dropAccessibleRows(first);
    last = std::min(last, rowCount() - 1);
    heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
    rebuildTreeFrom(first);
    // Removing rows 2 to 4 turns current row 6 into 3; a current row of 3 was itself removed, so
    // there is none.
    if (current_ > last)
        current_ -= last - first + 1;
    else if (current_ >= first)
        current_ = -1;
    syncScrollBar();
    viewport()->update();
}

// ---- geometry ----

void PaintedListView::syncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    // With 500 pixels of rows in a viewport of 200 the bar runs from 0 to 300, and at 300 the last
    // row ends at the bottom edge.
    bar->setRange(0, std::max(0, contentHeight() - page));
}

QRect PaintedListView::visualRect(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return QRect(0, prefix(row) - verticalScrollBar()->value(), viewport()->width(), heights_[size_t(row)]);
}

int PaintedListView::rowAt(int y) const
{
    const int content = y + verticalScrollBar()->value();
    if (content < 0)
        return -1;
    const int row = rowBelow(content);
    return row < rowCount() ? row : -1;
}

bool PaintedListView::rowOnScreen(int row) const
{
    return isVisible() && visualRect(row).intersects(viewport()->rect());
}

void PaintedListView::scrollToRow(int row)
{
    const QRect rect = visualRect(row);
    // Invalid for a row out of range and for one of height 0, so neither scrolls the list.
    if (!rect.isValid())
        return;
    QScrollBar* bar = verticalScrollBar();
    // Moves no further than needed. In a viewport of 200, a row at 190 with height 30 has bottom()
    // 219, so the bar moves by 20 and the row ends flush with the edge.
    if (rect.top() < 0)
        bar->setValue(bar->value() + rect.top());
    else if (rect.bottom() > viewport()->height())
        bar->setValue(bar->value() + rect.bottom() - viewport()->height() + 1);
}

// ---- painting and input ----

void PaintedListView::paintEvent(QPaintEvent* event)
{
    if (!model_ || !delegate_)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalScrollBar()->value();
    const int n = rowCount();
    QStyleOptionViewItem option = rowOption();
    const QStyle::State base = option.state;
    int row = rowBelow(offset + area.top());
    int top = row < n ? prefix(row) : 0;
    while (row < n && top - offset <= area.bottom()) {
        const int height = heights_[size_t(row)];
        option.rect = QRect(0, top - offset, viewport()->width(), height);
        // Begins each row from the plain state, or the focus and hover marks of one row would
        // carry over to the next.
        option.state = base;
        if (row == current_ && hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (row == hovered_)
            option.state |= QStyle::State_MouseOver;
        delegate_->paint(&painter, option, model_->index(row, 0));
        ++paints_;
        top += height;
        // Hidden rows (height 0) are stepped over in one search.
        row = row + 1 < n && heights_[size_t(row + 1)] == 0 ? rowBelow(top) : row + 1;
    }
    // The keys stand on the current row, or on the list as a whole before there is one.
    if (KitFocusRing::shows(this)) {
        const QRect current = current_ >= 0 && current_ < n ? visualRect(current_) : viewport()->rect();
        KitFocusRing::paint(painter, QRectF(current).adjusted(2, 2, -2, -2), 10);
    }
}

void PaintedListView::setReadableColumn(MiniDesignPageLayout layout, int padding)
{
    column_ = layout;
    columnPadding_ = padding;
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    placeColumn();
}

// Works from the view's own contents, not from the viewport it narrows, so running it again gives
// the same margins. If the two gutters leave no width, the whole box is used; padding is applied
// only when the column is wider than both sides of it.
void PaintedListView::placeColumn()
{
    if (!column_)
        return;
    const int gutter = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QRect box = contentsRect();
    const QRect within = box.adjusted(gutter, 0, -gutter, 0);
    QRect column = readableContentRect(within.isValid() ? within : box, *column_);
    if (column.width() > 2 * columnPadding_)
        column.adjust(columnPadding_, 0, -columnPadding_, 0);
    setViewportMargins(column.left() - box.left(), 0, box.right() - column.right(), 0);
}

void PaintedListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Comes before the width test, since the margins set here decide the viewport width that rows
    // are measured at.
    placeColumn();
    if (heightsFollowWidth_ && measuredWidth_ >= 0 && viewport()->width() != measuredWidth_ && rowCount() > 0) {
        // The row at the top stays at the top, as far into it as it was.
        const int offset = verticalScrollBar()->value();
        const int top = rowBelow(offset);
        const int into = top < rowCount() ? offset - prefix(top) : 0;
        const int current = current_;
        remeasureAll();
        current_ = current < rowCount() ? current : -1;
        // If the view began 12 pixels into row 5, it does so again, or at that row's end if the
        // row is now shorter than 12.
        if (top < rowCount())
            verticalScrollBar()->setValue(prefix(top) + std::min(into, heights_[size_t(top)]));
        return;
    }
    syncScrollBar();
}

void PaintedListView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Another font or style may change every row's height.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        remeasureAll();
}

void PaintedListView::scrollContentsBy(int, int)
{
    // The rows move under a pointer that stays.
    if (hovered_ >= 0)
        setHovered(rowAt(viewport()->mapFromGlobal(QCursor::pos()).y()));
    viewport()->update();
}

void PaintedListView::setHovered(int row)
{
    // Moves within one row stop here, so they cause no repaint.
    if (row == hovered_)
        return;
    hovered_ = row;
    viewport()->update();
}

void PaintedListView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(rowAt(event->position().toPoint().y()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool PaintedListView::viewportEvent(QEvent* event)
{
    // The pointer leaving is reported to the viewport, not to the list itself; without this the
    // last row would stay marked.
    if (event->type() == QEvent::Leave)
        setHovered(-1);
    return QAbstractScrollArea::viewportEvent(event);
}

void PaintedListView::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    // A persistent index follows its item if rows come or go before the button is released.
    pressed_ = row >= 0 && model_ ? QPersistentModelIndex(model_->index(row, 0)) : QPersistentModelIndex();
    QAbstractScrollArea::mousePressEvent(event);
}

void PaintedListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    const QPersistentModelIndex pressed = pressed_;
    pressed_ = QPersistentModelIndex();
    // A click needs the left button and the same item under press and release. If a row is
    // inserted above pressed row 3, the item is now row 4, and a release over row 3 does nothing.
    if (event->button() != Qt::LeftButton || row < 0 || !pressed.isValid() || pressed.row() != row) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    current_ = row;
    viewport()->update();
    emit clicked(model_->index(row, 0), at - visualRect(row).topLeft());
}

void PaintedListView::keyPressEvent(QKeyEvent* event)
{
    const int n = rowCount();
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
        KitFocusRing::keyed(this);
    switch (event->key()) {
    case Qt::Key_Down: {
        // Asking what lies at the current row's bottom skips rows of height 0: with heights 20, 0,
        // 30, Down from row 0 looks at 20 and reaches row 2. Before there is a current row, it
        // picks the first row with a height.
        const int next = current_ < 0 ? rowBelow(0) : rowBelow(prefix(current_ + 1));
        if (next < n) {
            current_ = next;
            scrollToRow(next);
            viewport()->update();
        }
        return;
    }
    case Qt::Key_Up: {
        // The pixel just above the current row belongs to the nearest earlier row with a height:
        // from row 2 above, 20 - 1 = 19 leads to row 0. A prefix of 0 means there is none.
        if (current_ > 0 && prefix(current_) > 0) {
            current_ = rowBelow(prefix(current_) - 1);
            scrollToRow(current_);
            viewport()->update();
        }
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current_ >= 0 && current_ < n && model_) {
            emit activated(model_->index(current_, 0));
            return;
        }
        break;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace tessary
