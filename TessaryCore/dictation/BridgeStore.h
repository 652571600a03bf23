#pragma once

#include "TessaryCore/dictation/BridgeState.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tessary {

// Why a bridge transaction did not run: the lock file cannot be opened, or the lock stayed held.
// Change bodies also throw `unavailable` to refuse a change.
enum class BridgeError { unavailable, busy };

class BridgeFailure : public std::runtime_error {
public:
    explicit BridgeFailure(BridgeError error)
        : std::runtime_error(error == BridgeError::busy ? "bridge busy" : "bridge unavailable"), error_(error)
    {
    }
    BridgeError error() const { return error_; }

private:
    BridgeError error_;
};

// The record shared with the dictation keyboard: "state.json" beside "state.lock" in one private
// folder. Every read and change is one short transaction under an exclusive, non-blocking flock
// taken in at most 20 tries 1 ms apart. The file is decoded strictly and never repaired: a record
// that is too large, not valid or not a regular file fails every transaction until the keyboard
// replaces it. The first transaction of a store removes what a write killed half-way left. A change that moves the account, the session's identity or phase, or the stop
// request is announced through `announce` after the lock is released. Main thread only.
class BridgeStore {
public:
    static constexpr int lockAttempts = 20;
    static constexpr qint64 maxStateBytes = 1024 * 1024;

    // `announce` is the change notice to the keyboard (none: changes are not announced).
    explicit BridgeStore(QString directory, std::function<void()> announce = {});

    // "QuilletBridge" in the application's data folder.
    static QString defaultDirectory();

    const QString& directory() const { return directory_; }

    // The stored record, or the empty one when there is none yet; never writes.
    BridgeState read() const
    {
        return update(false, [](BridgeState& state) { return state; });
    }

    // One locked transaction: the body gets the record to change and its result is returned.
    // When `save` is true the record is written back whole. A throwing body writes nothing.
    template <typename Body>
    auto update(bool save, Body&& body) const -> std::invoke_result_t<Body&, BridgeState&>
    {
        using Result = std::invoke_result_t<Body&, BridgeState&>;
        Transaction transaction(*this);
        BridgeState state = transaction.load();
        if constexpr (std::is_void_v<Result>) {
            body(state);
            if (save)
                transaction.save(state);
        } else {
            Result result = body(state);
            if (save)
                transaction.save(state);
            return result;
        }
    }

    // A saving transaction, announced when its change key moved.
    template <typename Body>
    auto change(Body&& body) const -> std::invoke_result_t<Body&, BridgeState&>
    {
        using Result = std::invoke_result_t<Body&, BridgeState&>;
        bool moved = false;
        auto run = [&](BridgeState& state) -> Result {
            const ChangeKey before = changeKey(state);
            if constexpr (std::is_void_v<Result>) {
                body(state);
                moved = changeKey(state) != before;
            } else {
                Result result = body(state);
                moved = changeKey(state) != before;
                return result;
            }
        };
        if constexpr (std::is_void_v<Result>) {
            update(true, run);
            if (moved)
                postChange();
        } else {
            Result result = update(true, run);
            if (moved)
                postChange();
            return result;
        }
    }

    // "state.json" is no longer the file this store wrote last (the keyboard wrote, or it is gone).
    bool changedSinceOwnWrite() const;

    void postChange() const
    {
        if (announce_)
            announce_();
    }

private:
    struct ChangeKey {
        std::optional<QUuid> account;
        std::optional<QUuid> session;
        std::optional<Phase> phase;
        bool stopRequested = false;
        bool operator==(const ChangeKey&) const = default;
    };
    static ChangeKey changeKey(const BridgeState& state);

    // The held lock of one transaction; released (and the descriptor closed) on destruction.
    class Transaction {
    public:
        explicit Transaction(const BridgeStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        BridgeState load() const;
        void save(const BridgeState& state) const;

    private:
        const BridgeStore& store_;
        int fd_ = -1;
    };

    struct FileStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    std::optional<FileStamp> stateStamp() const;

    QString directory_;
    std::function<void()> announce_;
    mutable std::optional<FileStamp> ownWrite_;
    mutable bool tidied_ = false;
};

} // namespace tessary
