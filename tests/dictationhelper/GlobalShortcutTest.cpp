/*
 * Tests the shortcut rules at two levels. A table of key sequences runs through decideShortcut,
 * which gets a state kept across the steps of a case, and every decision is compared with the
 * expected one. A GlobalShortcut is then driven through a keyboard hook that only records, to see
 * which keys it asks for at each moment and which actions reach its callback. Both tests build
 * their events with the same small helpers and need no keyboard or display server.
 */
#include "QuibbDictation/shortcut/GlobalShortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessary::test {
namespace {

using Action = DictationShortcutState::Action;
using Kind = ShortcutKeyEvent::Kind;
using Key = ShortcutKeyEvent::Key;
using Mods = ShortcutKeyEvent::Modifiers;

// `m` is the set of modifiers held after the change, so press and release differ only there:
// mod(Key::globe, globe) is the press, mod(Key::globe, none) the release.
ShortcutKeyEvent mod(Key key, Mods m)
{
    return {Kind::modifiersChanged, key, false, m};
}
ShortcutKeyEvent down(Key key, Mods m = {}, bool repeat = false)
{
    return {Kind::keyDown, key, repeat, m};
}
ShortcutKeyEvent up(Key key, Mods m = {})
{
    return {Kind::keyUp, key, false, m};
}

const Mods none{};
const Mods globe{.globe = true};
// Right Alt sets both flags, while the cases write left Alt as `alt` alone; `rightAlt` is what
// tells the two sides apart.
const Mods rightAlt{.alt = true, .rightAlt = true};
const Mods control{.control = true};
const Mods controlAlt{.control = true, .alt = true};

struct Step {
    ShortcutKeyEvent event;
    bool swallow;
    // Always compared: nullopt here means that the event must cause no action.
    std::optional<Action> action;
    // Unlike `action`, nullopt here means "not checked". The default lets a step leave the field
    // out.
    std::optional<bool> handsFree = std::nullopt;
};

struct Case {
    std::string name;
    DictationTrigger trigger;
    // Holds for the whole case and does not follow the actions: a case may begin a take and still
    // pass false at every step.
    bool busy;
    std::vector<Step> steps;
};

TEST(GlobalShortcutTest, DecidesEveryEventByTheTriggerRules)
{
    // The order of steps matters, since the same event can give different decisions. In the
    // hands-free case the first globe press begins, Space makes the take hands-free, and the
    // second globe press does nothing because the take still runs; only Space with the trigger
    // then stops it.
    const std::vector<Case> cases{
        {"globe held and released begins then stops",
         DictationTrigger::globe,
         false,
         {{mod(Key::globe, globe), false, Action::begin}, {mod(Key::globe, none), false, Action::stop}}},
        {"globe with Shift or Control begins nothing",
         DictationTrigger::globe,
         false,
         {{mod(Key::shift, Mods{.shift = true}), false, std::nullopt},
          {mod(Key::globe, Mods{.shift = true, .globe = true}), false, std::nullopt},
          {mod(Key::globe, Mods{.control = true, .globe = true}), false, std::nullopt}}},
        {"Space while held goes hands-free; release keeps recording; trigger+Space stops",
         DictationTrigger::globe,
         false,
         {{mod(Key::globe, globe), false, Action::begin},
          {down(Key::space, globe), true, std::nullopt, true},
          {up(Key::space, globe), true, std::nullopt},
          {mod(Key::globe, none), false, std::nullopt},
          {mod(Key::globe, globe), false, std::nullopt},
          {down(Key::space, globe), true, Action::stop, false}}},
        {"trigger+Space from idle begins hands-free at once",
         DictationTrigger::globe,
         false,
         {{down(Key::space, globe), true, Action::begin, true}}},
        {"a letter typed with the held trigger cancels and reaches the application",
         DictationTrigger::globe,
         false,
         {{mod(Key::globe, globe), false, Action::begin},
          {down(Key::other, globe), false, Action::cancel},
          {mod(Key::globe, none), false, std::nullopt}}},
        {"a letter typed during a hands-free take reaches the application and leaves the take running",
         DictationTrigger::globe,
         false,
         {{mod(Key::globe, globe), false, Action::begin},
          {down(Key::space, globe), true, std::nullopt, true},
          {mod(Key::globe, none), false, std::nullopt},
          {down(Key::other), false, std::nullopt},
          {up(Key::other), false, std::nullopt},
          {down(Key::other, globe), false, std::nullopt},
          {down(Key::space, globe), true, Action::stop, false}}},
        {"Escape while idle and not busy passes",
         DictationTrigger::globe,
         false,
         {{down(Key::escape), false, std::nullopt}, {up(Key::escape), false, std::nullopt}}},
        {"Escape while busy is taken and cancels; its release is taken too",
         DictationTrigger::globe,
         true,
         {{down(Key::escape), true, Action::cancel}, {up(Key::escape), true, std::nullopt}}},
        {"auto-repeated Space toggles once",
         DictationTrigger::globe,
         false,
         {{mod(Key::globe, globe), false, Action::begin},
          {down(Key::space, globe), true, std::nullopt, true},
          {down(Key::space, globe, true), true, std::nullopt},
          {down(Key::space, globe, true), true, std::nullopt}}},
        {"Space without the trigger passes", DictationTrigger::globe, false, {{down(Key::space), false, std::nullopt}}},
        {"Control then Option begins; releasing either stops",
         DictationTrigger::controlOption,
         false,
         {{mod(Key::control, control), false, std::nullopt},
          {mod(Key::leftAlt, controlAlt), false, Action::begin},
          {mod(Key::control, Mods{.alt = true}), false, Action::stop}}},
        {"right Alt is the right-Option trigger; left Alt is not",
         DictationTrigger::rightOption,
         false,
         {{mod(Key::leftAlt, Mods{.alt = true}), false, std::nullopt},
          {mod(Key::leftAlt, none), false, std::nullopt},
          {mod(Key::rightAlt, rightAlt), false, Action::begin},
          {mod(Key::rightAlt, none), false, Action::stop}}},
        {"right Alt with Control begins nothing",
         DictationTrigger::rightOption,
         false,
         {{mod(Key::rightAlt, Mods{.control = true, .alt = true, .rightAlt = true}), false, std::nullopt}}},
        {"losing the hook during a take cancels; the next press begins",
         DictationTrigger::globe,
         false,
         {{mod(Key::globe, globe), false, Action::begin},
          {ShortcutKeyEvent{Kind::hookLost}, false, Action::cancel},
          {mod(Key::globe, none), false, std::nullopt},
          {mod(Key::globe, globe), false, Action::begin}}},
    };
    for (const Case& c : cases) {
        // A fresh state for each case keeps a take left running by one, such as the auto-repeat
        // case, out of the next.
        DictationShortcutState state;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const ShortcutDecision decision = decideShortcut(state, c.busy, c.trigger, step.event);
            // A mismatch does not end the loop, so one wrong decision can make later steps of the
            // same case fail too; look at the lowest step number first. Steps count from 0.
            EXPECT_EQ(decision.swallow, step.swallow) << c.name << " step " << i;
            EXPECT_EQ(decision.action, step.action) << c.name << " step " << i;
            // Asks whether an expectation is present, not whether it is true: the steps that stop
            // a take expect false, and that is compared as well.
            if (step.handsFree) {
                EXPECT_EQ(decision.handsFree, step.handsFree) << c.name << " step " << i;
            }
        }
    }
}

