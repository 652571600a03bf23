#pragma once

#include <QString>

#include <optional>

namespace tessary {

// The general pasteboard, as the application uses it.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces the contents with one plain-text item. A sensitive item is marked so clipboard
    // managers keep it out of their history and don't sync it to other devices.
    virtual void setText(const QString& text, bool sensitive) = 0;
    virtual std::optional<QString> text() const = 0;
    virtual void clear() = 0;

    // The desktop clipboard (QClipboard).
    static Pasteboard& system();
};

} // namespace tessary
