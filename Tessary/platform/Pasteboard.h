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
    // Whether the last `setText` of this program, with `text`, is still what the pasteboard holds. Known
    // without asking the program that owns the contents, which may never answer; a pasteboard whose
    // `text()` never waits may simply compare it.
    virtual bool stillHolds(const QString& text) const { return this->text() == text; }

    // The desktop clipboard (QClipboard).
    static Pasteboard& system();
};

} // namespace tessary
