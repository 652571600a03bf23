#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"
#include "TessaryCore/base/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;

TEST(SafeFileName, NamesThatWouldLeaveTheFolderBecomeDownload)
{
    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("download")},
        {QStringLiteral("."), QStringLiteral("download")},
        {QStringLiteral(".."), QStringLiteral("download")},
        {QStringLiteral("/"), QStringLiteral("download")},
        {QStringLiteral("../../.bashrc"), QStringLiteral("download")},
        {QStringLiteral("a/b.pdf"), QStringLiteral("download")},
        {QStringLiteral("a\\b.pdf"), QStringLiteral("download")},
        {QStringLiteral("bad") + QChar(u'\0') + QStringLiteral(".txt"), QStringLiteral("download")},
        {QStringLiteral("Quarterly report.pdf"), QStringLiteral("Quarterly report.pdf")},
        {QStringLiteral("..hidden"), QStringLiteral("..hidden")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(c.name), c.expected) << c.name.toStdString();
}

TEST(PrivateFiles, FoldersAreTheUsersAloneAndWritesReplaceWhole)
{
    const QString name = QStringLiteral("tessary-private-test-") + uuidUpper(QUuid::createUuid());
    const std::optional<QString> folder = PrivateFiles::makeTemporaryFolder(name);
    ASSERT_TRUE(folder);
    const QFileInfo info(*folder);
    EXPECT_EQ(info.permissions() & 0x0FFF & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(PrivateFiles::makeTemporaryFolder(name)) << "an existing folder is never reused";

    const QString path = QDir(*folder).filePath(QStringLiteral("copy.txt"));
    ASSERT_TRUE(PrivateFiles::writeAtomically(path, "first version, longer"));
    ASSERT_TRUE(PrivateFiles::writeAtomically(path, "second"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QDir(*folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file stays behind";
    EXPECT_FALSE(PrivateFiles::writeAtomically(QDir(*folder).filePath(QStringLiteral("missing/x.txt")), "x"));
    QDir(*folder).removeRecursively();
}
