#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tessary {

// Speaks a short status text to screen-reader users.
struct AccessibilityAnnouncer {
    using Sink = std::function<void(QWidget* source, const QString& text)>;

    static void announce(QWidget* source, const QString& text);
    // Replaces where announcements go (tests listen here); an empty sink restores the default.
    static void setSink(Sink sink);
};

} // namespace tessary
