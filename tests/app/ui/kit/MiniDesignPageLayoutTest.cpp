#include "Tessary/ui/kit/MiniDesignGrid.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace tessary;

TEST(MiniDesignPageLayout, EachKindHasItsReadableWidth)
{
    EXPECT_EQ(maximumWidth(MiniDesignPageLayout::reader), 760);
    EXPECT_EQ(maximumWidth(MiniDesignPageLayout::list), 820);
    EXPECT_EQ(maximumWidth(MiniDesignPageLayout::form), 640);
    EXPECT_EQ(maximumWidth(MiniDesignPageLayout::collection), 1120);
}

TEST(MiniDesignPageLayout, ContentIsLimitedAndCentred)
{
    struct Case {
        int window;
        MiniDesignPageLayout kind;
        std::optional<int> natural;
        QRect expected;
    };
    const Case cases[] = {
        {500, MiniDesignPageLayout::list, std::nullopt, QRect(0, 0, 500, 300)},      // narrower: full width
        {820, MiniDesignPageLayout::list, std::nullopt, QRect(0, 0, 820, 300)},      // exact: no margins
        {1020, MiniDesignPageLayout::list, std::nullopt, QRect(100, 0, 820, 300)},   // wider: equal margins
        {1020, MiniDesignPageLayout::form, std::nullopt, QRect(190, 0, 640, 300)},
        {1020, MiniDesignPageLayout::form, 120, QRect(450, 0, 120, 300)},            // short line stays centred
    };
    for (const Case& c : cases)
        EXPECT_EQ(readableContentRect(QRect(0, 0, c.window, 300), c.kind, c.natural), c.expected) << c.window;
}

TEST(MiniDesignPageLayout, WidgetSwitchesFromListToForm)
{
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    MiniDesignReadableWidth page(content, MiniDesignPageLayout::list);
    page.resize(1000, 400);
    page.show();
    EXPECT_EQ(content->geometry(), QRect(90, 0, 820, 400));
    page.setLayoutKind(MiniDesignPageLayout::form);
    EXPECT_EQ(content->geometry(), QRect(180, 0, 640, 400));
    page.resize(300, 400);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 300, 400));
}

TEST(MiniDesignGrid, ColumnsByWidthAndByTextSize)
{
    using Column = MiniDesignGridColumn;
    const struct {
        double width;
        std::size_t columns;
    } cases[] = {{0, 4}, {559, 4}, {560, 5}, {672, 6}, {1119, 9}, {1120, 10}, {5000, 10}};
    for (const auto& c : cases) {
        const auto columns = MiniDesign::gridColumns(c.width);
        EXPECT_EQ(columns.size(), c.columns) << c.width;
        EXPECT_EQ(columns.front(), (Column{Column::Kind::flexible, 10, std::nullopt, 0, Column::Alignment::top}));
    }
    EXPECT_EQ(MiniDesign::gridColumns(true), std::vector<Column>{Column{}});
    EXPECT_EQ(MiniDesign::gridColumns(false),
              std::vector<Column>{(Column{Column::Kind::adaptive, 150, 240, 16, Column::Alignment::standard})});
}
