/*
 * Plays several runs over one root folder and checks which run folders, lock files and copies are
 * left. One run is a forked child that ends without cleaning up; the others are objects in the
 * test's own process. The child must have ended before the sweep, and the live run must exist by
 * then, because the locks are what sets the two apart.
 */
#include "TessaryCore/base/PreviewCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessary;

namespace {

// A failed ASSERT leaves only this helper, not the calling test, and it needs the void return
// type.
void writeCopy(const QString& folder)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("copy.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
}

} // namespace

TEST(PreviewCopies, ANewStartRemovesTheCopiesOfRunsThatAreGoneAndNoOtherFolder)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("previews"));

    // A run that is killed: it never removes its folder or lets its lock go.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The object is never deleted and _exit() runs no destructors, so the folder stays behind;
        // the exit status carries the result to the parent, which would not see a failed check in
        // the child.
        auto* killed = new PreviewCopies(root);
        const QString run = killed->runFolder();
        QFile file(QDir(run).filePath(QStringLiteral("left.pdf")));
        const bool written = !run.isEmpty() && file.open(QIODevice::WriteOnly) && file.write("%PDF") == 4;
        file.close();
        _exit(written ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(QDir(root).entryList({QStringLiteral("run-*")}, QDir::Dirs).size(), 1);

    // A run still alive, a folder without a lock, and something that is not a run's.
    PreviewCopies alive(root);
    const QString aliveRun = alive.runFolder();
    ASSERT_FALSE(aliveRun.isEmpty());
    writeCopy(QDir(aliveRun).filePath(QStringLiteral("screen")));
    EXPECT_EQ(QFileInfo(aliveRun).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    writeCopy(QDir(root).filePath(QStringLiteral("run-unlocked")));
    writeCopy(QDir(root).filePath(QStringLiteral("other")));

    PreviewCopies next(root);
    const QString nextRun = next.runFolder();
    next.removeLeftovers();
    // The killed run's folder and run-unlocked must both be missing here. Both lists are sorted
    // because they are compared in order.
    QStringList runs = QDir(root).entryList({QStringLiteral("run-*")}, QDir::Dirs);
    runs.sort();
    QStringList expected{QFileInfo(aliveRun).fileName(), QFileInfo(nextRun).fileName()};
    expected.sort();
    EXPECT_EQ(runs, expected);
    EXPECT_TRUE(QFileInfo::exists(QDir(aliveRun).filePath(QStringLiteral("screen/copy.pdf"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("other/copy.pdf"))));
    EXPECT_EQ(QDir(root).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 2) << "only the live runs' locks";

    // A run that ends takes its copies with it.
    {
        PreviewCopies ending(root);
        writeCopy(ending.pathFor(QStringLiteral("x")));
        EXPECT_TRUE(ending.pathFor(QStringLiteral("x")).startsWith(ending.runFolder() + u'/'));
    }
    // The two left belong to alive and next; the folder of ending went with its destructor.
    EXPECT_EQ(QDir(root).entryList({QStringLiteral("run-*")}, QDir::Dirs).size(), 2);
}
