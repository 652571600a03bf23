#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/QuibbAvatarGlyph.h"
#include "Tessary/ui/style/Palette.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// A moving glyph draws frames only while it is on screen; hiding what holds it stops its timer.
TEST(QuibbAvatarGlyph, AnimatesOnlyWhileMovingAndShown)
{
    QWidget cover;
    auto* glyph = new QuibbAvatarGlyph(Qt::green, 1.0, &cover);
    glyph->setMoving(true);
    EXPECT_FALSE(glyph->animating()) << "not shown yet";

    cover.show();
    EXPECT_TRUE(glyph->animating());

    cover.hide();
    EXPECT_TRUE(glyph->moving());
    EXPECT_FALSE(glyph->animating());

    cover.show();
    EXPECT_TRUE(glyph->animating());
    glyph->setMoving(false);
    EXPECT_FALSE(glyph->animating());
}

TEST(ProgressSpinner, TurnsOnlyWhileShown)
{
    QWidget page;
    auto* spinner = new ProgressSpinner(20, Palette::accent(), &page);
    EXPECT_FALSE(spinner->spinning());
    page.show();
    EXPECT_TRUE(spinner->spinning());
    page.hide();
    EXPECT_FALSE(spinner->spinning());
}

} // namespace
