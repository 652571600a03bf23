#include "Tessary/ui/kit/PaintedListView.h"

#include <QAbstractItemDelegate>
#include <QScrollBar>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <random>

namespace tessary::test {
namespace {

// Rows as tall as the number they hold.
class HeightDelegate : public QAbstractItemDelegate {
public:
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(10, index.data(Qt::UserRole).toInt());
    }
};

QStandardItem* row(int height)
{
    auto* item = new QStandardItem;
    item->setData(height, Qt::UserRole);
    return item;
}

// The geometry a plain sum over the rows gives.
void expectGeometry(const PaintedListView& view, const QStandardItemModel& model)
{
    ASSERT_EQ(view.rowCount(), model.rowCount());
    std::vector<int> tops;
    int top = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        tops.push_back(top);
        top += model.item(r)->data(Qt::UserRole).toInt();
    }
    ASSERT_EQ(view.contentHeight(), top);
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
    const auto height = [&] { return random() % 4 == 0 ? 0 : int(random() % 40) + 1; };
    for (int i = 0; i < 50; ++i)
        model.appendRow(row(height()));
    expectGeometry(view, model);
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
        case 1:
            model.insertRow(int(random() % quint32(n + 1)), row(height()));
            EXPECT_EQ(view.rowMeasures(), measured + 1);
            break;
        case 2:
            if (n > 0)
                model.removeRows(int(random() % quint32(n)), 1);
            EXPECT_EQ(view.rowMeasures(), measured);
            break;
        default:
            if (n > 0) {
                QStandardItem* item = model.item(int(random() % quint32(n)));
                const int before = item->data(Qt::UserRole).toInt();
                const int after = height();
                item->setData(after == before ? before + 1 : after, Qt::UserRole);
                EXPECT_EQ(view.rowMeasures(), measured + 1);
            }
            break;
        }
        expectGeometry(view, model);
        if (step % 50 == 0)
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    }
    model.clear();
    expectGeometry(view, model);
}

} // namespace
} // namespace tessary::test
