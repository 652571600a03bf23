/*
 * Drives a PaintedListView over a QStandardItemModel and compares its geometry, its count of row
 * measurements, its accessible interfaces and its painted state flags with values worked out in
 * the tests. Row heights sit in the items under Qt::UserRole, where HeightDelegate reads them for
 * the view and expectGeometry reads them again for its own sum. Two delegates derived from
 * HeightDelegate record the focus or hover flag per row instead of drawing. The tests that use
 * them show the view and wait for its window first, because the flags come from real paint passes.
 */
#include "Tessary/ui/kit/PaintedListView.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace tessary::test {
namespace {

// Rows as tall as the number they hold.
class HeightDelegate : public QAbstractItemDelegate {
public:
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override { }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(10, index.data(Qt::UserRole).toInt());
    }
};

// The item has no owner until it is put into a model, which then deletes it.
QStandardItem* row(int height)
{
    auto* item = new QStandardItem;
    item->setData(height, Qt::UserRole);
    return item;
}

// The geometry a plain sum over the rows gives.
void expectGeometry(const PaintedListView& view, const QStandardItemModel& model)
{
    // A failed ASSERT leaves this helper only; the calling test goes on with its next step.
    ASSERT_EQ(view.rowCount(), model.rowCount());
    std::vector<int> tops;
    int top = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        // Heights 10, 0 and 5 give tops 0, 10 and 10 and a total of 15, so rowAt(10) has to answer
        // row 2: row 1 covers no pixel.
        tops.push_back(top);
        top += model.item(r)->data(Qt::UserRole).toInt();
    }
    ASSERT_EQ(view.contentHeight(), top);
    // visualRect() and rowAt() work in viewport coordinates, so the scroll offset is added to or
    // taken from the content positions.
    const int offset = view.verticalScrollBar()->value();
    for (int r = 0; r < model.rowCount(); ++r) {
        const int height = model.item(r)->data(Qt::UserRole).toInt();
        ASSERT_EQ(view.visualRect(r).top() + offset, tops[size_t(r)]) << "row " << r;
        ASSERT_EQ(view.visualRect(r).height(), height) << "row " << r;
        if (height > 0) {
            // Both ends of a row find it; rows of height 0 are never found.
            ASSERT_EQ(view.rowAt(tops[size_t(r)] - offset), r);
            ASSERT_EQ(view.rowAt(tops[size_t(r)] + height - 1 - offset), r);
        }
    }
    // With no rows this asks for y 0 in an empty list, which must also give -1.
    EXPECT_EQ(view.rowAt(top - offset), -1) << "below the last row";
}

TEST(PaintedListView, HeightsFollowEveryKindOfChangeWithoutMeasuringOtherRows)
{
    QStandardItemModel model;
    PaintedListView view;
    view.setItemDelegate(new HeightDelegate);
    view.setModel(&model);
    view.resize(200, 300);
    std::mt19937 random(11);
    // About a quarter of the rows get height 0 and the others 1 to 40. The fixed seed repeats the
    // same sequence on each run, so a failing step can be reproduced.
    const auto height = [&] { return random() % 4 == 0 ? 0 : int(random() % 40) + 1; };
    for (int i = 0; i < 50; ++i)
        model.appendRow(row(height()));
    expectGeometry(view, model);
    // Checked after the geometry queries, so it also shows that reading positions measures nothing
    // again.
    ASSERT_EQ(view.rowMeasures(), 50u) << "each appended row once";

    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const quint64 measured = view.rowMeasures();
        const int n = model.rowCount();
        switch (random() % 4) {
        case 0:
            model.appendRow(row(height()));
            EXPECT_EQ(view.rowMeasures(), measured + 1);
            break;
        case 1: {
            // One row or a page of them, anywhere: the sums after them are rebuilt from there.
            const int count = random() % 2 ? 1 : int(random() % 7) + 2;
            QList<QStandardItem*> added;
            for (int i = 0; i < count; ++i)
                added << row(height());
            // The position runs from 0 to n inclusive, so rows can also land behind the last one
            // or in an empty model.
            model.invisibleRootItem()->insertRows(int(random() % quint32(n + 1)), added);
            EXPECT_EQ(view.rowMeasures(), measured + quint64(count));
            break;
        }
        case 2:
            if (n > 0) {
                const int at = int(random() % quint32(n));
                model.removeRows(at, std::min(n - at, int(random() % 3) + 1));
            }
            // Outside the condition on purpose of the count: neither a removal nor a step on an
            // empty model may measure a row.
            EXPECT_EQ(view.rowMeasures(), measured);
            break;
        default:
            if (n > 0) {
                QStandardItem* item = model.item(int(random() % quint32(n)));
                const int before = item->data(Qt::UserRole).toInt();
                const int after = height();
                // QStandardItem reports no change when it is given the value it already holds, so
                // an equal height is raised by one to make sure the view has something to measure.
                item->setData(after == before ? before + 1 : after, Qt::UserRole);
                EXPECT_EQ(view.rowMeasures(), measured + 1);
            }
            break;
        }
        expectGeometry(view, model);
        // Later steps then check the geometry with the list scrolled, where viewport and content
        // positions differ.
        if (step % 50 == 0)
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    }
    model.clear();
    expectGeometry(view, model);
}

