/*
 * Starts the updater against different plug-in folders and checks whether a bridge is there and
 * what is logged. The fixture redirects the log and the folder, both of which are shared by the
 * whole process, so each test has to restore them. The folder must be set before start is called.
 */
#include "Tessary/shell/ConsoleLog.h"
#include "Tessary/shell/MacAppUpdater.h"
#include "Tessary/shell/PluginFolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// The exact line expected in the log; a change to the wording in the updater has to be made here
// as well.
const QString kFailure = QStringLiteral("[Mac Updates] Could not load the updater plug-in.");

struct UpdaterFixture : ::testing::Test {
    QStringList lines;
    void SetUp() override
    {
        // The writer holds a pointer to this fixture, so it has to be replaced before the fixture
        // is destroyed, as TearDown does.
        ConsoleLog::setWriter([this](const QString& l) { lines << l; });
    }
    void TearDown() override
    {
        ConsoleLog::setWriter({});
        PluginFolder::setOverride({});
    }
    // The macro is joined to the slash at compile time and must therefore expand to a string
    // literal.
    void useFolder(const QString& sub) { PluginFolder::setOverride(QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/") + sub); }
};

} // namespace

TEST_F(UpdaterFixture, LoadsAndStartsAWorkingPlugin)
{
    useFolder("good");
    MacAppUpdater updater;
    updater.start();
    ASSERT_NE(updater.bridge(), nullptr);
    EXPECT_TRUE(lines.isEmpty());
    // The bridge type does not offer the properties of QObject, so the cast reaches the object
    // that implements both.
    auto* object = dynamic_cast<QObject*>(updater.bridge());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->property("started").toInt(), 1);

    // A second start keeps the bridge and only reports.
    QuibbUpdaterBridge* first = updater.bridge();
    updater.start();
    EXPECT_EQ(updater.bridge(), first);
    EXPECT_EQ(object->property("started").toInt(), 1);
    // The log was empty after the first start, so this one line stems from the second.
    EXPECT_EQ(lines, QStringList{kFailure});
}

TEST_F(UpdaterFixture, MissingBrokenOrForeignPluginsLeaveNoBridge)
{
    QTemporaryDir empty;
    // In order: a folder without a plug-in, one that does not load, one that lacks the bridge, and
    // a path that does not exist. The outcome is the same for all four.
    for (const QString& folder : {empty.path(), QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/broken"),
                                 QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/notbridge"), QStringLiteral("/nonexistent-folder")}) {
        // Lines from the previous folder would otherwise add up and break the comparison with a
        // single line.
        lines.clear();
        PluginFolder::setOverride(folder);
        MacAppUpdater updater;
        updater.start();
        EXPECT_EQ(updater.bridge(), nullptr) << folder.toStdString();
        EXPECT_EQ(lines, QStringList{kFailure}) << folder.toStdString();
    }
}
