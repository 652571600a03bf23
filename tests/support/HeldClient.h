#pragma once

#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Completion.h"

#include <QCoreApplication>
#include <QString>

#include <deque>
#include <exception>
#include <variant>

namespace tessary {

// A client whose every call waits for an answer the test releases, in whatever order it chooses.
class HeldClient {
public:
    QCoro::Task<QString> fetch()
    {
        Completion<QString> answer;
        held_.push_back(answer);
        co_return co_await answer;
    }
    // A call that also stops once `cancel` fires, as a transport's request does; its waiter resumes
    // from the event loop, after whatever fired the cancellation is done.
    QCoro::Task<QString> fetch(CancellationToken cancel)
    {
        Completion<QString> answer;
        held_.push_back(answer);
        cancel.onCancel([answer] { answer.fail(std::make_exception_ptr(CancellationError())); });
        co_return co_await answer;
    }
    QCoro::Task<> send()
    {
        Completion<bool> answer;
        held_.push_back(answer);
        co_await answer;
    }

    int pending() const { return int(held_.size()); }
    // Releases the call made `index`-th among those still held (0: the oldest).
    void answer(int index, QString value)
    {
        release(index).resolve(std::move(value));
        QCoreApplication::processEvents();
    }
    void fail(int index, std::exception_ptr failure)
    {
        release(index).fail(std::move(failure));
        QCoreApplication::processEvents();
    }
    void confirm(int index)
    {
        std::get<Completion<bool>>(take(index)).resolve(true);
        QCoreApplication::processEvents();
    }

private:
    using Held = std::variant<Completion<QString>, Completion<bool>>;
    Held take(int index)
    {
        Held held = held_[size_t(index)];
        held_.erase(held_.begin() + index);
        return held;
    }
    Completion<QString> release(int index) { return std::get<Completion<QString>>(take(index)); }

    std::deque<Held> held_;
};

} // namespace tessary
