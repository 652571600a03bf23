/*
 * Sends each line to the installed writer, or to standard error, flushed at once, when none is
 * set.
 */
#include "Tessary/shell/ConsoleLog.h"

#include <cstdio>

namespace tessary {

namespace {
std::function<void(const QString&)>& writer()
{
    static std::function<void(const QString&)> w;
    return w;
}
} // namespace

void ConsoleLog::line(const QString& text)
{
    if (writer()) {
        writer()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

std::function<void(const QString&)> ConsoleLog::setWriter(std::function<void(const QString&)> w)
{
    // Returning the previous writer lets a caller put it back afterwards.
    return std::exchange(writer(), std::move(w));
}

} // namespace tessary
