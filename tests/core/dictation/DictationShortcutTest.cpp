/*
 * Checks the names of the shortcut triggers and the state machine that turns key presses and
 * toggles into recording actions. The state is three flags, and each operation changes them and
 * may return an action for the caller to carry out. One test applies a single operation to a
 * chosen state, and another runs several from the idle state, where the flags left by one step
 * decide what the next one does.
 */
#include "TessaryCore/dictation/DictationShortcutState.h"
#include "TessaryCore/dictation/DictationTrigger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tessary;
using Action = DictationShortcutState::Action;

namespace {

DictationShortcutState state(bool held, bool active, bool handsFree)
{
    return {held, active, handsFree};
}

// Shows the flags as 0 or 1 in failure messages.
std::string describe(const DictationShortcutState& s)
{
    return "held=" + std::to_string(s.held) + " active=" + std::to_string(s.active)
           + " handsFree=" + std::to_string(s.handsFree);
}

} // namespace

TEST(DictationTrigger, CasesRawValuesAndTitles)
{
    // The order is checked as well as the content, so reordering the cases fails here.
    const auto all = DictationTrigger::allCases();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], DictationTrigger::globe);
    EXPECT_EQ(all[1], DictationTrigger::rightOption);
    EXPECT_EQ(all[2], DictationTrigger::controlOption);

    // title() belongs to the class and not to its enumerators, hence the explicit conversion.
    EXPECT_EQ(DictationTrigger(DictationTrigger::globe).title(), QString::fromUtf16(u"Fn / \U0001F310"));
    EXPECT_EQ(DictationTrigger(DictationTrigger::rightOption).title(), "Right Option");
    EXPECT_EQ(DictationTrigger(DictationTrigger::controlOption).title(), "Control + Option");
    for (const DictationTrigger trigger : all) {
        EXPECT_EQ(trigger.id(), trigger.rawValue());
        EXPECT_EQ(DictationTrigger::fromRawValue(trigger.rawValue()), trigger);
    }
    EXPECT_EQ(DictationTrigger(DictationTrigger::rightOption).rawValue(), "rightOption");

    // The lookup is exact: different case, an underscore, a trailing space and an empty string all
    // yield no trigger.
    for (const char* raw : {"Globe", "right_option", "controlOption ", ""})
        EXPECT_FALSE(DictationTrigger::fromRawValue(QString::fromLatin1(raw))) << raw;
}

