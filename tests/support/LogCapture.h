#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace tessary::test {

// While alive, hands every console line of our own categories ("tessary.…") to `line` instead of
// standard error; other messages keep going where they went. The newest capture alive gets them.
class LogCapture {
public:
    explicit LogCapture(std::function<void(const QString&)> line);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    std::function<void(const QString&)> line_;
};

} // namespace tessary::test
