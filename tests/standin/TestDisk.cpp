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
    bool readOnly = false;
    std::optional<sqlite3_int64> size; // the most the file may hold
};

struct Disk {
    std::mutex mutex;
    std::map<std::string, Rule> rules; // by the file's own path
    sqlite3_vfs* below = nullptr; // the VFS that really reads and writes
    sqlite3_vfs vfs{};
};

Disk& state()
{
    static Disk instance;
    return instance;
}

// One path for a file, however it was named: its folder's real path and its name.
std::string keyOf(const QString& path)
{
    const QFileInfo file(path);
    return QDir(file.absolutePath()).canonicalPath().append(u'/').append(file.fileName()).toStdString();
}

// A file opened through the disk: the one below follows it in the same allocation.
struct File {
    sqlite3_file base;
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

int fileRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset)
{
    return belowMethods(f)->xRead(fileOf(f)->below(), out, amount, offset);
}

int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    File* file = fileOf(f);
    if (file->key) {
        std::lock_guard lock(state().mutex);
        const auto rule = state().rules.find(*file->key);
        if (rule != state().rules.end() && rule->second.size && offset + amount > *rule->second.size)
            return SQLITE_FULL;
    }
    return belowMethods(f)->xWrite(file->below(), data, amount, offset);
}

int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return belowMethods(f)->xTruncate(fileOf(f)->below(), size);
}

int fileSync(sqlite3_file* f, int flags)
{
    return belowMethods(f)->xSync(fileOf(f)->below(), flags);
}

int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return belowMethods(f)->xFileSize(fileOf(f)->below(), size);
}

int fileLock(sqlite3_file* f, int level)
{
    return belowMethods(f)->xLock(fileOf(f)->below(), level);
}

int fileUnlock(sqlite3_file* f, int level)
{
    return belowMethods(f)->xUnlock(fileOf(f)->below(), level);
}

int fileReserved(sqlite3_file* f, int* reserved)
{
    return belowMethods(f)->xCheckReservedLock(fileOf(f)->below(), reserved);
}

int fileControl(sqlite3_file* f, int op, void* arg)
{
    return belowMethods(f)->xFileControl(fileOf(f)->below(), op, arg);
}

int fileSectorSize(sqlite3_file* f)
{
    return belowMethods(f)->xSectorSize(fileOf(f)->below());
}

int fileCharacteristics(sqlite3_file* f)
{
    return belowMethods(f)->xDeviceCharacteristics(fileOf(f)->below());
}

int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    const auto* m = belowMethods(f);
    return m->iVersion >= 2 ? m->xShmMap(fileOf(f)->below(), region, size, extend, out) : SQLITE_IOERR;
}

int fileShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    const auto* m = belowMethods(f);
    return m->iVersion >= 2 ? m->xShmLock(fileOf(f)->below(), offset, n, flags) : SQLITE_IOERR;
}

void fileShmBarrier(sqlite3_file* f)
{
    const auto* m = belowMethods(f);
    if (m->iVersion >= 2)
        m->xShmBarrier(fileOf(f)->below());
}

int fileShmUnmap(sqlite3_file* f, int remove)
{
    const auto* m = belowMethods(f);
    return m->iVersion >= 2 ? m->xShmUnmap(fileOf(f)->below(), remove) : SQLITE_OK;
}

int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    const auto* m = belowMethods(f);
    if (m->iVersion >= 3)
        return m->xFetch(fileOf(f)->below(), offset, amount, out);
    *out = nullptr;
    return SQLITE_OK;
}

int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    const auto* m = belowMethods(f);
    return m->iVersion >= 3 ? m->xUnfetch(fileOf(f)->below(), offset, page) : SQLITE_OK;
}

const sqlite3_io_methods fileMethods = {
    .iVersion = 3,
    .xClose = fileClose,
    .xRead = fileRead,
    .xWrite = fileWrite,
    .xTruncate = fileTruncate,
    .xSync = fileSync,
    .xFileSize = fileSize,
    .xLock = fileLock,
    .xUnlock = fileUnlock,
    .xCheckReservedLock = fileReserved,
    .xFileControl = fileControl,
    .xSectorSize = fileSectorSize,
    .xDeviceCharacteristics = fileCharacteristics,
    .xShmMap = fileShmMap,
    .xShmLock = fileShmLock,
    .xShmBarrier = fileShmBarrier,
    .xShmUnmap = fileShmUnmap,
    .xFetch = fileFetch,
    .xUnfetch = fileUnfetch,
};

int diskOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = fileOf(f);
    file->base.pMethods = nullptr;
    file->key = nullptr;
    std::string key;
    const bool database = name && (flags & SQLITE_OPEN_MAIN_DB);
    if (database) {
        key = keyOf(QString::fromUtf8(name));
        std::lock_guard lock(state().mutex);
        const auto rule = state().rules.find(key);
        if (rule != state().rules.end() && rule->second.readOnly) {
            flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            flags |= SQLITE_OPEN_READONLY;
        }
    }
    // A file that did not open is never closed: it keeps no methods.
    const int rc = state().below->xOpen(state().below, name, file->below(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    file->base.pMethods = &fileMethods;
    if (database)
        file->key = new std::string(key);
    return SQLITE_OK;
}

sqlite3_vfs* below(sqlite3_vfs*)
{
    return state().below;
}

int diskDelete(sqlite3_vfs* v, const char* name, int sync)
{
    return below(v)->xDelete(below(v), name, sync);
}

int diskAccess(sqlite3_vfs* v, const char* name, int flags, int* out)
{
    return below(v)->xAccess(below(v), name, flags, out);
}

int diskFullPathname(sqlite3_vfs* v, const char* name, int size, char* out)
{
    return below(v)->xFullPathname(below(v), name, size, out);
}

void* diskDlOpen(sqlite3_vfs* v, const char* name)
{
    return below(v)->xDlOpen(below(v), name);
}

void diskDlError(sqlite3_vfs* v, int size, char* out)
{
    below(v)->xDlError(below(v), size, out);
}

void (*diskDlSym(sqlite3_vfs* v, void* library, const char* symbol))()
{
    return below(v)->xDlSym(below(v), library, symbol);
}

void diskDlClose(sqlite3_vfs* v, void* library)
{
    below(v)->xDlClose(below(v), library);
}

int diskRandomness(sqlite3_vfs* v, int size, char* out)
{
    return below(v)->xRandomness(below(v), size, out);
}

int diskSleep(sqlite3_vfs* v, int microseconds)
{
    return below(v)->xSleep(below(v), microseconds);
}

int diskCurrentTime(sqlite3_vfs* v, double* out)
{
    return below(v)->xCurrentTime(below(v), out);
}

int diskLastError(sqlite3_vfs* v, int size, char* out)
{
    return below(v)->xGetLastError(below(v), size, out);
}

int diskCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out)
{
    return below(v)->xCurrentTimeInt64(below(v), out);
}

} // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Disk& d = state();
        d.below = sqlite3_vfs_find(nullptr);
        d.vfs.iVersion = 2;
        d.vfs.szOsFile = int(sizeof(File)) + d.below->szOsFile;
        d.vfs.mxPathname = d.below->mxPathname;
        d.vfs.zName = "tessary-test-disk";
        d.vfs.xOpen = diskOpen;
        d.vfs.xDelete = diskDelete;
        d.vfs.xAccess = diskAccess;
        d.vfs.xFullPathname = diskFullPathname;
        d.vfs.xDlOpen = diskDlOpen;
        d.vfs.xDlError = diskDlError;
        d.vfs.xDlSym = diskDlSym;
        d.vfs.xDlClose = diskDlClose;
        d.vfs.xRandomness = diskRandomness;
        d.vfs.xSleep = diskSleep;
        d.vfs.xCurrentTime = diskCurrentTime;
        d.vfs.xGetLastError = diskLastError;
        d.vfs.xCurrentTimeInt64 = diskCurrentTimeInt64;
        sqlite3_vfs_register(&d.vfs, 1);
    });
}

void stopGrowth(const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    std::lock_guard lock(state().mutex);
    state().rules[keyOf(path)].size = size;
}

void openReadOnly(const QString& path)
{
    std::lock_guard lock(state().mutex);
    state().rules[keyOf(path)].readOnly = true;
}

void restore(const QString& path)
{
    std::lock_guard lock(state().mutex);
    state().rules.erase(keyOf(path));
}

} // namespace tessary::test::disk
