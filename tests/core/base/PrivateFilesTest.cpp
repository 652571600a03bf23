#include "TessaryCore/base/PrivateFiles.h"
#include "tests/support/PipeWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What an interrupted save leaves is a name of its own form: a dot, the file's name, ".partial-" and six
// letters or digits; nothing else goes, whatever the pattern. A name too long for that leaves its start,
// cut at a character's end to fit the longest name. Of the earlier form, the name, a dot and six
// characters, only a long name's cut start goes: "state.json.backup" may be the user's.
TEST(PrivateFiles, OnlyAnInterruptedWritesTemporaryFilesAreRemoved)
{
    const QString tail = QStringLiteral(".partial-a1B2c3");
    const qsizetype room = PrivateFiles::maxNameBytes - tail.size() - 1; // what a temporary keeps of a name
    const QString longName = QString(300, u'n') + QStringLiteral(".json");
    const QString longWide = QString(150, u'\u00e9') + QStringLiteral(".json"); // two bytes each
    const QString longMark = QString(room / 2 - 1, u'\u00e9') + QStringLiteral("a\u20ac.json"); // cut in the euro
    const QString earlierLong = QString(250, u'n') + QStringLiteral(".json"); // 255 bytes: cut at 248 before
    const struct {
        QString pattern;
        QString name;
        bool removed;
    } cases[] = {
        {"state.json", ".state.json.partial-a1B2c3", true},
        {"state.json", "state.json", false},
        {"state.json", ".state.json.partial-a1B2c", false},
        {"state.json", ".state.json.partial-a1B2c3d", false},
        {"state.json", ".state.json.partial-a1B-c3", false},
        {"state.json", "state.json.partial-a1B2c3", false},
        {"state.json", ".State.json.partial-a1B2c3", false},
        {"state.json", ".xstate.json.partial-a1B2c3", false},
        {"state.json", ".state.json.Partial-a1B2c3", false},
        {"notes", ".notes.partial-ab12cd", true},
        {"notes", "xnotes.partial-ab12cd", false}, // a user's file, with no dot before the name
        // The earlier form, or six characters of the user's own.
        {"state.json", "state.json.a1B2c3", false},
        {"state.json", "state.json.backup", false},
        {"state.json", "state.json.old-01", false},
        {"*.json", "a.json.1.json", false},
        {"*.json", "a.json.photo1", false},
        {"*-history.json", ".4f2c-history.json.partial-QWErty", true},
        {"*-history.json", ".-history.json.partial-QWErty", true},
        {"*-history.json", ".a-b-history.json.partial-QWErty", true},
        {"*-history.json", ".history.json.partial-QWErty", false},
        {"*-history.json", "4f2c-history.json", false},
        {"*-history.json", ".4f2c-history.jsonx.partial-QWErty", false},
        {"*-history.json", "4f2c-history.json.QWErty", false},
        // Long names.
        {longName, '.' + QString(room, u'n') + tail, true},
        {longName, '.' + QString(room - 1, u'n') + 'x' + tail, false},
        {longName, '.' + QString(200, u'n') + tail, false},
        {longWide, '.' + QString(room / 2, u'\u00e9') + tail, true},
        {longMark, '.' + QString(room / 2 - 1, u'\u00e9') + 'a' + tail, true},
        {"*-" + longName, ".4f2c-" + QString(room - 5, u'n') + tail, true},
        {"state-*", ".other-" + QString(room - 6, u'n') + tail, false},
        {"*.json", QString(248, u'n') + ".abcdef", false},
        {"*-history.json", QString(245, u'n') + ".abcdef", false},
        {earlierLong, QString(248, u'n') + ".a1B2c3", true},
        {earlierLong, QString(248, u'n') + ".a1B-c3", false},
        {earlierLong, QString(247, u'n') + ".a1B2c3", false},
        {"*" + earlierLong, QString(248, u'n') + ".a1B2c3", false},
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
    const QString link = root.filePath(QStringLiteral(".state.json.partial-a1B2c3"));
    ASSERT_TRUE(QFile::link(target, link));
    PrivateFiles::removeInterruptedWrites(root.path(), QStringLiteral("state.json"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

// The temporary a write really makes, seen as the folder sees it: for every place a long name's cut can
// fall, inside a character of three or four bytes too, its name is whole UTF-8 within the longest name,
// and the sweep takes it, by the file's name and by a pattern.
TEST(PrivateFiles, AnInterruptedWriteOfALongNameIsSwept)
{
    for (const QString& wide : {QString::fromUtf8("\xE2\x82\xAC"), QString::fromUtf8("\xF0\x9F\x93\x84")}) {
        const qsizetype width = wide.toUtf8().size();
        for (qsizetype lead = 200; lead + width + 1 <= PrivateFiles::maxNameBytes; ++lead) {
            const QString name = QString(lead, u'a') + wide + u'b';
            SCOPED_TRACE(QStringLiteral("%1 bytes, then a character of %2").arg(lead).arg(width).toStdString());
            QTemporaryDir root;
            const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(root.path()).constData(), IN_CREATE), 0);
            ASSERT_TRUE(PrivateFiles::write(root.filePath(name), "x"));
            alignas(inotify_event) char events[4096];
            const ssize_t n = ::read(watch, events, sizeof events);
            ::close(watch);
            ASSERT_GT(n, 0);
            const auto* event = reinterpret_cast<const inotify_event*>(events);
            const QByteArray temporary(event->name);
            EXPECT_LE(temporary.size(), PrivateFiles::maxNameBytes);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = utf8.decode(temporary);
            ASSERT_FALSE(utf8.hasError()) << temporary.toHex().toStdString();

            for (const QString& pattern : {name, QStringLiteral("*b"), QStringLiteral("a*")}) {
                QFile left(root.filePath(decoded));
                ASSERT_TRUE(left.open(QIODevice::WriteOnly)) << "as an interrupted write leaves it";
                left.close();
                PrivateFiles::removeInterruptedWrites(root.path(), pattern);
                EXPECT_FALSE(QFileInfo::exists(left.fileName())) << pattern.toStdString();
                EXPECT_TRUE(QFileInfo::exists(root.filePath(name)));
            }
        }
    }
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
