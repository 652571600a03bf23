#pragma once

#include "TessaryCore/dictation/DictationShortcutState.h"
#include "TessaryCore/dictation/DictationTrigger.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tessary {

// One keyboard event as the helper sees it, whatever window has the focus.
struct ShortcutKeyEvent {
    enum class Kind { keyDown, keyUp, modifiersChanged, hookLost };
    // Keys that matter; every modifier key arrives as `modifiersChanged`.
    enum class Key { other, space, escape, globe, rightAlt, leftAlt, control, shift, super };
    // The modifiers down after the event.
    struct Modifiers {
        bool shift = false;
        bool control = false;
        bool alt = false; // either Alt key
        bool rightAlt = false;
        bool super = false; // the desktop's Command
        bool globe = false; // the key that stands in for Fn / globe
    };

    Kind kind = Kind::keyDown;
    Key key = Key::other;
    bool repeat = false;
    Modifiers modifiers{};
};

// What to do with one event: whether it is kept from the focused application, and what it asks of
// the controller.
struct ShortcutDecision {
    bool swallow = false;
    std::optional<DictationShortcutState::Action> action{};
    std::optional<bool> handsFree{}; // the hands-free flag after a hands-free toggle
    bool operator==(const ShortcutDecision&) const = default;
};

// The trigger key's rules: hold to talk, add Space for hands-free, Escape cancels, any other key
// typed with the held trigger cancels. Pure: the state is the only thing it changes.
ShortcutDecision decideShortcut(DictationShortcutState& state, bool busy, DictationTrigger trigger,
                                const ShortcutKeyEvent& event);

// Watches the trigger's keys (and, while it is held, the other keys) and may take Space and Escape.
// Observing never takes a key; taking is asked for only while the trigger is held or a take runs.
class KeyboardHook {
public:
    virtual ~KeyboardHook() = default;
    // False when keys cannot be watched (no X11 display, or a Wayland session).
    virtual bool start(std::function<void(const ShortcutKeyEvent&)> handler) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Which keys to take from the focused application from now on.
    virtual void take(bool space, bool escape) = 0;
    // The trigger the rules will read; a hook that grabs only the trigger's keys grabs these.
    virtual void setTrigger(DictationTrigger) { }
    // The process whose window has the keyboard's focus as the display server has it, where the hook can
    // tell: while a grab of the hook holds the keyboard, that window counts itself unfocused.
    virtual std::optional<qint64> focusOwner() { return std::nullopt; }
};

// The global shortcut: feeds the hook's events through the rules and reports begin, stop and cancel.
class GlobalShortcut {
public:
    explicit GlobalShortcut(std::shared_ptr<KeyboardHook> hook);
    ~GlobalShortcut();

    std::function<void(DictationShortcutState::Action)> action = [](DictationShortcutState::Action) {};
    std::function<void(bool)> handsFreeChanged = [](bool) {};

    DictationShortcutState state;

    bool start();
    void stop();
    bool hasTap() const { return hook_ && hook_->running(); }

    bool busy() const { return busy_; }
    void setBusy(bool busy);
    DictationTrigger trigger() const { return trigger_; }
    // A different trigger clears the state.
    void setTrigger(DictationTrigger trigger);
    // The state changed from outside (a take ended or was cancelled): re-decide which keys to take.
    void syncGrabs();

    void receive(const ShortcutKeyEvent& event);

private:
    std::shared_ptr<KeyboardHook> hook_;
    bool busy_ = false;
    DictationTrigger trigger_ = DictationTrigger::globe;
};

} // namespace tessary
