#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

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
