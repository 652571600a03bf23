/*
 * Checks the readable column that keeps page content to a maximum width and centres it. The
 * numbers are tested first through maximumWidth and readableContentRect, then on the widgets that
 * apply them: the page wrapper, a list with its scroll bar beside the rows, and a single field in
 * a holder. Several of these tests process events after showing, because geometry is only settled
 * once the pending layout work has run. The grid's column rules close the file.
 */
#include "Tessary/ui/kit/MiniDesignGrid.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "tests/support/KitLook.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessary;

TEST(MiniDesignPageLayout, EachPageKindHasItsOwnWidth)
{
    const std::pair<MiniDesignPageLayout, int> widths[] = {{MiniDesignPageLayout::reader, 760},
                                                           {MiniDesignPageLayout::list, 820},
                                                           {MiniDesignPageLayout::form, 640},
                                                           {MiniDesignPageLayout::collection, 1120}};
    for (const auto& [kind, width] : widths)
        EXPECT_EQ(maximumWidth(kind), width) << int(kind);
}

TEST(MiniDesignPageLayout, ContentIsLimitedAndCentred)
{
    struct Case {
        int window;
        MiniDesignPageLayout kind;
        std::optional<int> natural;
        QRect expected;
    };
    // The left edge is half of what the column leaves free: (1020 - 820) / 2 = 100 for a list,
    // (1020 - 640) / 2 = 190 for a form. A natural width below the limit takes its place, so 120
    // starts at (1020 - 120) / 2 = 450.
    const Case cases[] = {
        {500, MiniDesignPageLayout::list, std::nullopt, QRect(0, 0, 500, 300)}, // narrower: full width
        {820, MiniDesignPageLayout::list, std::nullopt, QRect(0, 0, 820, 300)}, // exact: no margins
        {1020, MiniDesignPageLayout::list, std::nullopt, QRect(100, 0, 820, 300)}, // wider: equal margins
        {1020, MiniDesignPageLayout::form, std::nullopt, QRect(190, 0, 640, 300)},
        {1020, MiniDesignPageLayout::reader, std::nullopt, QRect(130, 0, 760, 300)},
        {1020, MiniDesignPageLayout::form, 120, QRect(450, 0, 120, 300)}, // short line stays centred
    };
    for (const Case& c : cases)
        EXPECT_EQ(readableContentRect(QRect(0, 0, c.window, 300), c.kind, c.natural), c.expected) << c.window;
}

// A page's padding stands inside its kind's width: what stands inside the padding is narrower than the
// column, never wider.
TEST(MiniDesignPageLayout, APagesPaddingStandsInsideItsWidth)
{
    // With a padding of 24 the column still starts at 230 and is 820 wide, while the button starts
    // at 254 and is 820 - 48 = 772 wide. Padding added outside the column would move the content
    // rectangle as well.
    for (const int padding : {0, 20, 24}) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(padding, 12, padding, 12);
        auto* button = new QWidget;
        button->setMinimumHeight(52);
        column->addWidget(button);
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        MiniDesignReadableWidth page(content, MiniDesignPageLayout::list);
        page.resize(1280, 400);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(content->geometry(), QRect((1280 - 820) / 2, 0, 820, 400)) << padding;
        EXPECT_EQ(button->mapTo(&page, QPoint()).x(), (1280 - 820) / 2 + padding) << padding;
        EXPECT_EQ(button->width(), 820 - 2 * padding) << padding;
    }
}

TEST(MiniDesignPageLayout, WidgetSwitchesFromListToFormToGrid)
{
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    MiniDesignReadableWidth page(content, MiniDesignPageLayout::list);
    page.resize(1200, 400);
    page.show();
    // The geometry is read straight after each change, with no event processing in between, so a
    // new kind or size has to lay the content out at once.
    EXPECT_EQ(content->geometry(), QRect(190, 0, 820, 400));
    page.setLayoutKind(MiniDesignPageLayout::form);
    EXPECT_EQ(content->geometry(), QRect(280, 0, 640, 400));
    page.setLayoutKind(MiniDesignPageLayout::collection);
    EXPECT_EQ(content->geometry(), QRect(40, 0, 1120, 400));
    // Narrower than the 1120 of the collection kind, so the content takes the full 300 and has no
    // margins.
    page.resize(300, 400);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 300, 400));
}

