#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "tests/support/SheetLook.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

// A column of `rows` wrapped lines.
QWidget* lines(int rows)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (int i = 0; i < rows; ++i) {
        auto* line = new QLabel(QStringLiteral("Line %1 of what the sheet holds, long enough to wrap once").arg(i));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    return content;
}

} // namespace

// However tall what it holds, a sheet stays inside its window under the menu bar: its content scrolls
// between the bar and the footer, which stay in view.
TEST(KitSheet, ASheetFitsItsWindowWithItsBarAndFooterInView)
{
    const struct {
        QSize window;
        int rows;
        bool scrolls;
    } cases[] = {
        {{640, 500}, 60, true}, // a small screen's window
        {{1280, 800}, 60, true},
        {{1280, 800}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.height());
        SCOPED_TRACE(c.rows);
        ShortWindow window(c.window);
        KitSheet sheet(window.over(), QSize(560, 720));
        sheet.setWindowTitle(QStringLiteral("Details"));
        sheet.setContent(lines(c.rows));
        auto* primary = new QPushButton(QStringLiteral("Continue"));
        sheet.setFooter(primary);
        sheet.show();
        QCoreApplication::processEvents();
        expectOnePresentation(sheet, window, QStringLiteral("Cancel"));
        EXPECT_TRUE(inView(sheet, *primary));
        EXPECT_EQ(sheet.scrollArea()->verticalScrollBar()->maximum() > 0, c.scrolls);
        if (!c.scrolls) {
            EXPECT_LT(sheet.height(), 720) << "a short sheet is as tall as what it holds";
        }
    }
}

// The window behind changes its size while the sheet shows: the sheet and the dimming follow it.
TEST(KitSheet, ASheetFollowsItsWindow)
{
    ShortWindow window(QSize(1280, 800));
    KitSheet sheet(window.over());
    sheet.setContent(lines(60));
    sheet.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet.scrim());
    window.window.resize(700, 520);
    ASSERT_TRUE(waitUntil([&] { return window.window.size() == QSize(700, 520); }));
    QCoreApplication::processEvents();
    expectOnePresentation(sheet, window, QStringLiteral("Cancel"));
    sheet.hide();
    EXPECT_FALSE(sheet.scrim()) << "no dimming once the sheet is gone";
}

// One bar: the way out at the leading edge, the title in the middle of the bar however wide the items
// beside it, the sheet's confirming action at the trailing edge.
TEST(KitSheet, TheBarCentresTheTitleBetweenTheWayOutAndTheConfirmingAction)
{
    ShortWindow window(QSize(1280, 800));
    KitSheet sheet(window.over());
    sheet.setWindowTitle(QStringLiteral("New contact"));
    KitTextButton* save = sheet.setConfirm(QStringLiteral("Save changes"));
    sheet.setContent(lines(3));
    sheet.show();
    QCoreApplication::processEvents();
    const QWidget* title = sheet.bar()->titleView();
    EXPECT_EQ(sheet.bar()->titleView()->text(), QStringLiteral("New contact")) << "the bar follows the title";
    const int centre = title->mapTo(&sheet, title->rect().center()).x();
    EXPECT_NEAR(centre, sheet.width() / 2, 2);
    const QWidget* out = sheet.wayOut();
    EXPECT_LT(out->mapTo(&sheet, QPoint()).x(), title->mapTo(&sheet, QPoint()).x());
    EXPECT_GT(save->mapTo(&sheet, QPoint()).x(), centre);
    EXPECT_TRUE(inView(sheet, *save));
}

// The way out and Escape both reject the sheet; a sheet without one shows none.
TEST(KitSheet, TheWayOutAndEscapeRejectTheSheet)
{
    ShortWindow window;
    for (const bool escape : {false, true}) {
        KitSheet sheet(window.over());
        sheet.setWayOut(QStringLiteral("Done"));
        sheet.show();
        QCoreApplication::processEvents();
        QSignalSpy rejected(&sheet, &QDialog::rejected);
        if (escape)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet.wayOut(), Qt::LeftButton);
        EXPECT_EQ(rejected.count(), 1) << escape;
        EXPECT_FALSE(sheet.isVisible());
    }
    KitSheet answered(window.over());
    answered.setWayOut(QString());
    answered.show();
    EXPECT_FALSE(answered.wayOut()->isVisibleTo(&answered));
}
