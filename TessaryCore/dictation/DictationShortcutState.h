#pragma once

#include <optional>

namespace tessary {

// Turns changes of the trigger key, the hands-free toggle and aborts into begin, stop
// and cancel commands. No value means the caller does nothing.
struct DictationShortcutState {
    enum class Action { begin, stop, cancel };

    bool held = false; // the trigger key is down, as last reported
    bool active = false; // a recording is running
    bool handsFree = false; // the recording goes on after the key is released

    bool operator==(const DictationShortcutState&) const = default;

    // `down` is true while the trigger key is pressed; a repeated report does nothing.
    std::optional<Action> hold(bool down);
    std::optional<Action> toggle();
    void reset();
    // Clears everything; cancel only when a recording was running.
    std::optional<Action> abort();
};

} // namespace tessary
