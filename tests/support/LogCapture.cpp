/*
 * Diverts matching log messages to the last registered capture; the first capture installs the
 * shared handler and the last one to go restores the previous handler.
 */
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <vector>

namespace tessary::test {

namespace {
// The newest capture receives the lines; fixtures may start a new one before dropping the old.
std::vector<std::function<void(const QString&)>*> captures;
QtMessageHandler original = nullptr;
} // namespace

LogCapture::LogCapture(std::function<void(const QString&)> line) : line_(std::move(line))
{
    if (captures.empty())
        original = qInstallMessageHandler(&LogCapture::handle);
    captures.push_back(&line_);
}

LogCapture::~LogCapture()
{
    // Removal goes by address, not by popping, so captures may end in any order: with A then B,
    // dropping A leaves B receiving.
    captures.erase(std::remove(captures.begin(), captures.end(), &line_), captures.end());
    if (captures.empty())
        qInstallMessageHandler(original);
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The 8 covers the dot too: "tessary.net" matches, plain "tessary" does not.
    if (!captures.empty() && context.category && qstrncmp(context.category, "tessary.", 8) == 0) {
        (*captures.back())(message);
        return;
    }
    if (original)
        original(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace tessary::test
