#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessary {

// The handle the conversation store keeps of work it started. Cancelling marks the work
// so it stops at its next check and runs the hooks that interrupt what it waits on
// (an open event stream, a pending wait). Handles compare by identity.
class StoreTaskHandle {
public:
    static std::shared_ptr<StoreTaskHandle> make() { return std::make_shared<StoreTaskHandle>(); }

    bool isCancelled() const { return m_cancelled; }

    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        auto hooks = std::move(m_hooks);
        m_hooks.clear();
        for (auto& hook : hooks)
            hook.second();
    }

    // Runs `hook` on cancellation, or at once when already cancelled. The returned key lets
    // a waiter that finished first take its hook back, so long-lived work does not pile them up.
    quint64 onCancel(std::function<void()> hook)
    {
        if (m_cancelled) {
            hook();
            return 0;
        }
        m_hooks.emplace_back(++m_lastKey, std::move(hook));
        return m_lastKey;
    }

    void forget(quint64 key)
    {
        std::erase_if(m_hooks, [key](const auto& hook) { return hook.first == key; });
    }

private:
    bool m_cancelled = false;
    quint64 m_lastKey = 0;
    std::vector<std::pair<quint64, std::function<void()>>> m_hooks;
};

using StoreTask = std::shared_ptr<StoreTaskHandle>;

} // namespace tessary
