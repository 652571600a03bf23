#include "StandInBackend/StandInConsole.h"

#include <QList>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::standin {

StandInConsole::StandInConsole(int fd) : fd_(fd)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return;
    if (S_ISSOCK(info.st_mode)) {
        socket_ = true;
    } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        // A description of our own, so the shell that shares this terminal or pipe is left blocking.
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
        const int own = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (own >= 0) {
            fd_ = own;
            ownsFd_ = true;
        } else {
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

QString StandInConsole::escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'\n': out += QLatin1String("\\n"); continue;
        case U'\r': out += QLatin1String("\\r"); continue;
        case U'\t': out += QLatin1String("\\t"); continue;
        case U'\\': out += QLatin1String("\\\\"); continue;
        default: break;
        }
        const QChar::Category category = QChar::category(c);
        if (c < 0x80 && category == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (category == QChar::Other_Control || category == QChar::Other_Format
                 || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
                 || category == QChar::Other_Surrogate)
            out += QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += QString::fromUcs4(&c, 1);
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