TEST(DictationShortcutState, EveryTransition)
{
    using Op = std::function<std::optional<Action>(DictationShortcutState&)>;
    // The wrappers give every operation the same signature, so that one table can hold them all.
    const Op down = [](DictationShortcutState& s) { return s.hold(true); };
    const Op up = [](DictationShortcutState& s) { return s.hold(false); };
    const Op toggle = [](DictationShortcutState& s) { return s.toggle(); };
    const Op abort = [](DictationShortcutState& s) { return s.abort(); };
    // reset() reports no action, so the wrapper supplies an empty one. That is the difference from
    // abort(), which clears the same flags but returns cancel if a recording was active.
    const Op reset = [](DictationShortcutState& s) {
        s.reset();
        return std::optional<Action>();
    };
    struct Case {
        const char* name;
        DictationShortcutState before;
        Op op;
        DictationShortcutState after;
        std::optional<Action> action;
    };
    // `held` follows the key, `active` the recording, and `handsFree` makes a recording outlive
    // the release of the key. A press begins only if the key was up and nothing was active, and it
    // clears a stale handsFree. A release stops only a recording that is not hands-free: (true,
    // true, false) gives stop, while (true, true, true) just clears `held`. A toggle on a held
    // recording turns it hands-free without an action.
    const Case cases[] = {
        {"down while held", state(true, true, false), down, state(true, true, false), {}},
        {"down while held, idle", state(true, false, false), down, state(true, false, false), {}},
        {"up while up", state(false, true, true), up, state(false, true, true), {}},
        {"up while up, idle", state(false, false, false), up, state(false, false, false), {}},
        {"down during hands-free", state(false, true, true), down, state(true, true, true), {}},
        {"down during held recording", state(false, true, false), down, state(true, true, false), {}},
        {"down when idle", state(false, false, false), down, state(true, true, false), Action::begin},
        {"down when idle, stale hands-free", state(false, false, true), down, state(true, true, false), Action::begin},
        {"up, idle", state(true, false, false), up, state(false, false, false), {}},
        {"up, idle keeps hands-free flag", state(true, false, true), up, state(false, false, true), {}},
        {"up during hands-free", state(true, true, true), up, state(false, true, true), {}},
        {"up during held recording", state(true, true, false), up, state(false, false, false), Action::stop},
        {"toggle when idle", state(false, false, false), toggle, state(false, true, true), Action::begin},
        {"toggle when idle, key held", state(true, false, false), toggle, state(true, true, true), Action::begin},
        {"toggle during hands-free", state(true, true, true), toggle, state(false, false, false), Action::stop},
        {"toggle during held recording", state(true, true, false), toggle, state(true, true, true), {}},
        {"reset", state(true, true, true), reset, state(false, false, false), {}},
        {"abort while recording", state(false, true, true), abort, state(false, false, false), Action::cancel},
        {"abort while held recording", state(true, true, false), abort, state(false, false, false), Action::cancel},
        {"abort when idle", state(true, false, true), abort, state(false, false, false), {}},
    };
    // The operation changes the state in place, so it works on a copy and the table stays const.
    for (const Case& c : cases) {
        DictationShortcutState s = c.before;
        EXPECT_EQ(c.op(s), c.action) << c.name;
        EXPECT_EQ(s, c.after) << c.name << ": " << describe(s);
    }
}

TEST(DictationShortcutState, Sequences)
{
    struct Step {
        char op; // d = down, u = up, t = toggle, a = abort
        std::optional<Action> action;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        DictationShortcutState end;
    };
    // An end state of {} is the idle state with all flags clear. In the second case the press sets
    // held and active, the toggle adds handsFree, and the release clears only held, so the
    // recording goes on and the state ends as (false, true, true). After an abort the later
    // release finds nothing active and returns no action.
    const Case cases[] = {
        {"repeated press begins once", {{'d', Action::begin}, {'d', {}}, {'u', Action::stop}, {'u', {}}}, {}},
        {"press, toggle, release keeps recording hands-free",
         {{'d', Action::begin}, {'t', {}}, {'u', {}}},
         state(false, true, true)},
        {"hands-free stopped by a later toggle",
         {{'d', Action::begin}, {'t', {}}, {'u', {}}, {'t', Action::stop}},
         state(false, false, false)},
        {"toggle from idle, then a press and release change nothing",
         {{'t', Action::begin}, {'d', {}}, {'u', {}}},
         state(false, true, true)},
        {"abort a held recording, then release", {{'d', Action::begin}, {'a', Action::cancel}, {'u', {}}}, {}},
        {"abort when idle", {{'a', {}}}, {}},
    };
    for (const Case& c : cases) {
        // One state, idle at first, is carried through all steps of a case.
        DictationShortcutState s;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // Stays empty if no case matches. The switch has no default, so a new letter in the
            // table needs a case here to have any effect.
            std::optional<Action> got;
            switch (step.op) {
            case 'd': got = s.hold(true); break;
            case 'u': got = s.hold(false); break;
            case 't': got = s.toggle(); break;
            case 'a': got = s.abort(); break;
            }
            // A mismatch does not stop the loop, so one wrong step can cause reports for later
            // ones. The first step named is the one to look at.
            EXPECT_EQ(got, step.action) << c.name << " step " << i;
        }
        EXPECT_EQ(s, c.end) << c.name << ": " << describe(s);
    }
}
