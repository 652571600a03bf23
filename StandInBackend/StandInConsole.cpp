/*
 * Writes lines to standard output and standard error, giving up a line and counting it when the
 * other end is not ready to take it. The constructor looks at what kind of descriptor it has and
 * chooses how writeLine() avoids waiting. escaped() turns text into a form that stays on one line
 * and shows its control characters.
 */
#include "StandInBackend/StandInConsole.h"

#include <QList>

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::standin {

StandInConsole::StandInConsole(int fd) : fd_(fd)
{
    // A descriptor that cannot be examined keeps the defaults and gets plain writes.
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return;
    if (S_ISSOCK(info.st_mode)) {
        socket_ = true;
    } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        // A description of our own, so the shell that shares this terminal or pipe is left blocking.
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
        // O_NONBLOCK belongs to the open file description, which a dup() would share, so the path
        // is opened afresh.
        const int own = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (own >= 0) {
            fd_ = own;
            ownsFd_ = true;
        } else {
            // The shared descriptor stays in use and may block, so writeLine() polls it first.
            pollFirst_ = true;
        }
    }
    // A regular file takes every write without waiting.
}

StandInConsole::~StandInConsole()
{
    if (ownsFd_)
        ::close(fd_);
}

StandInConsole& StandInConsole::out()
{
    static StandInConsole console(STDOUT_FILENO);
    return console;
}

StandInConsole& StandInConsole::err()
{
    static StandInConsole console(STDERR_FILENO);
    return console;
}

QString StandInConsole::escaped(QStringView text, qsizetype maxCharacters)
{
    QString out;
    out.reserve(maxCharacters < 0 ? text.size() : std::min(text.size(), maxCharacters + 1));
    QString piece;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        switch (c) {
        case U'\n': piece = QStringLiteral("\\n"); break;
        case U'\r': piece = QStringLiteral("\\r"); break;
        case U'\t': piece = QStringLiteral("\\t"); break;
        case U'\\': piece = QStringLiteral("\\\\"); break;
        default:
            if (c < 0x80 && category == QChar::Other_Control)
                piece = QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
            else if (category == QChar::Other_Control || category == QChar::Other_Format
                     || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
                     || category == QChar::Other_Surrogate)
                piece = QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
            else
                piece = QString::fromUcs4(&c, 1);
        }
        // An escape is never cut in half: with a limit of 5, "abcd" and a newline give "abcd" and
        // the ellipsis, which may exceed the limit by one.
        if (maxCharacters >= 0 && out.size() + piece.size() > maxCharacters) {
            out += u'\u2026';
            break;
        }
        out += piece;
    }
    return out;
}

bool StandInConsole::writeLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    qsizetype written = 0;
    while (written < bytes.size()) {
        pollfd ready{fd_, POLLOUT, 0};
        if (pollFirst_ && ::poll(&ready, 1, 0) != 1) {
            ++dropped_;
            return false;
        }
        const char* from = bytes.constData() + written;
        const size_t left = size_t(bytes.size() - written);
        // A socket is told per call not to wait, and not to raise SIGPIPE when its peer has gone.
        const ssize_t n = socket_ ? ::send(fd_, from, left, MSG_DONTWAIT | MSG_NOSIGNAL) : ::write(fd_, from, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ++dropped_;
            return false;
        }
        written += n;
    }
    return true;
}

} // namespace tessary::standin