// An assistive tool holds a row's interface by its id: rows that moved lose theirs (it would name
// another row now), rows above the change keep theirs.
TEST(PaintedListView, RowsThatMoveLoseTheirInterfacesAndTheRowsAboveKeepThem)
{
    QStandardItemModel model;
    PaintedListView view;
    view.setItemDelegate(new HeightDelegate);
    view.setModel(&model);
    for (int i = 0; i < 6; ++i)
        model.appendRow(row(10));
    const auto ids = [&view] {
        std::vector<QAccessible::Id> out;
        for (int r = 0; r < 6; ++r)
            out.push_back(QAccessible::uniqueId(view.accessibleRow(r)));
        return out;
    };
    const auto kept = [](QAccessible::Id id) { return QAccessible::accessibleInterface(id) != nullptr; };

    struct Case {
        const char* name;
        std::function<void()> change;
        // Index of the first of the six rows whose old interface must be gone. Inserting at 3
        // keeps rows 0 to 2, and 6 means that none of them is lost.
        int firstMoved;
    };
    const Case cases[] = {
        {"rows inserted at 3",
         [&model] {
             model.invisibleRootItem()->insertRows(3, {row(5), row(5)});
         },
         3},
        {"rows removed from 2", [&model] { model.removeRows(2, 2); }, 2},
        {"rows appended", [&model] { model.appendRow(row(5)); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (model.rowCount() < 6)
            model.appendRow(row(10));
        const auto before = ids();
        c.change();
        // The old ids are looked up before any row is asked for its interface again, so the
        // lookups see just what the change left behind.
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(kept(before[size_t(r)]), r < c.firstMoved) << "row " << r;
        for (int r = 0; r < c.firstMoved; ++r)
            EXPECT_EQ(QAccessible::uniqueId(view.accessibleRow(r)), before[size_t(r)]) << "row " << r;
        // Brings the next case back to six rows: eight are cut after the insertion, while the four
        // left by the removal are filled up with empty rows of height 0.
        model.setRowCount(6);
    }
}

// Notes, for each row painted, whether it was painted as the focused one.
class FocusDelegate : public HeightDelegate {
public:
    mutable std::map<int, bool> focused;
    void paint(QPainter*, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        focused[index.row()] = option.state.testFlag(QStyle::State_HasFocus);
    }
};

TEST(PaintedListView, AFocusedListMarksOnlyItsCurrentRow)
{
    QStandardItemModel model;
    for (int i = 0; i < 4; ++i)
        model.appendRow(row(20));
    PaintedListView view;
    auto* delegate = new FocusDelegate;
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(view.hasFocus());
    // Clears the notes and paints at once with repaint(), so the result belongs to this pass
    // alone. The map is ordered by row, which makes the vector ascending and directly comparable.
    const auto paintedFocus = [&] {
        delegate->focused.clear();
        view.viewport()->repaint();
        std::vector<int> rows;
        for (const auto& [r, focused] : delegate->focused)
            if (focused)
                rows.push_back(r);
        return rows;
    };
    EXPECT_EQ(paintedFocus(), std::vector<int>{}) << "no current row: no row is marked";
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(paintedFocus(), std::vector<int>{0});
    view.clearFocus();
    EXPECT_EQ(paintedFocus(), std::vector<int>{});
}

// Notes, for each row painted, whether it was painted as the one under the pointer.
class HoverDelegate : public HeightDelegate {
public:
    mutable std::map<int, bool> hovered;
    void paint(QPainter*, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        hovered[index.row()] = option.state.testFlag(QStyle::State_MouseOver);
    }
};

TEST(PaintedListView, OnlyTheRowUnderThePointerIsPaintedAsHovered)
{
    QStandardItemModel model;
    for (int i = 0; i < 4; ++i)
        model.appendRow(row(20));
    PaintedListView view;
    auto* delegate = new HoverDelegate;
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto paintedHover = [&] {
        delegate->hovered.clear();
        view.viewport()->repaint();
        std::vector<int> rows;
        for (const auto& [r, hovered] : delegate->hovered)
            if (hovered)
                rows.push_back(r);
        return rows;
    };
    // Rows are 20 tall, so y 30 falls in row 1 (20 to 39) and y 70 in row 3, while 150 is past the
    // 80 pixels of content. The last move ends on row 2, which gives the leave event below a mark
    // to remove.
    const struct {
        int y;
        std::vector<int> hovered;
    } moves[] = {{30, {1}}, {70, {3}}, {5, {0}}, {150, {}}, {45, {2}}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.y);
        QTest::mouseMove(view.viewport(), QPoint(50, move.y));
        EXPECT_EQ(paintedHover(), move.hovered);
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.viewport(), &leave);
    EXPECT_EQ(paintedHover(), std::vector<int>{}) << "the pointer left the list";
}

} // namespace
} // namespace tessary::test
