#include "Tessary/ui/kit/BoxedFieldLook.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/KitStyle.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/style/Palette.h"
#include "tests/support/KitLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

QRect thumbOf(const QScrollBar& bar, const QStyle& style)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    option.upsideDown = bar.invertedAppearance();
    return style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

} // namespace

TEST(KitStyle, TheScrollThumbFollowsTheScrollAndAClickOnTheTrackGoesThere)
{
    KitStyle style;
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(&style);
    bar.resize(KitStyle::scrollBarExtent, 400);
    bar.setRange(0, 300);
    bar.setPageStep(100);

    bar.setValue(0);
    const QRect top = thumbOf(bar, style);
    EXPECT_EQ(top.top(), 0) << "no arrow above the thumb";
    EXPECT_EQ(top.height(), 100) << "a quarter of the track for a quarter of the content";
    bar.setValue(150);
    EXPECT_EQ(thumbOf(bar, style).top(), 150);
    bar.setValue(300);
    EXPECT_EQ(thumbOf(bar, style).bottom(), 399) << "at the end of the track at the end of the content";

    // Pressing the track below the thumb takes the thumb there, not a page further each time.
    bar.setValue(0);
    bar.show();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(KitStyle::scrollBarExtent / 2, 350));
    EXPECT_GT(bar.value(), 200);
}

// A page keeps its place when its scroll bar appears: the bar lies over the page's edge instead of taking
// its width, so a centred column does not move under the pointer.
TEST(KitStyle, AScrollBarAppearingMovesNothing)
{
    const test::ScopedKitStyle kit;
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* line = new QLabel(QStringLiteral("A centred line"));
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch(1);
    scroll.setWidget(page);
    scroll.resize(400, 300);
    scroll.show();
    QApplication::processEvents();
    ASSERT_FALSE(scroll.verticalScrollBar()->isVisible());
    const QRect before = line->geometry();
    const int width = scroll.viewport()->width();
    page->setMinimumHeight(900);
    QApplication::processEvents();
    ASSERT_TRUE(scroll.verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll.viewport()->width(), width);
    EXPECT_EQ(line->geometry(), before);
}

TEST(KitSegmentedControl, ChoosingASegmentChecksOnlyItAndSaysSoOnce)
{
    KitSegmentedControl tabs({QStringLiteral("Connected"), QStringLiteral("Available")}, 0);
    tabs.resize(400, 36);
    tabs.show();
    QSignalSpy chosen(&tabs, &KitSegmentedControl::chosen);
    QTest::mouseClick(tabs.segment(1), Qt::LeftButton);
    EXPECT_EQ(tabs.selected(), 1);
    EXPECT_TRUE(tabs.segment(1)->isChecked());
    EXPECT_FALSE(tabs.segment(0)->isChecked());
    QTest::mouseClick(tabs.segment(1), Qt::LeftButton);
    EXPECT_TRUE(tabs.segment(1)->isChecked()) << "a second press leaves the choice as it is";
    EXPECT_EQ(chosen.count(), 1);
}

TEST(MiniDesignField, ALineEditInsideTheBoxDrawsNoBorderOfItsOwn)
{
    auto* edit = new QLineEdit;
    MiniDesignField field(QStringLiteral("Name"), Qt::AlignBaseline, edit);
    EXPECT_FALSE(edit->hasFrame());
}

namespace {

QImage drawn(QWidget& widget)
{
    widget.ensurePolished();
    return widget.grab().toImage();
}

int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 12)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                <= tolerance)
                ++count;
        }
    return count;
}

} // namespace

