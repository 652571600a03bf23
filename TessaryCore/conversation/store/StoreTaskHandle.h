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

    bool isCancelled() const { return cancelled_; }

    void cancel()
    {
        if (cancelled_)
            return;
        cancelled_ = true;
        auto hooks = std::move(hooks_);
        hooks_.clear();
        for (auto& hook : hooks)
            hook.second();
    }

    // Runs `hook` on cancellation, or at once when already cancelled. The returned key lets
    // a waiter that finished first take its hook back, so long-lived work does not pile them up.
    quint64 onCancel(std::function<void()> hook)
    {
        if (cancelled_) {
            hook();
            return 0;
        }
        hooks_.emplace_back(++lastKey_, std::move(hook));
        return lastKey_;
    }

    void forget(quint64 key)
    {
        std::erase_if(hooks_, [key](const auto& hook) { return hook.first == key; });
    }

private:
    bool cancelled_ = false;
    quint64 lastKey_ = 0;
    std::vector<std::pair<quint64, std::function<void()>>> hooks_;
};

using StoreTask = std::shared_ptr<StoreTaskHandle>;

} // namespace tessary
