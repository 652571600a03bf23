/*
 * Turns keyboard events into dictation actions. The hook hands events to receive(), which runs
 * them with the state, the busy flag and the trigger through decideShortcut(), then updates the
 * hook's grabs and reports the result through handsFreeChanged and action. start() gives the hook
 * its trigger before starting it, and stop() also clears the state.
 */
#include "QuibbDictation/shortcut/GlobalShortcut.h"

namespace tessary {

namespace {

using Key = ShortcutKeyEvent::Key;
using Kind = ShortcutKeyEvent::Kind;

// The trigger is down: its own keys, without Shift or the desktop's Command.
bool triggerDown(DictationTrigger trigger, const ShortcutKeyEvent::Modifiers& m)
{
    if (m.shift || m.super)
        return false;
    switch (trigger.value()) {
    case DictationTrigger::globe: return m.globe && !m.control && !m.alt;
    case DictationTrigger::rightOption: return m.rightAlt && !m.control;
    case DictationTrigger::controlOption: return m.control && m.alt;
    }
    return false;
}

// Only the trigger's own key changes its state; for Control + Option either key does.
bool isTriggerKey(DictationTrigger trigger, Key key)
{
    switch (trigger.value()) {
    case DictationTrigger::globe: return key == Key::globe;
    case DictationTrigger::rightOption: return key == Key::rightAlt;
    // Every modifier event is judged here, so Shift pressed while Control and Option are down also
    // reads as the trigger going up.
    case DictationTrigger::controlOption: return true;
    }
    return false;
}

} // namespace

ShortcutDecision decideShortcut(DictationShortcutState& state, bool busy, DictationTrigger trigger,
                                const ShortcutKeyEvent& event)
{
    ShortcutDecision decision;
    if (event.kind == Kind::hookLost) {
        decision.action = state.abort();
        return decision;
    }
    if (event.kind == Kind::modifiersChanged) {
        if (isTriggerKey(trigger, event.key))
            decision.action = state.hold(triggerDown(trigger, event.modifiers));
        return decision;
    }
    if (event.key == Key::space && (state.held || triggerDown(trigger, event.modifiers))) {
        decision.swallow = true;
        // A held Space repeats: only its first press toggles, but the repeats and the release are
        // still kept from the application.
        if (event.kind == Kind::keyUp || event.repeat)
            return decision;
        std::optional<DictationShortcutState::Action> begun;
        // Space may carry the trigger in its modifiers while state.held is false, so the hold is
        // entered before the toggle.
        if (!state.held)
            begun = state.hold(true);
        const auto toggled = state.toggle();
        // Trigger+Space from idle begins once, then turns hands-free on.
        decision.action = begun ? begun : toggled;
        decision.handsFree = state.handsFree;
        return decision;
    }
    // Stands before the any-key rule so that Escape is swallowed, and also works hands-free or
    // with only busy set.
    if (event.key == Key::escape && (busy || state.active)) {
        decision.swallow = true;
        if (event.kind == Kind::keyDown) {
            state.reset();
            decision.action = DictationShortcutState::Action::cancel;
        }
        return decision;
    }
    if (event.kind == Kind::keyDown && state.active && !state.handsFree) {
        // A combination typed with the held trigger: the user meant a shortcut, not dictation.
        state.reset();
        decision.action = DictationShortcutState::Action::cancel;
    }
    return decision;
}

GlobalShortcut::GlobalShortcut(std::shared_ptr<KeyboardHook> hook) : hook_(std::move(hook)) { }

GlobalShortcut::~GlobalShortcut()
{
    if (hook_)
        hook_->stop();
}

bool GlobalShortcut::start()
{
    stop();
    if (!hook_)
        return false;
    hook_->setTrigger(trigger_);
    return hook_->start([this](const ShortcutKeyEvent& event) { receive(event); });
}

void GlobalShortcut::stop()
{
    if (hook_)
        hook_->stop();
    state.reset();
}

void GlobalShortcut::setBusy(bool busy)
{
    busy_ = busy;
    syncGrabs();
}

void GlobalShortcut::setTrigger(DictationTrigger trigger)
{
    if (trigger == trigger_)
        return;
    trigger_ = trigger;
    state.reset();
    // The hook may answer at once with hookLost, as the X11 one does when its new grab fails;
    // receive() then already reads the new trigger and a reset state.
    if (hook_)
        hook_->setTrigger(trigger);
    syncGrabs();
}

void GlobalShortcut::syncGrabs()
{
    // Space is wanted only during a hold, Escape for the whole take: trigger up with busy set
    // gives take(false, true).
    if (hook_ && hook_->running())
        hook_->take(state.held, busy_ || state.active);
}

void GlobalShortcut::receive(const ShortcutKeyEvent& event)
{
    const ShortcutDecision decision = decideShortcut(state, busy_, trigger_, event);
    syncGrabs();
    if (decision.handsFree)
        handsFreeChanged(*decision.handsFree);
    if (decision.action)
        action(*decision.action);
}

} // namespace tessary
