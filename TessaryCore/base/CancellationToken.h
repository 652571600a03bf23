#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tessary {

// Asks work that is waiting on something (a network reply, a timer) to stop now rather than at
// its next wake-up. Copies share one state. Callbacks run once, on the application's thread:
// inside cancel() when it is called there, else posted to it. A callback registered after
// cancellation runs at once. A default-constructed token can still be cancelled by its copies.
class CancellationToken {
public:
    bool isCancelled() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->cancelled;
    }

    void cancel() const
    {
        std::vector<std::pair<quint64, std::function<void()>>> callbacks;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->cancelled)
                return;
            state_->cancelled = true;
            callbacks = std::exchange(state_->callbacks, {});
        }
        auto run = [callbacks = std::move(callbacks)] {
            for (const auto& callback : callbacks)
                callback.second();
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            run();
        else
            QMetaObject::invokeMethod(app, run, Qt::QueuedConnection);
    }

    // Returns a key for removeCallback, or 0 when the callback already ran.
    quint64 onCancel(std::function<void()> callback) const
    {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->cancelled) {
                state_->callbacks.emplace_back(++state_->lastKey, std::move(callback));
                return state_->lastKey;
            }
        }
        callback();
        return 0;
    }

    // Takes back a callback whose work ended first, so it can no longer touch what it captured.
    void removeCallback(quint64 key) const
    {
        std::lock_guard lock(state_->mutex);
        std::erase_if(state_->callbacks, [key](const auto& callback) { return callback.first == key; });
    }

private:
    struct State {
        std::mutex mutex;
        bool cancelled = false;
        quint64 lastKey = 0;
        std::vector<std::pair<quint64, std::function<void()>>> callbacks;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tessary
