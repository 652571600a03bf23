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
    ~KeyedTask() { m_cancel.cancel(); }

    // True when `key` is another than the running one: the old work is cancelled and the
    // caller starts new work with token().
    bool moveTo(const QString& key)
    {
        if (m_key == key)
            return false;
        m_cancel.cancel();
        m_cancel = CancellationToken();
        m_key = key;
        return true;
    }
    // Cancels the work; the next moveTo starts anew whatever its key.
    void stop()
    {
        m_cancel.cancel();
        m_key.reset();
    }
    const CancellationToken& token() const { return m_cancel; }

private:
    std::optional<QString> m_key;
    CancellationToken m_cancel;
};

} // namespace tessary
