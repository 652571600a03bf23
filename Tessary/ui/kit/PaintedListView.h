#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>
#include <vector>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QStyleOptionViewItem;

namespace tessary {

enum class MiniDesignPageLayout;

// A list of rows a delegate paints, for lists that grow with the user's data. Each row is measured
// when it comes in or changes, never again for a change of another row: heights sit in a Fenwick
// tree, so a changed row, the row under a point and the content height each cost a logarithm of the
// row count, and only the rows in view are painted. Rows appended at the end are measured alone;
// rows inserted or removed elsewhere shift the kept heights without measuring them again. A row's
// height does not depend on the width unless the list is told so (wrapping text): then a new width
// measures every row again, keeping the first row in view where it was. Rows of height 0 are skipped. Assistive technologies read a
// list whose items are the rows, named by their Qt::AccessibleTextRole (or Qt::DisplayRole); a row
// whose Qt::CheckStateRole is Qt::Checked reads as selected.
class PaintedListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PaintedListView(QWidget* parent = nullptr);
    ~PaintedListView() override;

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return model_; }
    // The view takes the delegate.
    void setItemDelegate(QAbstractItemDelegate* delegate);
    // Rows whose height follows the width: a resize to another width measures them all again.
    void setHeightsFollowWidth(bool follow) { heightsFollowWidth_ = follow; }
    // A list as wide as its page whose rows stand in the page kind's column, centred, inside `padding` on
    // either side: the scroll bar stays at the view's edge, outside the rows. However narrow the view, a
    // bar's width is kept clear on either side of the column.
    void setReadableColumn(MiniDesignPageLayout layout, int padding = 0);

    int rowCount() const { return int(heights_.size()); }
    // The row's rectangle in the viewport.
    QRect visualRect(int row) const;
    // The row under a viewport point, or -1.
    int rowAt(int y) const;
    // Whether any of the row stands in the visible area of a shown list.
    bool rowOnScreen(int row) const;
    int contentHeight() const { return prefix(rowCount()); }
    void scrollToRow(int row);
    int currentRow() const { return current_; }

    // Each measurement and each paint of a row counts.
    quint64 rowMeasures() const { return measures_; }
    quint64 rowPaints() const { return paints_; }

    // The interface of a row, made the first time it is asked for; dropped when rows come or go.
    QAccessibleInterface* accessibleRow(int row);

signals:
    // A click on a row; `inRow` is where, in the row's own coordinates.
    void clicked(const QModelIndex& index, QPoint inRow);
    // Return or Enter on the current row.
    void activated(const QModelIndex& index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStyleOptionViewItem rowOption() const;
    int measure(int row);
    void remeasureAll();
    void rebuildTree();
    // The sums of the rows from `row` on, after rows there came or went.
    void rebuildTreeFrom(int row);
    void appendHeight(int height);
    void setHeight(int row, int height);
    int prefix(int rows) const;
    // The first row whose bottom lies below `y` in content coordinates (rows.size() when none).
    int rowBelow(int y) const;
    void syncScrollBar();
    void placeColumn();
    void changed(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void inserted(int first, int last);
    void removed(int first, int last);
    // The interfaces of the rows from `from` on.
    void dropAccessibleRows(int from = 0);
    // The row under the pointer, or -1; only it is painted as hovered.
    void setHovered(int row);

    QPointer<QAbstractItemModel> model_;
    QAbstractItemDelegate* delegate_ = nullptr;
    std::vector<int> heights_;
    std::vector<int> tree_; // 1-based Fenwick sums of heights_
    int current_ = -1;
    int hovered_ = -1;
    QPersistentModelIndex pressed_;
    quint64 measures_ = 0;
    quint64 paints_ = 0;
    QHash<int, QAccessible::Id> accessibleRows_;
    bool heightsFollowWidth_ = false;
    int measuredWidth_ = -1;
    std::optional<MiniDesignPageLayout> column_;
    int columnPadding_ = 0;
};

} // namespace tessary
