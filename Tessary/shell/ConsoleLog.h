#pragma once

#include <QString>

#include <functional>

namespace tessary {

// Console lines of the shell ("[AppDelegate] …"); never shown to the user. Tests capture them.
struct ConsoleLog {
    static void line(const QString& text);
    // Replaces the writer (none restores standard error); returns the previous one.
    static std::function<void(const QString&)> setWriter(std::function<void(const QString&)> writer);
};

} // namespace tessary
