#include "TessaryCore/base/InstallLayout.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// An installed tree seen from each program folder: the application in bin, a helper in the
// helpers' folder (the dictation program loads plug-ins too, and finds the application).
TEST(InstallLayout, EachProgramFindsTheOtherFoldersOfItsTree)
{
    const QString prefix = QStringLiteral("/opt/t/");
    const QString bin = prefix + QStringLiteral(TESSARY_INSTALL_BIN);
    const QString helpers = prefix + QStringLiteral(TESSARY_INSTALL_HELPERS);
    const QString plugins = prefix + QStringLiteral(TESSARY_INSTALL_PLUGINS);
    EXPECT_EQ(InstallLayout::installedHelpers(bin), helpers);
    EXPECT_EQ(InstallLayout::installedPlugins(bin), plugins);
    EXPECT_EQ(InstallLayout::installedPrograms(helpers), bin);
    EXPECT_EQ(InstallLayout::installedPlugins(helpers), plugins);
}

} // namespace
} // namespace tessary::test
