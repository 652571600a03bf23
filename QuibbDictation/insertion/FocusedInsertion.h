#pragma once

#include "TessaryCore/dictation/DictationInsertionPolicy.h"
#include "TessaryCore/dictation/DictationMessage.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// The focused element of the session, named the way the accessibility bus names it.
struct AccessibleFocus {
    QString bus;
    QString path;
    qint64 pid = 0;
    bool secure = false; // a password field
    bool terminal = false; // pastes with Shift as well
    bool operator==(const AccessibleFocus& other) const { return bus == other.bus && path == other.path; }
};

// The accessibility bus as the insertion reads it. Every call is bounded (0.3 s) so a hung
// application cannot stall the helper.
class AccessibilityBackend {
public:
    virtual ~AccessibilityBackend() = default;
    // The bus answers: what "trusted for accessibility" means here.
    virtual bool trusted() = 0;
    virtual std::optional<AccessibleFocus> focus() = 0;
    // The element that had the focus last as far as the bus has told, whether it has it now or not; none
    // when unknown.
    virtual std::optional<AccessibleFocus> lastFocus() { return std::nullopt; }
    // The selection in UTF-16 units; a caret is an empty selection.
    virtual std::optional<DictationInsertionPolicy::Range> selection(const AccessibleFocus& element) = 0;
    virtual std::optional<QString> text(const AccessibleFocus& element) = 0;
    // Whether the element takes text through the bus itself (an editable text interface).
    virtual bool editable(const AccessibleFocus& element) = 0;
    // Puts `text` in place of `range` (UTF-16 units) through the bus; false when the element refused.
    virtual bool replace(const AccessibleFocus& element, DictationInsertionPolicy::Range range,
                         const QString& text) = 0;
};

// The clipboard as it was, every format's bytes.
using ClipboardSnapshot = std::vector<std::pair<QString, QByteArray>>;

// The clipboard and the paste keystroke.
class PasteBackend {
public:
    virtual ~PasteBackend() = default;
    // None when a format cannot be read or the whole exceeds `limit` bytes.
    virtual std::optional<ClipboardSnapshot> save(qsizetype limit) = 0;
    // Our text, marked for clipboard managers as secret; false when it could not be set.
    virtual bool write(const QString& text) = 0;
    // Raised by every change of the clipboard, ours included.
    virtual quint64 changeCount() const = 0;
    virtual void restore(const ClipboardSnapshot& snapshot) = 0;
    virtual void control(bool down) = 0;
    virtual void shift(bool down) = 0;
    virtual void v(bool down) = 0;
    // Whether the paste keys reach the session (no XTest under Wayland).
    virtual bool canPress() const = 0;
};

// Text typed as keys of the session, where the desktop lets the helper type (the RemoteDesktop
// portal's keyboard): the way in for a field without editable text where the paste keys cannot be pressed.
class TypingBackend {
public:
    virtual ~TypingBackend() = default;
    virtual bool available() = 0;
    // False when the desktop refused (the user declined) or the keyboard went away.
    virtual QCoro::Task<bool> type(QString text) = 0;
};

// The field that had the focus when a take began, and the paste into it at the end.
class FocusedInsertion {
public:
    static constexpr qsizetype clipboardLimit = 8 * 1024 * 1024;

    // None when nothing suitable has the focus: no accessibility, a password field, the helper
    // itself, or a field whose selection or text cannot be read. `focusOwner` is the process whose window
    // has the keyboard's focus as the display server has it: the trigger's own grab of the keyboard takes
    // the focus from that window, which may give it up before the field is read, and then the field
    // focused last is the one, when it is that process's.
    static std::optional<FocusedInsertion> capture(std::shared_ptr<AccessibilityBackend> accessibility,
                                                   std::shared_ptr<PasteBackend> paste,
                                                   std::shared_ptr<TypingBackend> typing = nullptr,
                                                   std::optional<qint64> focusOwner = std::nullopt);
    // The element focused, or the one `capture` would take, is a password field.
    static bool isSecureInput(AccessibilityBackend& accessibility, std::optional<qint64> focusOwner = std::nullopt);

    bool isCurrent() const;

    // Puts `text` in place of the captured selection, through the field's editable text where it has
    // one, else with the clipboard and the paste keys (Ctrl+Shift+V in a terminal), else where those keys
    // cannot be pressed typed through `typing`, and reads the field back. `valid` must keep
    // answering true; `beforePaste` runs once right before V goes down. The user's clipboard comes
    // back unless someone else changed it in the meantime.
    QCoro::Task<DictationMetric> insert(QString text, std::function<bool()> valid, std::function<void()> beforePaste);

    AccessibleFocus element;
    DictationInsertionPolicy::Range selection;
    QString value;

private:
    QCoro::Task<DictationMetric> readBack(QString expected, std::function<bool()> valid, std::function<void()> restore);

    std::shared_ptr<AccessibilityBackend> accessibility_;
    std::shared_ptr<PasteBackend> paste_;
    std::shared_ptr<TypingBackend> typing_;
};

} // namespace tessary
