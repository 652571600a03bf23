/*
 * Checks on the real file system that settings and data end up readable by their owner alone,
 * whether newly created or left open before. The fixture points the XDG config and data homes, and
 * QSettings, at a temporary folder and puts back the process-wide values afterwards. The tests
 * also hold the line on what must stay untouched: the homes themselves and the target of a
 * symbolic link.
 */
#include "Tessary/platform/ApplicationFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessary;

namespace {

// Returns the permission bits without the file type, or 0 if the path can't be read, which matches
// no mode expected here. lstat reports on a link itself and not on its target.
mode_t modeOf(const QString& path)
{
    struct stat st { };
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The user's config and data homes in a throwaway folder, under the usual umask.
struct XdgHomes : ::testing::Test {
    QTemporaryDir home;
    QString config, data;
    // Member initialisers run before SetUp() changes the environment, so these hold the original
    // values.
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME"), savedData = qgetenv("XDG_DATA_HOME");
    // umask() returns the old mask as it sets the new one. Under 022 new folders come out as 0755
    // and files as 0644, so private modes have to come from the code under test.
    mode_t savedMask = umask(022);

    void SetUp() override
    {
        config = home.filePath(QStringLiteral("config"));
        data = home.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(config) && QDir().mkpath(data));
        chmod(QFile::encodeName(config).constData(), 0755);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        // QSettings keeps its own search path, which may already be worked out by now, so changing
        // the environment alone might not move it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    }
    void TearDown() override
    {
        const auto restore = [](const char* name, const QByteArray& value) {
            // A null value means the variable was not set, which differs from set but empty, so it
            // is unset again.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("XDG_CONFIG_HOME", savedConfig);
        restore("XDG_DATA_HOME", savedData);
        // Comes after the environment is restored, because writableLocation() reads
        // XDG_CONFIG_HOME.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        umask(savedMask);
    }
};

} // namespace

TEST_F(XdgHomes, TheSettingsFileAndItsFolderAreTheUsersAloneNewOrLeftOpen)
{
    for (const bool leftOpen : {false, true}) {
        SCOPED_TRACE(leftOpen ? "left open by an earlier version" : "first launch");
        const QString organization = leftOpen ? QStringLiteral("Earlier") : QStringLiteral("Fresh");
        const QString folder = QDir(config).filePath(organization);
        if (leftOpen) {
            // As an earlier version left them: 0755 and 0644, holding the e-mail.
            QSettings(QSettings::UserScope, organization, QStringLiteral("Tessary")).setValue("userEmail", "a@b.c");
            // The temporary settings object above wrote its file when it was destroyed at the end
            // of its statement, so the folder exists by now.
            ASSERT_EQ(modeOf(folder), 0755u);
        }
        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organization, QStringLiteral("Tessary"));
            ASSERT_TRUE(settings.fileName().startsWith(folder + QLatin1Char('/')));
            ASSERT_TRUE(ApplicationFolders::prepare(settings));
            EXPECT_EQ(modeOf(folder), 0700u);
            settings.setValue("userEmail", "ada@example.com");
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
            // The atomic rewrite keeps the mode.
            EXPECT_EQ(modeOf(settings.fileName()), 0600u);
            // Left unsynced on purpose of the scope: the destructor writes it, and the reread
            // below checks both the value and the mode after this second write.
            settings.setValue("hasCompletedOnboarding", true);
        }
        QSettings reread(QSettings::NativeFormat, QSettings::UserScope, organization, QStringLiteral("Tessary"));
        EXPECT_EQ(modeOf(reread.fileName()), 0600u);
        EXPECT_EQ(reread.value("userEmail").toString(), QStringLiteral("ada@example.com"));
        EXPECT_TRUE(reread.value("hasCompletedOnboarding").toBool());
    }
    // The user's config home itself is not ours to change.
    EXPECT_EQ(modeOf(config), 0755u);
}

TEST_F(XdgHomes, TheDataFolderIsMadePrivateDownFromTheDataHome)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The loops below climb from this folder until they meet the data home. If it lay elsewhere
    // they would never meet it and would not end.
    ASSERT_TRUE(expected.startsWith(data + QLatin1Char('/')));
    ASSERT_TRUE(QDir().mkpath(expected));
    for (QString path = expected; path != data; path = QFileInfo(path).path())
        chmod(QFile::encodeName(path).constData(), 0755);

    EXPECT_EQ(ApplicationFolders::dataFolder(), expected);
    for (QString path = expected; path != data; path = QFileInfo(path).path())
        EXPECT_EQ(modeOf(path), 0700u) << path.toStdString();
    EXPECT_EQ(modeOf(data), 0755u);
}

TEST_F(XdgHomes, ALinkInPlaceOfTheFileIsNotFollowed)
{
    const QString target = home.filePath(QStringLiteral("elsewhere"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    chmod(QFile::encodeName(target).constData(), 0644);
    const QString link = QDir(config).filePath(QStringLiteral("linked.conf"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(ApplicationFolders::makeFile(link));
    // Still 0644, so the refusal also left the file behind the link with its old mode.
    EXPECT_EQ(modeOf(target), 0644u);
}