// Takes keys only while the trigger is held (Space) or a take runs (Escape).
class RecordingHook : public KeyboardHook {
public:
    bool start(std::function<void(const ShortcutKeyEvent&)> handler) override
    {
        handler_ = std::move(handler);
        running_ = true;
        return true;
    }
    void stop() override { running_ = false; }
    bool running() const override { return running_; }
    // Each call replaces both flags, so they show the latest request and not a history.
    void take(bool space, bool escape) override
    {
        this->space = space;
        this->escape = escape;
    }
    // Runs the handler before returning, so a test can check the effects on the next line without
    // waiting. It needs an earlier start(): an empty std::function throws when called.
    void feed(const ShortcutKeyEvent& event) { handler_(event); }

    bool space = false;
    bool escape = false;

private:
    std::function<void(const ShortcutKeyEvent&)> handler_;
    bool running_ = false;
};

TEST(GlobalShortcutTest, GrabsSpaceAndEscapeOnlyWhileNeeded)
{
    auto hook = std::make_shared<RecordingHook>();
    GlobalShortcut shortcut(hook);
    std::vector<Action> actions;
    shortcut.action = [&](Action a) { actions.push_back(a); };
    ASSERT_TRUE(shortcut.start());
    // While idle, both keys belong to the other applications.
    EXPECT_FALSE(hook->space || hook->escape);
    hook->feed(mod(Key::globe, globe));
    EXPECT_TRUE(hook->space);
    EXPECT_TRUE(hook->escape);
    // Set before the trigger is released, so that Escape stays taken after the release. Space
    // depends on the held trigger alone and is given back.
    shortcut.setBusy(true);
    hook->feed(mod(Key::globe, none));
    EXPECT_FALSE(hook->space);
    EXPECT_TRUE(hook->escape) << "a running take keeps Escape";
    // No key event follows, so setBusy itself has to pass the change on to the hook.
    shortcut.setBusy(false);
    EXPECT_FALSE(hook->escape);
    // Compares the whole list in order, which also shows that neither setBusy call caused an
    // action.
    EXPECT_EQ(actions, (std::vector<Action>{Action::begin, Action::stop}));

    // The trigger changes without a restart. The globe press that follows would have begun a take
    // before, so a count still at 2 shows that it is now ignored.
    shortcut.setTrigger(DictationTrigger::rightOption);
    hook->feed(mod(Key::globe, globe));
    EXPECT_EQ(actions.size(), 2u) << "the old trigger no longer counts";
}

} // namespace
} // namespace tessary::test
