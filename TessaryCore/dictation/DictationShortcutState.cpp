/*
 * Tracks one recording driven by two inputs, a held key and a hands-free toggle, and answers each
 * change with at most one command. A held recording stops on release, unless a toggle during it
 * has made it hands-free.
 */
#include "TessaryCore/dictation/DictationShortcutState.h"

namespace tessary {

std::optional<DictationShortcutState::Action> DictationShortcutState::hold(bool down)
{
    if (down == held)
        return std::nullopt;
    held = down;
    if (down) {
        // Pressing during a hands-free recording leaves it running.
        if (active)
            return std::nullopt;
        active = true;
        handsFree = false;
        return Action::begin;
    }
    if (!active || handsFree)
        return std::nullopt;
    active = false;
    return Action::stop;
}

std::optional<DictationShortcutState::Action> DictationShortcutState::toggle()
{
    if (!active) {
        active = true;
        handsFree = true;
        return Action::begin;
    }
    if (handsFree) {
        // This clears `held` too, so the later release of a key still down matches the stored
        // state and does nothing.
        reset();
        return Action::stop;
    }
    handsFree = true;
    return std::nullopt;
}

void DictationShortcutState::reset()
{
    *this = DictationShortcutState{};
}

std::optional<DictationShortcutState::Action> DictationShortcutState::abort()
{
    const bool wasActive = active;
    reset();
    return wasActive ? std::optional(Action::cancel) : std::nullopt;
}

} // namespace tessary
