/*
 * Puts a SQLite VFS in front of the default one, so that tests can stop a database file from
 * growing or have it opened read-only while other calls reach the real disk. The rules live in one
 * shared state, keyed by the file's real path: the test sets them, diskOpen consults them on
 * opening and fileWrite on each write to a database file. install() has to run before the
 * connections it should affect are opened, and restore() drops the rules for a path.
 */
#include "tests/standin/TestDisk.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tessary::test::disk {
namespace {

struct Rule {
    // Looked up only in diskOpen, so it does not change a connection that is already open; `size`
    // applies from the next write.
    bool readOnly = false;
    std::optional<sqlite3_int64> size; // the most the file may hold
};

// The mutex guards `rules`. The other two are set once in install() and then read without it.
struct Disk {
    std::mutex mutex;
    std::map<std::string, Rule> rules; // by the file's own path
    sqlite3_vfs* below = nullptr; // the VFS that really reads and writes
    sqlite3_vfs vfs{};
};

// SQLite keeps the address of `vfs` once it is registered, so the object must never move or go
// away while connections exist.
Disk& state()
{
    static Disk instance;
    return instance;
}

// One path for a file, however it was named: its folder's real path and its name.
std::string keyOf(const QString& path)
{
    // Resolves the folder and not the file, because canonicalPath() is empty for something that
    // does not exist and the database may not have been created yet.
    const QFileInfo file(path);
    return QDir(file.absolutePath()).canonicalPath().append(u'/').append(file.fileName()).toStdString();
}

// A file opened through the disk: the one below follows it in the same allocation.
struct File {
    // Has to stay first: SQLite only knows the sqlite3_file pointer, and fileOf casts it back to
    // the whole File.
    sqlite3_file base;
    // A plain pointer because SQLite hands over raw memory and runs no constructor or destructor;
    // diskOpen creates the string and fileClose deletes it.
    std::string* key; // for a database file; null for journals and the rest
    sqlite3_file* below() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
// The file below starts where SQLite's own structures may start.
static_assert(sizeof(File) % alignof(sqlite3_int64) == 0);

File* fileOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}

const sqlite3_io_methods* belowMethods(sqlite3_file* f)
{
    return fileOf(f)->below()->pMethods;
}

int fileClose(sqlite3_file* f)
{
    File* file = fileOf(f);
    const int rc = belowMethods(f)->xClose(file->below());
    delete file->key;
    file->key = nullptr;
    return rc;
}

// Each call the disk has nothing to say about goes to the file below as it came.
template <auto Method>
struct ToFile;
// Takes the return and argument types from the member pointer, so each entry has exactly the
// signature SQLite expects, with the file below passed in place of ours.
template <typename R, typename... A, R (*sqlite3_io_methods::*Method)(sqlite3_file*, A...)>
struct ToFile<Method> {
    static R call(sqlite3_file* f, A... args) { return (belowMethods(f)->*Method)(fileOf(f)->below(), args...); }
};

int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    File* file = fileOf(f);
    if (file->key) {
        std::lock_guard lock(state().mutex);
        const auto rule = state().rules.find(*file->key);
        // Compares the end of the write with the limit. With a limit of 8192, 4096 bytes at offset
        // 4096 end at 8192 and pass; at offset 8192 they end at 12288 and get SQLITE_FULL.
        // Overwriting existing pages still works.
        if (rule != state().rules.end() && rule->second.size && offset + amount > *rule->second.size)
            return SQLITE_FULL;
    }
    return belowMethods(f)->xWrite(file->below(), data, amount, offset);
}

// Version 3, as the files below are.
const sqlite3_io_methods fileMethods = {
    .iVersion = 3,
    .xClose = fileClose,
    .xRead = ToFile<&sqlite3_io_methods::xRead>::call,
    .xWrite = fileWrite,
    .xTruncate = ToFile<&sqlite3_io_methods::xTruncate>::call,
    .xSync = ToFile<&sqlite3_io_methods::xSync>::call,
    .xFileSize = ToFile<&sqlite3_io_methods::xFileSize>::call,
    .xLock = ToFile<&sqlite3_io_methods::xLock>::call,
    .xUnlock = ToFile<&sqlite3_io_methods::xUnlock>::call,
    .xCheckReservedLock = ToFile<&sqlite3_io_methods::xCheckReservedLock>::call,
    .xFileControl = ToFile<&sqlite3_io_methods::xFileControl>::call,
    .xSectorSize = ToFile<&sqlite3_io_methods::xSectorSize>::call,
    .xDeviceCharacteristics = ToFile<&sqlite3_io_methods::xDeviceCharacteristics>::call,
    .xShmMap = ToFile<&sqlite3_io_methods::xShmMap>::call,
    .xShmLock = ToFile<&sqlite3_io_methods::xShmLock>::call,
    .xShmBarrier = ToFile<&sqlite3_io_methods::xShmBarrier>::call,
    .xShmUnmap = ToFile<&sqlite3_io_methods::xShmUnmap>::call,
    .xFetch = ToFile<&sqlite3_io_methods::xFetch>::call,
    .xUnfetch = ToFile<&sqlite3_io_methods::xUnfetch>::call,
};

int diskOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = fileOf(f);
    file->base.pMethods = nullptr;
    // The memory arrives uninitialised, and fileClose deletes whatever this points to.
    file->key = nullptr;
    std::string key;
    // The name is null for temporary files; they and the journals get no key and so no limit.
    const bool database = name && (flags & SQLITE_OPEN_MAIN_DB);
    if (database) {
        key = keyOf(QString::fromUtf8(name));
        std::lock_guard lock(state().mutex);
        const auto rule = state().rules.find(key);
        if (rule != state().rules.end() && rule->second.readOnly) {
            // SQLite permits the create flag only together with read-write, so both are removed.
            flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            flags |= SQLITE_OPEN_READONLY;
        }
    }
    // A file that did not open is never closed: it keeps no methods.
    const int rc = state().below->xOpen(state().below, name, file->below(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // fileMethods promises version 3 and forwards without checking, so an older file below could
    // lack the calls. It is closed here because SQLite will not close a file that has no methods.
    if (file->below()->pMethods->iVersion < fileMethods.iVersion) {
        file->below()->pMethods->xClose(file->below());
        return SQLITE_CANTOPEN;
    }
    file->base.pMethods = &fileMethods;
    if (database)
        file->key = new std::string(key);
    return SQLITE_OK;
}

template <auto Method>
struct ToVfs;
template <typename R, typename... A, R (*sqlite3_vfs::*Method)(sqlite3_vfs*, A...)>
struct ToVfs<Method> {
    static R call(sqlite3_vfs*, A... args) { return (state().below->*Method)(state().below, args...); }
};

} // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Disk& d = state();
        // Must be found before ours is registered as the default; otherwise the calls would be
        // forwarded to themselves without end.
        d.below = sqlite3_vfs_find(nullptr);
        d.vfs.iVersion = 2;
        // SQLite allocates this many bytes per open file: our File first, then room for the one
        // below.
        d.vfs.szOsFile = int(sizeof(File)) + d.below->szOsFile;
        d.vfs.mxPathname = d.below->mxPathname;
        d.vfs.zName = "tessary-test-disk";
        d.vfs.xOpen = diskOpen;
        d.vfs.xDelete = ToVfs<&sqlite3_vfs::xDelete>::call;
        d.vfs.xAccess = ToVfs<&sqlite3_vfs::xAccess>::call;
        d.vfs.xFullPathname = ToVfs<&sqlite3_vfs::xFullPathname>::call;
        d.vfs.xDlOpen = ToVfs<&sqlite3_vfs::xDlOpen>::call;
        d.vfs.xDlError = ToVfs<&sqlite3_vfs::xDlError>::call;
        d.vfs.xDlSym = ToVfs<&sqlite3_vfs::xDlSym>::call;
        d.vfs.xDlClose = ToVfs<&sqlite3_vfs::xDlClose>::call;
        d.vfs.xRandomness = ToVfs<&sqlite3_vfs::xRandomness>::call;
        d.vfs.xSleep = ToVfs<&sqlite3_vfs::xSleep>::call;
        d.vfs.xCurrentTime = ToVfs<&sqlite3_vfs::xCurrentTime>::call;
        d.vfs.xGetLastError = ToVfs<&sqlite3_vfs::xGetLastError>::call;
        d.vfs.xCurrentTimeInt64 = ToVfs<&sqlite3_vfs::xCurrentTimeInt64>::call;
        // The 1 makes it the default, so connections that name no VFS go through it.
        sqlite3_vfs_register(&d.vfs, 1);
    });
}

void stopGrowth(const QString& path)
{
    // Pages still held in memory or in a journal do not count. A file that does not exist has size
    // 0, so nothing could be written to it.
    const qint64 size = QFileInfo(path).size();
    std::lock_guard lock(state().mutex);
    state().rules[keyOf(path)].size = size;
}

void openReadOnly(const QString& path)
{
    std::lock_guard lock(state().mutex);
    state().rules[keyOf(path)].readOnly = true;
}

// Drops both limits at once. Writes on an open connection may grow the file again immediately, but
// one opened read-only stays so until it is reopened.
void restore(const QString& path)
{
    std::lock_guard lock(state().mutex);
    state().rules.erase(keyOf(path));
}

} // namespace tessary::test::disk