// Buttons, check boxes and menus the screens make with Qt's own classes come out in the kit's look:
// a default button as a prominent action, a check box as a switch that shows its state, a menu as a
// list with rows the height of the kit's.
TEST(KitStyle, StockButtonsSwitchesAndMenusTakeTheKitsLook)
{
    KitStyle style;
    QPushButton prominent(QStringLiteral("Set Up"));
    prominent.setStyle(&style);
    prominent.setDefault(true);
    prominent.resize(200, 40);
    QPushButton flat(QStringLiteral("Copy"));
    flat.setStyle(&style);
    flat.setFlat(true);
    flat.resize(200, 40);
    const QColor accent = Palette::accent().current();
    EXPECT_GT(pixelsNear(drawn(prominent), accent), 200 * 40 / 2) << "filled with the accent";
    EXPECT_EQ(pixelsNear(drawn(flat), accent), 0) << "a flat button is bare until pointed at";
    EXPECT_GE(prominent.sizeHint().height(), 32);

    QCheckBox toggle(QStringLiteral("Launch at login"));
    toggle.setStyle(&style);
    toggle.resize(toggle.sizeHint());
    const QImage off = drawn(toggle);
    toggle.setChecked(true);
    const QImage on = drawn(toggle);
    EXPECT_GE(toggle.sizeHint().height(), KitStyle::switchSize.height());
    EXPECT_EQ(pixelsNear(off, accent), 0);
    EXPECT_GT(pixelsNear(on, accent), KitStyle::switchSize.width() * KitStyle::switchSize.height() / 3)
        << "an accent track when on";

    QMenu menu;
    menu.setStyle(&style);
    menu.addAction(QStringLiteral("Rename"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete"));
    menu.ensurePolished();
    EXPECT_GE(menu.actionGeometry(menu.actions().first()).height(), 30);
    EXPECT_LT(menu.actionGeometry(menu.actions().at(1)).height(), 20) << "a separator is a thin line";

    // A framed field's text keeps clear of its rounded outline.
    QLineEdit field;
    field.setStyle(&style);
    field.resize(240, field.sizeHint().height());
    QStyleOptionFrame frame;
    frame.initFrom(&field);
    frame.lineWidth = 1;
    EXPECT_GE(field.sizeHint().height(), KitStyle::fieldHeight);
    EXPECT_GE(style.subElementRect(QStyle::SE_LineEditContents, &frame, &field).left(), KitStyle::fieldPadding);
}

// A boxed field is drawn by the style from the look its owner applied, with no style sheet: its fill, its own
// outline whether or not it has the focus, its text colour and its margin; a new look replaces the last.
TEST(KitStyle, ABoxedFieldShowsTheLookItWasGiven)
{
    KitStyle style;
    QLineEdit field;
    field.setStyle(&style);
    field.resize(240, 44);
    const QColor fill(0x20, 0x60, 0xC0), outline(0xE0, 0x20, 0x20), ink(0x10, 0xA0, 0x30);
    const auto same = [](const QColor& c) { return DynamicColour{c, c, c, c}; };
    BoxedFieldLook{
        .fill = same(fill), .outline = same(outline), .radius = 8, .horizontalPadding = 20, .text = same(ink)}
        .applyTo(field);
    EXPECT_TRUE(field.styleSheet().isEmpty());
    EXPECT_EQ(field.palette().color(QPalette::Text), ink);
    QImage image = drawn(field);
    EXPECT_GT(pixelsNear(image, fill), 200 * 30) << "filled inside the outline";
    EXPECT_GT(pixelsNear(image, outline, 60), 240) << "the outline it was given";
    field.setFocus();
    EXPECT_GT(pixelsNear(drawn(field), outline, 60), 240) << "focus does not take the outline over";

    QStyleOptionFrame frame;
    frame.initFrom(&field);
    frame.lineWidth = 1;
    EXPECT_EQ(style.subElementRect(QStyle::SE_LineEditContents, &frame, &field).left(), 21)
        << "the margin inside the outline";

    const QColor calm(0x80, 0x80, 0x80);
    BoxedFieldLook{.fill = same(fill), .outline = same(calm), .radius = 8, .horizontalPadding = 4, .text = same(ink)}
        .applyTo(field);
    image = drawn(field);
    EXPECT_EQ(pixelsNear(image, outline, 60), 0);
    EXPECT_EQ(style.subElementRect(QStyle::SE_LineEditContents, &frame, &field).left(), 5);
}

TEST(KitStyle, AWheelPassingOverAPickerChangesNothingUntilThePickerHasTheFocus)
{
    // The wheel the picker leaves goes on to the page that scrolls (the application hands an ignored
    // wheel to the parents); here only what the picker does with it is seen.
    KitStyle style;
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* search = new QLineEdit;
    auto* picker = new QComboBox;
    picker->addItems({QStringLiteral("All statuses"), QStringLiteral("Completed"), QStringLiteral("Failed")});
    auto* date = new QDateEdit(QDate(2026, 12, 20));
    for (QWidget* field : std::initializer_list<QWidget*>{search, picker, date})
        column->addWidget(field);
    for (QWidget* field : std::initializer_list<QWidget*>{picker, date})
        field->setStyle(&style);
    page.show();
    QApplication::setActiveWindow(&page);
    search->setFocus();
    for (QWidget* field : std::initializer_list<QWidget*>{picker, date})
        field->setStyle(&style); // polished again: still one filter
    const auto wheelDown = [](QWidget* over) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
        return wheel.isAccepted();
    };
    EXPECT_FALSE(wheelDown(picker)) << "left for the page";
    EXPECT_FALSE(wheelDown(date));
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(date->date(), QDate(2026, 12, 20));
    EXPECT_EQ(picker->findChildren<QObject*>(QStringLiteral("tessary-wheel-pass-through")).size(), 1);
    EXPECT_NE(picker->focusPolicy(), Qt::WheelFocus) << "the wheel itself gives no focus";

    picker->setFocus();
    if (!picker->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    wheelDown(picker);
    EXPECT_EQ(picker->currentIndex(), 1) << "a focused picker still turns under the wheel";
}
