#include "TessaryCore/base/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessary;

namespace {

int modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 0777);
}

} // namespace

TEST(PrivateFiles, FoldersAndFilesAreClosedToOthers)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("a/b"));
    ASSERT_TRUE(PrivateFiles::makeFolder(folder));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_TRUE(PrivateFiles::makeFolder(folder)); // ours already

    const QString file = folder + QStringLiteral("/x.txt");
    ASSERT_TRUE(PrivateFiles::write(file, "first"));
    ASSERT_TRUE(PrivateFiles::write(file, "second"));
    EXPECT_EQ(modeOf(file), 0600);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("second"));

    const QString copy = folder + QStringLiteral("/y.txt");
    ASSERT_TRUE(PrivateFiles::copy(file, copy));
    EXPECT_EQ(modeOf(copy), 0600);
    EXPECT_FALSE(PrivateFiles::copy(file, copy)); // never replaces
    EXPECT_FALSE(PrivateFiles::copy(folder, folder + QStringLiteral("/z"))); // not a file

    PrivateFiles::removeFolder(root.filePath(QStringLiteral("a")));
    EXPECT_FALSE(QFileInfo::exists(folder));
    PrivateFiles::removeFolder(root.filePath(QStringLiteral("a"))); // missing: ignored
}

TEST(PrivateFiles, AFolderOpenToOthersIsNotTaken)
{
    QTemporaryDir root;
    const QString open = root.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    EXPECT_FALSE(PrivateFiles::makeFolder(open));
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(open, link));
    EXPECT_FALSE(PrivateFiles::makeFolder(link));

    const QString made = PrivateFiles::newTemporaryFolder(QStringLiteral("quibb-test-"));
    ASSERT_FALSE(made.isEmpty());
    EXPECT_TRUE(QFileInfo(made).fileName().startsWith(QStringLiteral("quibb-test-")));
    EXPECT_EQ(modeOf(made), 0700);
    PrivateFiles::removeFolder(made);
}
