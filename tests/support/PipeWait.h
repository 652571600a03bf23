#pragma once

#include <QFile>
#include <QStringList>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <unistd.h>

namespace tessary::test {

// Runs `work` on a thread of its own and answers whether it returned without waiting on one of the
// named pipes. Work that still waits after a minute (which only an open or a read of a pipe does) is
// let go by opening each pipe's other end, so that a fault fails the test instead of holding it.
inline bool returnsWithoutWaitingOnPipes(const QStringList& pipes, const std::function<void()>& work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::minutes(1)) == std::future_status::ready) {
        done.get();
        return true;
    }
    for (const QString& pipe : pipes) {
        // A writer lets a waiting open go; with no reader there, the open fails and nothing waits.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    done.get();
    return false;
}

} // namespace tessary::test
