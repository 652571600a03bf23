#pragma once

#include "QuibbDictation/shortcut/GlobalShortcut.h"

#include <QSocketNotifier>

#include <bitset>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;

namespace tessary {

// The shortcut on an X11 session. Only the trigger's own keys are grabbed, each with the modifiers
// its rules allow (and Caps or Num Lock), and the grab lets the key go on at once to the focused
// window, so Right Alt still works as AltGr and a trigger used in another combination still
// reaches the application. While the trigger is held, and only then, XInput2 raw key events show
// the other keys without taking them, for the rule that another key cancels. Space and Escape are
// grabbed on the root window only while asked to. The "globe" trigger is the Menu key, since the
// Fn key never reaches X11; like the globe key it reaches no application.
class X11KeyboardHook : public KeyboardHook {
public:
    X11KeyboardHook();
    ~X11KeyboardHook() override;

    bool start(std::function<void(const ShortcutKeyEvent&)> handler) override;
    void stop() override;
    bool running() const override { return display_ != nullptr; }
    void take(bool space, bool escape) override;
    void setTrigger(DictationTrigger trigger) override;
    // The program of the window the server gives the keyboard's focus to (its _NET_WM_PID). A kept
    // Menu key grabs the keyboard, and that window takes itself for unfocused until the release.
    std::optional<qint64> focusOwner() override;

    // Whether this session can have the shortcut at all.
    static bool available();
    // Whether the keys of the whole session are read now: only while the trigger is held.
    bool watchingAllKeys() const { return watching_; }

private:
    struct Grab {
        unsigned keycode = 0;
        unsigned modifiers = 0;
    };

    void read();
    void grab(unsigned keycode, bool on, bool& current);
    // Grabs the chosen trigger's keys; false when none could be grabbed.
    bool grabTrigger();
    void ungrabTrigger();
    void regrab();
    // Every key code the trigger's keys have in the current layout.
    std::vector<unsigned> triggerCodes() const;
    bool isTriggerGrab(unsigned keycode) const;
    void triggerPressed(unsigned keycode, unsigned long time);
    void watch(bool on);
    // The trigger's combination is no longer down: the other keys are nobody's business again.
    bool triggerReleased() const;
    ShortcutKeyEvent::Modifiers modifiersOf(unsigned state) const;
    void deliver(ShortcutKeyEvent::Key key, bool down, bool repeat);
    // A key seen while the trigger is held.
    void watched(unsigned keycode, bool down, bool repeat);

    Display* display_ = nullptr;
    int opcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const ShortcutKeyEvent&)> handler_;
    DictationTrigger trigger_ = DictationTrigger::globe;
    std::vector<Grab> grabs_;
    std::vector<unsigned> codes_;
    bool watching_ = false;
    ShortcutKeyEvent::Modifiers modifiers_{};
    bool leftAlt_ = false;
    bool spaceTaken_ = false;
    bool escapeTaken_ = false;
    bool keeping_ = false; // the Menu key's press was kept: the keyboard is ours until its release
    std::bitset<256> down_; // keys down as the core events told, for their repeats
    unsigned space_ = 0;
    unsigned escape_ = 0;
};

} // namespace tessary
