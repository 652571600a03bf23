/*
 * Checks the helpers that guard what goes to the file system, and the display form of US phone
 * numbers. File names are cut to one harmless component or replaced by a fallback, and folders and
 * files are created for the owner alone. A folder that already exists is accepted only if it meets
 * the same conditions.
 */
#include "TessaryCore/base/PhoneFormat.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFilename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessary::test {
namespace {

// lstat reports on a link itself instead of its target. If the call fails, the zeroed struct gives
// mode 0, which matches none of the expected modes.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

TEST(SafeFilename, KeepsTheLastComponentAndNeverNamesAFolder)
{
    // A trailing slash is ignored, so "a/b/" gives "b". The fallback is used when the last
    // component is empty or names a folder, as in "dir/..". A name with a NUL is replaced whole,
    // not cut at the NUL, where C file calls would stop.
    const std::vector<std::pair<QString, QString>> cases{
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "passwd"},
        {"a/b/", "b"},
        {"/", "Attachment"},
        {"//", "Attachment"},
        {"", "Attachment"},
        {".", "Attachment"},
        {"..", "Attachment"},
        {"dir/..", "Attachment"},
        {QStringLiteral("bad") + QChar(u'\0') + QStringLiteral(".txt"), "Attachment"},
        {".hidden", ".hidden"},
        {QStringLiteral("résumé.txt"), QStringLiteral("résumé.txt")},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(safeFilename(name), safe) << name.toStdString();
}

TEST(FormatUSPhone, OnlyPlusOneAndTenDigitsChangeForm)
{
    // The changed rows each break one condition: one digit too few or too many, another country
    // code with the right length, no plus sign, and a letter O in place of a zero.
    const std::vector<std::pair<QString, QString>> cases{
        {"+14155550123", "(415) 555-0123"},
        {"+1415555012", "+1415555012"},
        {"+141555501234", "+141555501234"},
        {"+44415555012", "+44415555012"},
        {"14155550123", "14155550123"},
        {"+1415555O123", "+1415555O123"},
        {"Ada", "Ada"},
    };
    for (const auto& [text, formatted] : cases)
        EXPECT_EQ(formatUSPhone(text), formatted) << text.toStdString();
}

TEST(PrivateFiles, FoldersAndFilesAreTheUsersAlone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("staging"));
    ASSERT_TRUE(PrivateFiles::makeFolder(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_TRUE(PrivateFiles::makeFolder(folder)); // ours already

    const QString file = QDir(folder).filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(PrivateFiles::write(file, "hello"));
    EXPECT_EQ(modeOf(file), 0600u);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "hello");

    // A folder others may enter, or a link planted in its place, is never taken.
    const QString open = root.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    EXPECT_FALSE(PrivateFiles::makeFolder(open));
    const QString link = root.filePath(QStringLiteral("link"));
    // The target is a folder that passes on its own, so the refusal below can only be due to the
    // link.
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_FALSE(PrivateFiles::makeFolder(link));
    // Only the last level is created, so a missing parent makes the call fail.
    EXPECT_FALSE(PrivateFiles::makeFolder(root.filePath(QStringLiteral("missing/parent"))));
}

} // namespace
} // namespace tessary::test
