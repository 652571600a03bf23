#pragma once

#include "TessaryCore/base/CancellationToken.h"

#include <QString>

#include <optional>

namespace tessary {

// Work that belongs to a key and starts over when the key changes: moving to another key
// cancels the running work, whose token the new work must not share.
class KeyedTask {
public:
    KeyedTask() = default;
    KeyedTask(const KeyedTask&) = delete;
    KeyedTask& operator=(const KeyedTask&) = delete;
    ~KeyedTask() { cancel_.cancel(); }

    // True when `key` is another than the running one: the old work is cancelled and the
    // caller starts new work with token().
    bool moveTo(const QString& key)
    {
        if (key_ == key)
            return false;
        cancel_.cancel();
        cancel_ = CancellationToken();
        key_ = key;
        return true;
    }
    // Cancels the work; the next moveTo starts anew whatever its key.
    void stop()
    {
        cancel_.cancel();
        key_.reset();
    }
    const CancellationToken& token() const { return cancel_; }

private:
    std::optional<QString> key_;
    CancellationToken cancel_;
};

} // namespace tessary
