/*
 * Runs the companion's runtime and plug-in inside the test process, with no pipes and no real
 * time. SetUp points TMPDIR at a folder of the test's own before it builds the two, and TearDown
 * takes them down in reverse. Messages go in through `feed`, as encoded lines, and what the
 * runtime writes is parsed into `written`, while requests to quit are counted in `quits`. Time
 * passes only when a test advances `clock`.
 */
#pragma once

#include "QuibbCompanion/panel/FennickPlugin.h"
#include "QuibbCompanion/runtime/CompanionRuntime.h"
#include "TessaryCore/base/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {

// The companion's runtime and plug-in on a manual clock, writing to a list instead of standard output,
// with a temporary folder of the test's own.
struct CompanionFixture : ::testing::Test {
    QTemporaryDir dir;
    QByteArray savedTemp = qgetenv("TMPDIR");
    ManualClock clock;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<FennickPlugin> plugin;
    std::unique_ptr<CompanionRuntime> runtime;
    QList<QJsonObject> written;
    int quits = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
        qputenv("TMPDIR", QFile::encodeName(temp()));
        settings = std::make_unique<QSettings>(dir.filePath("companion.ini"), QSettings::IniFormat);
        plugin = std::make_unique<FennickPlugin>(clock, settings.get(), false);
        runtime = std::make_unique<CompanionRuntime>(
            *plugin, clock,
            CompanionRuntime::Streams{.write =
                                          [this](const QByteArray& line) {
                                              EXPECT_TRUE(line.endsWith('\n'));
                                              written << QJsonDocument::fromJson(line).object();
                                          },
                                      .quit = [this] { ++quits; }});
        runtime->start();
    }
    void TearDown() override
    {
        // The runtime goes first because it refers to the plug-in. Its callbacks also write to
        // `written` and `quits`, which are declared after it and would otherwise be destroyed
        // before it.
        runtime.reset();
        plugin.reset();
        qputenv("TMPDIR", savedTemp);
    }

    QString temp() const { return dir.filePath("tmp"); }
    // A file of `bytes` bytes (sparse, so large ones cost nothing) under the test's folder.
    QUrl file(const QString& name, qint64 bytes = 5)
    {
        const QString path = dir.filePath(name);
        // `name` may hold folders of its own, which are made here.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The size is `bytes` either way: 3 gives "hel", 0 an empty file, and anything above 5 has
        // its length set without content.
        if (bytes <= 5)
            f.write(QByteArray("hello").left(bytes));
        else
            f.resize(bytes);
        f.close();
        return QUrl::fromLocalFile(path);
    }
    QStringList stagingFolders() const
    {
        return QDir(temp()).entryList({"quibb-companion-source-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    void feed(const QJsonObject& message) { runtime->read(FennickLineProtocol::encode(message)); }
    void showCompanion(bool completed = false, const QString& label = {})
    {
        feed(FennickLineProtocol::stateUpdate("blink", "idle", label, "75F06F", "Quibb", completed, true));
    }
};

} // namespace tessary::test
