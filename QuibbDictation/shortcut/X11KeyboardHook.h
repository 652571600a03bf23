#pragma once

#include "QuibbDictation/shortcut/GlobalShortcut.h"

#include <QSocketNotifier>

#include <memory>

typedef struct _XDisplay Display;

namespace tessary {

// The shortcut on an X11 session: XInput2 raw key events show every key without taking it; Space
// and Escape are grabbed on the root window only while asked to. The "globe" trigger is the Menu
// key, since the Fn key never reaches X11. Modifier state is tracked from the raw events.
class X11KeyboardHook : public KeyboardHook {
public:
    X11KeyboardHook();
    ~X11KeyboardHook() override;

    bool start(std::function<void(const ShortcutKeyEvent&)> handler) override;
    void stop() override;
    bool running() const override { return m_display != nullptr; }
    void take(bool space, bool escape) override;

    // Whether this session can have the shortcut at all.
    static bool available();

private:
    void read();
    void grab(unsigned keycode, bool on, bool& current);

    Display* m_display = nullptr;
    int m_opcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(const ShortcutKeyEvent&)> m_handler;
    ShortcutKeyEvent::Modifiers m_modifiers{};
    bool m_leftAlt = false;
    bool m_spaceTaken = false;
    bool m_escapeTaken = false;
    unsigned m_space = 0;
    unsigned m_escape = 0;
};

} // namespace tessary
