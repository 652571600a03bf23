#include "TessaryCore/base/PrivateFiles.h"
#include "tests/support/PipeWait.h"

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
    struct stat info { };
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

// What an interrupted save leaves is the file's name, a dot and six characters; nothing else goes.
// A name too long for that leaves its start, cut at a character's end to fit the longest name.
TEST(PrivateFiles, OnlyAnInterruptedWritesTemporaryFilesAreRemoved)
{
    const QString longName = QString(300, u'n') + QStringLiteral(".json");
    const QString longWide = QString(150, u'\u00e9') + QStringLiteral(".json"); // two bytes each
    const QString longMark = QString(123, u'\u00e9') + QStringLiteral("a\u20ac.json"); // the cut falls in the euro
    const struct {
        QString pattern;
        QString name;
        bool removed;
    } cases[] = {
        {"state.json", "state.json.a1B2c3", true},
        {"state.json", "state.json", false},
        {"state.json", "state.json.a1B2c", false},
        {"state.json", "state.json.a1B2c3d", false},
        {"state.json", "State.json.a1B2c3", false},
        {"state.json", "xstate.json.a1B2c3", false},
        {"state.json", "state.jsonXa1B2c3", false},
        {"*-history.json", "4f2c-history.json.QWErty", true},
        {"*-history.json", "-history.json.QWErty", true},
        {"*-history.json", "a-b-history.json.QWErty", true},
        {"*-history.json", "history.json.QWErty", false},
        {"*-history.json", "4f2c-history.json", false},
        {"*-history.json", "4f2c-history.jsonx.QWErty", false},
        {longName, QString(248, u'n') + ".a1B2c3", true},
        {longName, QString(247, u'n') + "x.a1B2c3", false},
        {longName, QString(200, u'n') + ".a1B2c3", false},
        {longName, QString(248, u'n'), false},
        {longWide, QString(124, u'\u00e9') + ".a1B2c3", true},
        {longMark, QString(123, u'\u00e9') + "a.a1B2c3", true},
        {"*-" + longName, "4f2c-" + QString(243, u'n') + ".QWErty", true},
        {"state-*", "other-" + QString(242, u'n') + ".QWErty", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        const QString path = root.filePath(c.name);
        ASSERT_TRUE(PrivateFiles::write(path, "x")) << c.name.toStdString();
        PrivateFiles::removeInterruptedWrites(root.path(), c.pattern);
        EXPECT_EQ(!QFileInfo::exists(path), c.removed) << c.pattern.toStdString() << " " << c.name.toStdString();
    }

    // A link under a temporary file's name is left, and so is what it points at.
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(PrivateFiles::write(target, "x"));
    const QString link = root.filePath(QStringLiteral("state.json.a1B2c3"));
    ASSERT_TRUE(QFile::link(target, link));
    PrivateFiles::removeInterruptedWrites(root.path(), QStringLiteral("state.json"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

// A link at the path is replaced by the written file; neither an existing target nor a missing one
// (a dangling link) is written through.
TEST(PrivateFiles, AWriteReplacesALinkAndNeverWritesItsTarget)
{
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "target exists" : "dangling link");
        QTemporaryDir root;
        const QString target = root.filePath(QStringLiteral("target"));
        if (targetExists) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        const QString path = root.filePath(QStringLiteral("state.json"));
        ASSERT_TRUE(QFile::link(target, path));
        ASSERT_TRUE(PrivateFiles::write(path, "new"));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(modeOf(path), 0600);
        const auto read = PrivateFiles::readRegular(path, 16);
        ASSERT_TRUE(std::holds_alternative<QByteArray>(read));
        EXPECT_EQ(std::get<QByteArray>(read), QByteArray("new"));
        QFile kept(target);
        EXPECT_EQ(kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray("(none)"),
                  targetExists ? QByteArray("kept") : QByteArray("(none)"));
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), targetExists ? 2 : 1)
            << "no temporary file is left";
    }
}

// However long the name the folder takes, the write goes through: the temporary beside it is cut to
// fit, at a character's end, and nothing of it is left.
TEST(PrivateFiles, AFileWithTheLongestNameIsWritten)
{
    const QString names[] = {
        QString(PrivateFiles::maxNameBytes, u'a'), // one byte a character
        QString(127, u'\u00e9') + u'a', // two bytes a character
        u'a' + QString::fromUtf8("\xF0\x9F\x93\x84").repeated(63) + QStringLiteral("ab"), // four, cut in the 62nd
        QString(247, u'a') + QString::fromUtf8("\xE2\x82\xAC") + u'b', // the cut falls inside the euro sign
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_LE(name.toUtf8().size(), PrivateFiles::maxNameBytes);
        QTemporaryDir root;
        const QString path = root.filePath(name);
        ASSERT_TRUE(PrivateFiles::write(path, "first"));
        ASSERT_TRUE(PrivateFiles::write(path, "second"));
        EXPECT_EQ(modeOf(path), 0600);
        const auto read = PrivateFiles::readRegular(path, 16);
        ASSERT_TRUE(std::holds_alternative<QByteArray>(read));
        EXPECT_EQ(std::get<QByteArray>(read), QByteArray("second"));
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name})
            << "no temporary file is left";
    }
    // A name past the limit is still refused, and leaves nothing behind.
    QTemporaryDir root;
    EXPECT_FALSE(PrivateFiles::write(root.filePath(QString(PrivateFiles::maxNameBytes + 1, u'a')), "x"));
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

// What is no regular file is refused as unreadable, and a pipe with no writer is never waited on.
TEST(PrivateFiles, APipeOrADeviceReadAsARegularFileIsUnreadableAtOnce)
{
    QTemporaryDir root;
    const QString pipe = root.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = root.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& path : {pipe, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null"), folder}) {
        SCOPED_TRACE(path.toStdString());
        std::variant<QByteArray, PrivateFiles::ReadRefusal> read;
        EXPECT_TRUE(test::returnsWithoutWaitingOnPipes({pipe}, [&] { read = PrivateFiles::readRegular(path, 16); }));
        ASSERT_TRUE(std::holds_alternative<PrivateFiles::ReadRefusal>(read));
        EXPECT_EQ(std::get<PrivateFiles::ReadRefusal>(read), PrivateFiles::ReadRefusal::unreadable);
    }
}
