#include "Tessary/app/DesktopAppUpdater.h"
#include "Tessary/platform/PluginFolder.h"
#include "tests/support/LogCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

const QString kFailure = QStringLiteral("[Desktop Updates] Could not load the updater plug-in.");

struct UpdaterFixture : ::testing::Test {
    QStringList lines;
    std::unique_ptr<test::LogCapture> capture;
    void SetUp() override
    {
        capture = std::make_unique<test::LogCapture>([this](const QString& l) { lines << l; });
    }
    void TearDown() override
    {
        capture.reset();
        PluginFolder::setOverride({});
    }
    void useFolder(const QString& sub) { PluginFolder::setOverride(QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/") + sub); }
};

} // namespace

TEST_F(UpdaterFixture, LoadsAndStartsAWorkingPluginWhenFirstAskedFor)
{
    useFolder("good");
    DesktopAppUpdater updater;
    // Nothing loads before the launch's start, nor at it.
    EXPECT_EQ(updater.bridge(), nullptr);
    updater.start();
    EXPECT_EQ(updater.loadedBridge(), nullptr);
    ASSERT_NE(updater.bridge(), nullptr);
    EXPECT_EQ(updater.loadedBridge(), updater.bridge());
    EXPECT_TRUE(lines.isEmpty());
    auto* object = dynamic_cast<QObject*>(updater.bridge());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->property("started").toInt(), 1);

    // A second start keeps the bridge and only reports.
    QuibbUpdaterBridge* first = updater.bridge();
    updater.start();
    EXPECT_EQ(updater.bridge(), first);
    EXPECT_EQ(object->property("started").toInt(), 1);
    EXPECT_EQ(lines, QStringList{kFailure});
}

TEST_F(UpdaterFixture, MissingBrokenOrForeignPluginsLeaveNoBridge)
{
    // A broken or foreign bundle is reported; no bundle at all is how this desktop's builds ship, and
    // a start says nothing of it.
    QTemporaryDir empty;
    QTemporaryDir hollow;
    ASSERT_TRUE(QDir(hollow.path()).mkdir(QStringLiteral("QuibbUpdater.bundle")));
    const struct {
        QString folder;
        QStringList said;
    } cases[] = {
        {empty.path(), {}},
        {QStringLiteral("/nonexistent-folder"), {}},
        {hollow.path(), {kFailure}},
        {QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/broken"), {kFailure}},
        {QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/notbridge"), {kFailure}},
    };
    for (const auto& c : cases) {
        lines.clear();
        PluginFolder::setOverride(c.folder);
        DesktopAppUpdater updater;
        updater.start();
        EXPECT_EQ(updater.bridge(), nullptr) << c.folder.toStdString();
        // A failed load is not tried again.
        EXPECT_EQ(updater.bridge(), nullptr) << c.folder.toStdString();
        EXPECT_EQ(lines, c.said) << c.folder.toStdString();
    }
}
