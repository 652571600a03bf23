/*
 * Turns SIGTERM and SIGINT into a normal quit. The signal handler only writes the signal's number
 * to a socket pair; the notifier on the other end runs drain() from the event loop, where Qt calls
 * are allowed.
 */
#include "Tessary/platform/UnixSignalQuit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessary {

namespace {

int g_fds[2] = {-1, -1};

void onSignal(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    const ssize_t written = ::write(g_fds[0], &byte, 1);
    (void)written;
}

} // namespace

UnixSignalQuit::UnixSignalQuit(QObject* parent) : QObject(parent)
{
    // While one instance holds the pair, a second installs nothing.
    if (g_fds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_fds[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UnixSignalQuit::drain);

    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

UnixSignalQuit::~UnixSignalQuit()
{
    if (!notifier_)
        return;
    // Default handling returns before the descriptors close, so a later signal can't write to a
    // closed one.
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void UnixSignalQuit::drain()
{
    unsigned char byte = 0;
    // Ends once the non-blocking socket is empty; SIGTERM arrives as 15.
    while (::read(g_fds[1], &byte, 1) == 1) {
        emit received(byte);
        QCoreApplication::quit();
    }
}

} // namespace tessary
