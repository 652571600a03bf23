/*
 * Carries out the locked transactions on the shared state file. A Transaction takes the lock in
 * its constructor, load() and save() work while it is held, and the destructor releases it. Each
 * save also records the file's stamp, which changedSinceOwnWrite() later compares with the file on
 * disk.
 */
#include "TessaryCore/dictation/BridgeStore.h"

#include "TessaryCore/base/PrivateFiles.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

namespace {

QByteArray path(const QString& directory, const char* name)
{
    return QFile::encodeName(directory + u'/' + QLatin1String(name));
}

[[noreturn]] void failIO(const char* what)
{
    throw std::runtime_error(std::string("bridge state: ") + what);
}

} // namespace

BridgeStore::BridgeStore(QString directory, std::function<void()> announce)
    : directory_(std::move(directory)), announce_(std::move(announce))
{
}

QString BridgeStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/QuilletBridge");
}

// Only these fields decide whether a change is announced, so a new heartbeat or observation alone
// is saved silently.
BridgeStore::ChangeKey BridgeStore::changeKey(const BridgeState& state)
{
    ChangeKey key;
    key.account = state.accountID;
    if (state.session) {
        key.session = state.session->id;
        key.phase = state.session->phase;
    }
    key.stopRequested = state.stopRequested;
    return key;
}

BridgeStore::Transaction::Transaction(const BridgeStore& store) : store_(store)
{
    if (!PrivateFiles::makeFolder(store.directory_))
        failIO("folder cannot be made");
    fd_ = ::open(path(store.directory_, "state.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw BridgeFailure(BridgeError::unavailable);
    // With the lock held elsewhere, this blocks the calling thread for about 20 ms in total before
    // giving up.
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        ::usleep(1000);
    }
    ::close(fd_);
    // The destructor does not run for an object whose constructor throws, so the descriptor has to
    // be closed here by hand.
    fd_ = -1;
    throw BridgeFailure(BridgeError::busy);
}

BridgeStore::Transaction::~Transaction()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

BridgeState BridgeStore::Transaction::load() const
{
    if (!store_.tidied_) {
        // Under the lock no one else writes: a temporary file here is one a killed write left.
        PrivateFiles::removeInterruptedWrites(store_.directory_, QStringLiteral("state.json"));
        // Set once per store, so later transactions skip the clean-up.
        store_.tidied_ = true;
    }
    const auto read = PrivateFiles::readRegular(store_.directory_ + QStringLiteral("/state.json"), maxStateBytes);
    if (const auto* refusal = std::get_if<PrivateFiles::ReadRefusal>(&read)) {
        switch (*refusal) {
        case PrivateFiles::ReadRefusal::missing: return BridgeState{};
        case PrivateFiles::ReadRefusal::unreadable: failIO("state is not a file that can be read");
        case PrivateFiles::ReadRefusal::tooLarge: failIO("state is too large");
        }
    }
    // Invalid JSON throws here, before the body of the transaction has run, so the file stays as
    // it is.
    return json::decode<BridgeState>(std::get<QByteArray>(read));
}

void BridgeStore::Transaction::save(const BridgeState& state) const
{
    const std::optional<QByteArray> bytes = writeBridgeState(state);
    if (!bytes)
        failIO("state holds a number JSON cannot carry");
    if (!PrivateFiles::write(store_.directory_ + QStringLiteral("/state.json"), *bytes))
        failIO("state cannot be written");
    // The stamp is taken while the lock is still held; taken later, it could describe a file the
    // keyboard has written since.
    store_.ownWrite_ = store_.stateStamp();
}

std::optional<BridgeStore::FileStamp> BridgeStore::stateStamp() const
{
    struct stat info { };
    if (::lstat(path(directory_, "state.json").constData(), &info) != 0)
        return std::nullopt;
    // Seconds and nanoseconds are merged into one number: 2 s and 5 ns give 2,000,000,005.
    return FileStamp{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                     static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                     static_cast<qint64>(info.st_size)};
}

bool BridgeStore::changedSinceOwnWrite() const
{
    const std::optional<FileStamp> stamp = stateStamp();
    // A missing file counts as changed, and so does any file while this store has not yet saved,
    // because ownWrite_ is then empty.
    return !stamp || stamp != ownWrite_;
}

} // namespace tessary
