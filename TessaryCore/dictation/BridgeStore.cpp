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
    : m_directory(std::move(directory)), m_announce(std::move(announce))
{
}

QString BridgeStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/QuilletBridge");
}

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

BridgeStore::Transaction::Transaction(const BridgeStore& store) : m_store(store)
{
    if (!PrivateFiles::makeFolder(store.m_directory))
        failIO("folder cannot be made");
    m_fd = ::open(path(store.m_directory, "state.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        throw BridgeFailure(BridgeError::unavailable);
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return;
        ::usleep(1000);
    }
    ::close(m_fd);
    m_fd = -1;
    throw BridgeFailure(BridgeError::busy);
}

BridgeStore::Transaction::~Transaction()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

BridgeState BridgeStore::Transaction::load() const
{
    if (!m_store.m_tidied) {
        // Under the lock no one else writes: a temporary file here is one a killed write left.
        PrivateFiles::removeInterruptedWrites(m_store.m_directory, QStringLiteral("state.json"));
        m_store.m_tidied = true;
    }
    const auto read = PrivateFiles::readRegular(m_store.m_directory + QStringLiteral("/state.json"), maxStateBytes);
    if (const auto* refusal = std::get_if<PrivateFiles::ReadRefusal>(&read)) {
        switch (*refusal) {
        case PrivateFiles::ReadRefusal::missing: return BridgeState{};
        case PrivateFiles::ReadRefusal::unreadable: failIO("state is not a file that can be read");
        case PrivateFiles::ReadRefusal::tooLarge: failIO("state is too large");
        }
    }
    return json::decode<BridgeState>(std::get<QByteArray>(read));
}

void BridgeStore::Transaction::save(const BridgeState& state) const
{
    const std::optional<QByteArray> bytes = writeBridgeState(state);
    if (!bytes)
        failIO("state holds a number JSON cannot carry");
    if (!PrivateFiles::write(m_store.m_directory + QStringLiteral("/state.json"), *bytes))
        failIO("state cannot be written");
    m_store.m_ownWrite = m_store.stateStamp();
}

std::optional<BridgeStore::FileStamp> BridgeStore::stateStamp() const
{
    struct stat info { };
    if (::lstat(path(m_directory, "state.json").constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                     static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                     static_cast<qint64>(info.st_size)};
}

bool BridgeStore::changedSinceOwnWrite() const
{
    const std::optional<FileStamp> stamp = stateStamp();
    return !stamp || stamp != m_ownWrite;
}

} // namespace tessary
