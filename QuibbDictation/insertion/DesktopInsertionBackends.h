#pragma once

#include "QuibbDictation/insertion/FocusedInsertion.h"

#include <QObject>

typedef struct _XDisplay Display;
typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEventListener AtspiEventListener;

namespace tessary {

// The accessibility bus through AT-SPI: the focused element of the active window, its Text
// interface, and whether accessibility is switched on for the session (org.a11y.Status).
class AtspiAccessibility : public AccessibilityBackend {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;

    bool trusted() override;
    std::optional<AccessibleFocus> focus() override;
    std::optional<AccessibleFocus> lastFocus() override;
    std::optional<DictationInsertionPolicy::Range> selection(const AccessibleFocus& element) override;
    std::optional<QString> text(const AccessibleFocus& element) override;
    bool editable(const AccessibleFocus& element) override;
    bool replace(const AccessibleFocus& element, DictationInsertionPolicy::Range range, const QString& text) override;

    // Asks the session to switch accessibility on (what "trust" means here).
    static void requestTrust();

    // The element the session's focus events last named, taken when it still has the focus.
    void focused(AtspiAccessible* element);

private:
    AtspiAccessible* find(const AccessibleFocus& element) const;
    void remember(AtspiAccessible* element);
    std::optional<AccessibleFocus> describe(AtspiAccessible* found);

    bool ready_ = false;
    AtspiEventListener* listener_ = nullptr;
    AtspiAccessible* evented_ = nullptr;
    AtspiAccessible* last_ = nullptr;
    AtspiAccessible* lastFocused_ = nullptr; // the latest element an event or a look found focused
    AccessibleFocus lastFocus_;
};

// The clipboard through QClipboard and the paste keystroke through XTest.
class QtPaste : public QObject, public PasteBackend {
    Q_OBJECT
public:
    QtPaste();
    ~QtPaste() override;

    std::optional<ClipboardSnapshot> save(qsizetype limit) override;
    bool write(const QString& text) override;
    quint64 changeCount() const override { return changes_; }
    void restore(const ClipboardSnapshot& snapshot) override;
    void control(bool down) override;
    void shift(bool down) override;
    void v(bool down) override;
    bool canPress() const override { return display_ != nullptr; }

private:
    void key(unsigned long keysym, bool down);

    quint64 changes_ = 0;
    bool writing_ = false;
    Display* display_ = nullptr;
};

} // namespace tessary
