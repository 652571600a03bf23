#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/KitStyle.h"
#include "Tessary/ui/kit/MiniDesignField.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>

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
