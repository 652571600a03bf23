#include "Tessary/ui/kit/MiniDesignGrid.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/style/Metrics.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessary;

// Readers, lists and forms stand in one column, so that pages of every kind line up; a grid of tiles
// takes the wider grid.
TEST(MiniDesignPageLayout, EveryPageKindSharesTheOneColumn)
{
    for (const MiniDesignPageLayout kind :
         {MiniDesignPageLayout::reader, MiniDesignPageLayout::list, MiniDesignPageLayout::form})
        EXPECT_EQ(maximumWidth(kind), Metrics::pageColumnWidth);
    EXPECT_EQ(maximumWidth(MiniDesignPageLayout::collection), Metrics::tileGridWidth);
    EXPECT_EQ(Metrics::pageColumnWidth, 720);
}

TEST(MiniDesignPageLayout, ContentIsLimitedAndCentred)
{
    struct Case {
        int window;
        MiniDesignPageLayout kind;
        std::optional<int> natural;
        int inset;
        QRect expected;
    };
    const Case cases[] = {
        {500, MiniDesignPageLayout::list, std::nullopt, 0, QRect(0, 0, 500, 300)}, // narrower: full width
        {720, MiniDesignPageLayout::list, std::nullopt, 0, QRect(0, 0, 720, 300)}, // exact: no margins
        {1020, MiniDesignPageLayout::list, std::nullopt, 0, QRect(150, 0, 720, 300)}, // wider: equal margins
        {1020, MiniDesignPageLayout::form, std::nullopt, 0, QRect(150, 0, 720, 300)},
        {1020, MiniDesignPageLayout::form, 120, 0, QRect(450, 0, 120, 300)}, // short line stays centred
        {1020, MiniDesignPageLayout::reader, std::nullopt, 20, QRect(130, 0, 760, 300)}, // padding stays outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(readableContentRect(QRect(0, 0, c.window, 300), c.kind, c.natural, c.inset), c.expected) << c.window;
}

// Pages keep their padding inside their content or around it: either way what stands inside the
// padding spans the one column, so the main buttons of every page line up.
TEST(MiniDesignPageLayout, WhatStandsInsideAPagesPaddingSpansTheColumn)
{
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
        EXPECT_EQ(QRect(button->mapTo(&page, QPoint()), button->size()).left(), (1280 - 720) / 2) << padding;
        EXPECT_EQ(button->width(), 720) << padding;
    }
}

TEST(MiniDesignPageLayout, WidgetSwitchesFromListToGrid)
{
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    MiniDesignReadableWidth page(content, MiniDesignPageLayout::list);
    page.resize(1200, 400);
    page.show();
    EXPECT_EQ(content->geometry(), QRect(240, 0, 720, 400));
    page.setLayoutKind(MiniDesignPageLayout::collection);
    EXPECT_EQ(content->geometry(), QRect(40, 0, 1120, 400));
    page.resize(300, 400);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 300, 400));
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
        scroll.resize(260, 120);
        scroll.show();
        QApplication::processEvents();
        for (const QLabel* label : content->findChildren<QLabel*>())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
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
