/*
 * Gives a run a uniquely named folder with a lock file beside it, the lock's state telling other
 * runs whether the folder is in use. runFolder() makes both on first use and pathFor() builds on
 * it. removeLeftovers() tests the locks of the other folders under the same root.
 */
#include "TessaryCore/base/PreviewCopies.h"

#include "TessaryCore/base/PrivateFiles.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

namespace tessary {

namespace {

constexpr QLatin1StringView runPrefix("run-");
constexpr QLatin1StringView lockSuffix(".lock");

} // namespace

PreviewCopies::PreviewCopies(QString root) : root_(std::move(root)) { }

PreviewCopies::~PreviewCopies()
{
    // The folder goes while the lock is still held, so another run's cleanup does not work on it
    // at the same time.
    if (!run_.isEmpty())
        PrivateFiles::removeFolder(run_);
    lock_.reset(); // unlocks and removes the lock file
}

PreviewCopies& PreviewCopies::shared()
{
    static PreviewCopies copies([] {
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        return QDir(base).filePath(QStringLiteral("tessary-previews"));
    }());
    return copies;
}

QString PreviewCopies::runFolder()
{
    if (!run_.isEmpty())
        return run_;
    if (!PrivateFiles::makeFolder(root_))
        return {};
    const QString run = QDir(root_).filePath(runPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The lock first: a folder whose lock is free is a leftover to anyone who looks.
    auto lock = std::make_unique<QLockFile>(run + lockSuffix);
    // Zero turns off staleness by age, so a long-lived run keeps its lock; QLockFile still detects
    // an owner process that has died.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) || !PrivateFiles::makeFolder(run))
        return {};
    // Stored only once both steps succeeded; after a failure run_ stays empty and the next call
    // tries again under a new name.
    lock_ = std::move(lock);
    run_ = run;
    return run_;
}

QString PreviewCopies::pathFor(const QString& name)
{
    const QString run = runFolder();
    return QDir(run.isEmpty() ? QDir::tempPath() : run).filePath(name);
}

void PreviewCopies::removeLeftovers() const
{
    const QDir root(root_);
    const QStringList runs = root.entryList({runPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : runs) {
        const QString run = root.filePath(name);
        if (run == run_)
            continue;
        // Held by a live run: that run's. Free (its owner is gone) or missing: a leftover.
        QLockFile lock(run + lockSuffix);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        // Removed under the lock just taken, which keeps a second cleaning run away from this
        // folder.
        PrivateFiles::removeFolder(run);
        lock.unlock();
    }
    // Locks whose folder is already gone.
    for (const QString& name : root.entryList({runPrefix + u'*' + lockSuffix}, QDir::Files)) {
        // Dropping the suffix turns "run-x.lock" into "run-x", the folder it belongs to.
        if (root.filePath(name) == run_ + lockSuffix || root.exists(name.chopped(lockSuffix.size())))
            continue;
        QLockFile lock(root.filePath(name));
        lock.setStaleLockTime(0);
        // Unlocking deletes the file. A run that has its lock but not yet its folder is left
        // alone, as tryLock fails.
        if (lock.tryLock(0))
            lock.unlock();
    }
}

} // namespace tessary