// A list as wide as its page keeps its rows in the kind's column and its scroll bar at its own edge, off the
// rows, however narrow it gets.
TEST(MiniDesignPageLayout, AListsRowsStandInTheColumnAndItsScrollBarBesideThem)
{
    // Declared first, so that it is in place before the list is created and outlives it.
    test::ScopedKitStyle kit; // its bars lie over the view's edge
    QStandardItemModel model;
    // Enough rows to overflow a height of 300 at each width, so the scroll bar is there to be
    // measured.
    for (int i = 0; i < 200; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("Row %1").arg(i)));
    PaintedListView list;
    list.setFrameShape(QFrame::NoFrame);
    list.setModel(&model);
    list.setItemDelegate(new QStyledItemDelegate(&list));
    list.setReadableColumn(MiniDesignPageLayout::list);
    const int gutter = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    for (const int width : {1400, 900, 700}) {
        list.resize(width, 300);
        list.show();
        QApplication::processEvents();
        const QRect rows = list.viewport()->geometry();
        const QRect bar = list.verticalScrollBar()->geometry();
        ASSERT_TRUE(list.verticalScrollBar()->isVisible()) << width;
        // The bar's width is kept free on both sides, not just on the bar's own, or the rows would
        // move off centre. At 1400 the limit of 820 decides; at 700 the rows get 700 less two
        // gutters.
        EXPECT_EQ(rows.width(), std::min(820, width - 2 * gutter)) << width;
        // QRect::right() is left + width - 1, hence the extra 1: rows 820 wide at 290 in a list of
        // 1400 end at 1109, and 1400 - 1109 - 1 is 290 again.
        EXPECT_EQ(rows.left(), width - rows.right() - 1) << width << ": centred";
        EXPECT_FALSE(rows.intersects(bar)) << width << ": the bar lies beside the rows";
    }
}

// A scroll area asks a page without a layout of its own for its height by width through its size
// policy: without that, wrapped lines got the height of one line each and the rows overlapped.
TEST(MiniDesignPageLayout, APageInAScrollAreaGetsTheHeightItsWrappedLinesNeed)
{
    for (const MiniDesignPageLayout kind : {MiniDesignPageLayout::reader, MiniDesignPageLayout::form}) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < 6; ++i) {
            auto* label = new QLabel(QStringLiteral("A line of words long enough to wrap more than once %1").arg(i));
            label->setWordWrap(true);
            column->addWidget(label);
        }
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        auto* page = new MiniDesignReadableWidth(content, kind);
        scroll.setWidget(page);
        // Narrower than both kinds' limits, so the labels must wrap, and too low for six wrapped
        // lines.
        scroll.resize(260, 120);
        scroll.show();
        QApplication::processEvents();
        // Each label is measured at the width it really got; a smaller height would cut its text.
        for (const QLabel* label : content->findChildren<QLabel*>())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        // The page has to grow past the viewport and scroll instead of squeezing its lines into
        // 120.
        EXPECT_GT(page->height(), scroll.viewport()->height());
    }
}

TEST(MiniDesignPageLayout, AFieldKeepsTheMinimumHeightItWasGiven)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* field = new QLineEdit;
    field->setMinimumHeight(40);
    layout->addWidget(readableWidth(field, MiniDesignPageLayout::list));
    // The stretch takes the spare height, so the holder gets only what it asks for and must pass
    // the field's minimum of 40 on to the layout.
    layout->addStretch(1);
    column.resize(1200, 300);
    column.show();
    QApplication::processEvents();
    EXPECT_GE(field->parentWidget()->height(), 40) << "the field is cut by its holder";
    EXPECT_EQ(field->height(), field->parentWidget()->height());
}

TEST(MiniDesignGrid, ColumnsByWidthAndByTextSize)
{
    using Column = MiniDesignGridColumn;
    // The cases fit the width divided by 112, rounded down and held between 4 and 10: 559 gives 4,
    // 560 gives 5, 1119 gives 9 and 1120 gives 10. A width of 0 still gives 4, and 5000 stays at
    // 10.
    const struct {
        double width;
        std::size_t columns;
    } cases[] = {{0, 4}, {559, 4}, {560, 5}, {672, 6}, {1119, 9}, {1120, 10}, {5000, 10}};
    for (const auto& c : cases) {
        const auto columns = MiniDesign::gridColumns(c.width);
        EXPECT_EQ(columns.size(), c.columns) << c.width;
        EXPECT_EQ(columns.front(), (Column{Column::Kind::flexible, 10, std::nullopt, 0, Column::Alignment::top}));
    }
    // A bool selects another overload than the width does: read as a width, either value would
    // give four columns, but here the result is one default column or one adaptive column.
    EXPECT_EQ(MiniDesign::gridColumns(true), std::vector<Column>{Column{}});
    EXPECT_EQ(MiniDesign::gridColumns(false),
              std::vector<Column>{(Column{Column::Kind::adaptive, 150, 240, 16, Column::Alignment::standard})});
}
