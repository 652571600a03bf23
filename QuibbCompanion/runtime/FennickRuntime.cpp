#include "QuibbCompanion/runtime/FennickRuntime.h"

#include "QuibbCompanion/runtime/CompanionRuntime.h"
#include "Tessary/ui/style/ThemeTraitsSource.h"

#include <QApplication>
#include <QSettings>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace tessary {

namespace {

// Whole lines, written before the call returns; a reader that has gone only fails the write.
void writeOut(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

int FennickRuntime::run()
{
    // Writing to a pipe whose reader went away returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication::setQuitOnLastWindowClosed(false);
    CompanionRuntime::removeStaleDrops();

    auto* traits = new ThemeTraitsSource(QDBusConnection::sessionBus(), qApp);
    traits->start();
    QSettings settings;
    FennickPlugin plugin(Clock::system(), &settings, Theme::traits().reduceMotion);
    QObject::connect(traits, &ThemeTraitsSource::traitsChanged, &plugin.model(),
                     [&plugin](const ThemeTraits& t) { plugin.model().setReduceMotion(t.reduceMotion); });
    CompanionRuntime runtime(plugin, Clock::system(), {.write = writeOut, .quit = [] { QCoreApplication::quit(); }});
    runtime.start();

    // Standard input is read as it becomes readable, a chunk at a time.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &runtime, [&runtime, &input] {
        char buffer[65536];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0)
            input.setEnabled(false); // the end of input, or a pipe that broke
        runtime.read(n > 0 ? QByteArray(buffer, n) : QByteArray());
    });
    return QApplication::exec();
}

} // namespace tessary
