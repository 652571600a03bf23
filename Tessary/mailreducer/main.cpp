// Brings one mail's HTML to the reader's safe subset for the application, in a process of its own:
// the HTML5 parser cannot be stopped once it runs, and some markup costs it the square of its size,
// so the application stops this process when it passes its time or memory budget. Standard input:
// the markup as UTF-8. Standard output: the reduced mail (ReducedMail::write).
#include "Tessary/mailreducer/ReducedMail.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

// Larger than any mail the application hands over; more is not read.
constexpr qsizetype maxInputBytes = 16 * 1024 * 1024;

} // namespace

int main()
{
    QByteArray input;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        input.append(chunk, got);
        if (input.size() > maxInputBytes)
            return 2;
    }
    const QByteArray out = tessary::MailReduction::reduce(input).write();
    const char* data = out.constData();
    qsizetype left = out.size();
    while (left > 0) {
        const size_t written = std::fwrite(data, 1, size_t(left), stdout);
        if (written == 0)
            return 3;
        data += written;
        left -= qsizetype(written);
    }
    return std::fflush(stdout) == 0 ? 0 : 3;
}
