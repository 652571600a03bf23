/*
 * Shows a spinner beside a title, with painted placeholder rows below. The constructor raises a
 * negative row count to zero, then creates one row per index. Each row fetches its measures by
 * that index once and uses them for both its size and its painting, so the two agree. The rows
 * hold no child widgets, just three filled shapes.
 */
#include "Tessary/ui/kit/MiniDesignLoading.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessary {

namespace {

constexpr int kRowSpacing = 14;
constexpr int kBarsTop = 5;
constexpr int kBarSpacing = 10;

// Skeleton rows are decoration: silent for screen readers and without a size of their own beyond the shapes.
class SkeletonRow : public QWidget {
public:
    explicit SkeletonRow(int index) : measures_(MiniDesignSkeletonRow::at(index))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(measures_.blockHeight);
        setAccessibleName(QString());
    }
    QSize sizeHint() const override
    {
        // Wide enough for block, gap and main bar: 40 + 14 + 180 = 234 on even rows, 194 on odd
        // ones. The soft bar, at 100, is shorter than either main bar and does not count.
        return QSize(measures_.blockWidth + kRowSpacing + measures_.mainBarWidth, measures_.blockHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor main = Palette::placeholder().current();
        const QColor soft = Palette::placeholderSoft().current();
        KitPainting::fill(p, QRectF(0, 0, measures_.blockWidth, measures_.blockHeight), 10, main);
        const double x = measures_.blockWidth + kRowSpacing;
        KitPainting::fill(p, QRectF(x, kBarsTop, measures_.mainBarWidth, measures_.mainBarHeight),
                          measures_.mainBarHeight / 2.0, main);
        // The top edge is at 5 + 13 + 10 = 28 and the bottom at 38, inside the row's 44. A radius
        // of half the height gives round ends.
        KitPainting::fill(p,
                          QRectF(x, kBarsTop + measures_.mainBarHeight + kBarSpacing, measures_.softBarWidth,
                                 measures_.softBarHeight),
                          measures_.softBarHeight / 2.0, soft);
    }

private:
    MiniDesignSkeletonRow measures_;
};

} // namespace

MiniDesignSkeletonRow MiniDesignSkeletonRow::at(int index)
{
    MiniDesignSkeletonRow row;
    row.mainBarWidth = index % 2 == 0 ? 180 : 140;
    return row;
}

MiniDesignLoading::MiniDesignLoading(const QString& title, int rowCount, QWidget* parent)
    : QWidget(parent),
      title_(new MiniDesignLabel(title, MiniDesignText::font(TextStyle::subheadline), Palette::secondaryLabel())),
      rowCount_(std::max(0, rowCount)) // a negative count draws no rows
{
    auto* column = paddedColumn(this, {0, 12, 0, 0}, 24);
    // The header has no parent widget yet; spinner and title become children of this widget when
    // addLayout joins it to the column.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(
        new ProgressSpinner(int(MiniDesignText::pointSize(TextStyle::subheadline)) + 3, Palette::secondaryLabel()), 0,
        Qt::AlignVCenter);
    header->addWidget(title_, 1, Qt::AlignVCenter);
    column->addLayout(header);
    for (int i = 0; i < rowCount_; ++i)
        column->addWidget(new SkeletonRow(i));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // One accessible element labelled with the title; the children are not announced.
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
}

} // namespace tessary
