/*
 * Turns the program's arguments into an ordered list of attachments, and reads standard input as
 * text when the arguments name nothing to share. Parsing only classifies: whether a file exists or
 * a link is acceptable is decided later, when ShareContent::load takes the list. Help and errors
 * come back as fields of the result, so the caller does the printing and exiting. Reading is a
 * coroutine and needs a running event loop to get past its first wait.
 */
#include "TessaryShare/ShareCommandLine.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tessary {

namespace {

// A desktop hands files over as file: addresses (%U) and links as they are; anything else is a path.
ShareAttachment positional(const QString& argument)
{
    const QUrl url(argument, QUrl::StrictMode);
    // A scheme of one letter counts as a path, so "c:notes.txt" becomes a file, while a longer
    // scheme makes the argument a link.
    const bool addressed = url.isValid() && url.scheme().size() > 1 && argument.contains(QLatin1Char(':'));
    if (!addressed)
        return ShareAttachment::ofFile(QFileInfo(argument).absoluteFilePath());
    if (url.isLocalFile())
        return ShareAttachment::ofFile(url.toLocalFile());
    return ShareAttachment::ofURL(argument);
}

} // namespace

QString ShareCommandLine::usage()
{
    return QStringLiteral("Usage: tessary-share [FILE | LINK]... [--text TEXT]... [--url LINK]...\n"
                          "Shares photos, PDFs, links and text with Quibb in one message. With nothing given, the\n"
                          "text comes from standard input. Exits 0 once the message was sent, 1 when cancelled.\n");
}

ShareCommandLine ShareCommandLine::parse(const QStringList& arguments, bool inputIsTerminal)
{
    ShareCommandLine line;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the first "--" is swallowed; after it even "--text" is a file name.
        if (options && argument == u"--") {
            options = false;
            continue;
        }
        if (options && (argument == u"-h" || argument == u"--help")) {
            line.help = true;
            return line;
        }
        if (options && argument.startsWith(u"--")) {
            // Splitting at the first '=' keeps later ones in the value: "--text=a=b" gives the
            // text "a=b".
            const qsizetype equals = argument.indexOf(u'=');
            const QString name = equals < 0 ? argument : argument.left(equals);
            if (name != u"--text" && name != u"--url") {
                line.error = QStringLiteral("Unknown option: ") + argument;
                return line;
            }
            QString value;
            if (equals >= 0) {
                value = argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, so "--text --url" shares the
                // text "--url".
                value = arguments[++i];
            } else {
                line.error = name + QStringLiteral(" needs a value");
                return line;
            }
            line.attachments.push_back(name == u"--text" ? ShareAttachment::ofText(value)
                                                         : ShareAttachment::ofURL(value));
            continue;
        }
        line.attachments.push_back(positional(argument));
    }
    // An empty value such as "--text=" still adds an attachment and so keeps standard input
    // unread.
    line.readsStandardInput = line.attachments.empty() && !inputIsTerminal;
    return line;
}

QCoro::Task<QString> ShareCommandLine::readStandardInput()
{
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0)
        ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
    QByteArray bytes;
    QSocketNotifier readable(STDIN_FILENO, QSocketNotifier::Read);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(inputDeadline);
    bool expired = false;
    // Connected before the wake-up below, so the flag is already set when the deadline ends a
    // wait.
    QObject::connect(&deadline, &QTimer::timeout, &readable, [&expired] { expired = true; });
    for (;;) {
        char buffer[65536];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            // The last chunk may run past the limit; the cut at the end takes off the excess.
            if (bytes.size() >= largestInput)
                break;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
        // Tested after the read, so input that arrived just before the deadline is still taken.
        if (expired)
            break;
        // Waits for more input or the deadline, whichever comes first.
        QTimer poke;
        // One await can't watch two signals, so both start this timer, and its timeout resumes the
        // loop. Being local to the round, it takes its connections with it.
        poke.setSingleShot(true);
        QObject::connect(&readable, &QSocketNotifier::activated, &poke, [&poke] { poke.start(0); });
        QObject::connect(&deadline, &QTimer::timeout, &poke, [&poke] { poke.start(0); });
        co_await qCoro(&poke, &QTimer::timeout);
    }
    co_return QString::fromUtf8(bytes.left(largestInput));
}

} // namespace tessary
