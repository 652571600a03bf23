/*
 * Checks how connection flags, turn flags and a list of steps are reduced to one display state:
 * lifecycle, label, kind, reaction and busy flag. The first table covers results without a kind,
 * where one flag decides and outranks others set beside it. The second builds its inputs with
 * active() and pins which source of the label wins when several apply. The last test covers the
 * conversions between enum values and their text.
 */
#include "TessaryCore/conversation/QuibbActivityState.h"

#include <gtest/gtest.h>

using namespace tessary;
using Inputs = QuibbActivityState::Inputs;
using L = QuibbActivityLifecycle;
using K = QuibbActivityKind;
using R = QuibbAvatarReaction;

namespace {

// Kind comes before summary, so a row that needs a summary without a kind has to pass std::nullopt
// first. The default turn matches the one in active(); a step from another turn has no effect on
// the result.
ConversationActivity act(const char* label, const char* status, std::optional<QString> kind = std::nullopt,
                         std::optional<QString> summary = std::nullopt, const char* turn = "t1")
{
    // The counter lives across calls, so steps get different IDs even between rows.
    static int next = 0;
    return ConversationActivity{QString::number(++next),
                                QString::fromUtf8(turn),
                                QString::fromUtf8(label),
                                QString::fromUtf8(status),
                                summary,
                                kind};
}

// Connected and busy, with no interruption, failure or cancelling, is what leads resolve() to the
// active lifecycle. Passing std::nullopt leaves the turn ID absent, and a label must still come
// out.
Inputs active(std::vector<ConversationActivity> actions = {}, std::optional<QString> turn = QStringLiteral("t1"))
{
    Inputs in;
    in.connected = true;
    in.busy = true;
    in.turnID = turn;
    in.sessionID = QStringLiteral("s1");
    in.actions = std::move(actions);
    return in;
}

} // namespace

TEST(QuibbActivityState, PhasesOutsideWork)
{
    struct Case {
        const char* name;
        Inputs in;
        L lifecycle;
        const char* label;
        R reaction;
        bool busy;
    };
    // Busy in the result is not a plain copy of the input: an interruption keeps it true, while a
    // failed session, cancelling or a failed turn makes it false although the input says true.
    // Designated initializers must follow the order in which Inputs declares its fields.
    const Case cases[] = {
        {"disconnected", Inputs{}, L::connecting, "Connecting\u2026", R::still, false},
        {"interrupted", Inputs{.interrupted = true}, L::reconnecting, "Reconnecting\u2026", R::still, false},
        {"interrupted while busy", Inputs{.connected = true, .interrupted = true, .busy = true}, L::reconnecting,
         "Reconnecting\u2026", R::still, true},
        {"session failed", Inputs{.connected = true, .busy = true, .sessionFailed = true}, L::failed,
         "Couldn\u2019t finish", R::still, false},
        {"cancelling", Inputs{.connected = true, .busy = true, .cancelling = true}, L::stopping, "Stopping\u2026",
         R::still, false},
        {"turn failed", Inputs{.connected = true, .busy = true, .failed = true}, L::failed, "Couldn\u2019t finish",
         R::still, false},
        {"idle", Inputs{.connected = true}, L::idle, "", R::blink, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = QuibbActivityState::resolve(c.in);
        EXPECT_EQ(state.lifecycle, c.lifecycle);
        EXPECT_EQ(state.label, QString::fromUtf8(c.label));
        EXPECT_EQ(state.reaction, c.reaction);
        EXPECT_EQ(state.busy, c.busy);
        // Outside active work the kind is absent, which is not the same as K::working.
        EXPECT_FALSE(state.kind);
    }
}

TEST(QuibbActivityState, LabelsWhileWorking)
{
    struct Case {
        const char* name;
        Inputs in;
        const char* label;
        K kind;
        R reaction;
    };
    // Two flags compete here: starting must beat finalReply, or the label would be the finishing
    // one.
    auto starting = active({}, std::nullopt);
    starting.starting = true;
    starting.finalReply = true;
    // The same idea one step lower: finalReply must beat the sending progress.
    auto finishing = active({}, std::nullopt);
    finishing.finalReply = true;
    finishing.progress = ConversationProgress::sending;
    auto sending = active({}, std::nullopt);
    sending.progress = ConversationProgress::sending;
    // A running step of a specific kind outranks the final reply, while a step of kind working, as
    // in the next input, gives way to it.
    auto finalWithBrowsing = active({act("Browsing the site", "running", "browsing")});
    finalWithBrowsing.finalReply = true;
    auto finalWithWorking = active({act("Thinking", "running", "working")});
    finalWithWorking.finalReply = true;
    // The label Preparing is replaced by the starting one, yet the reaction is breathe, where
    // starting without any step gives tidy.
    auto startingWorking = active({act("Preparing", "running", "working")});
    startingWorking.starting = true;
    auto startingSearching = active({act("Searching mail", "running", "searching")});
    startingSearching.starting = true;
    auto otherTurnIgnored = active({act("Old", "running", "reading", std::nullopt, "t0")});

    // A running or queued step gets one ellipsis character unless it already ends in that
    // character; three full stops do not count. A completed step shows its summary without an
    // ellipsis and with kind working, not its own kind. A failed last step gives the plain working
    // label, and the earlier summary "Done" does not come back.
    const Case cases[] = {
        {"starting wins", starting, "Starting up\u2026", K::working, R::tidy},
        {"finishing", finishing, "Finishing up\u2026", K::working, R::tidy},
        {"sending", sending, "Sending\u2026", K::working, R::breathe},
        {"nothing known", active(), "Working\u2026", K::working, R::breathe},
        {"running gets an ellipsis", active({act("Reading your mail", "running", "reading")}),
         "Reading your mail\u2026", K::reading, R::read},
        {"ellipsis not doubled", active({act("Reading\u2026", "running", "reading")}), "Reading\u2026", K::reading,
         R::read},
        {"three full stops get one more", active({act("Reading...", "running", "reading")}), "Reading...\u2026",
         K::reading, R::read},
        {"empty label", active({act("", "running")}), "\u2026", K::working, R::breathe},
        {"unknown kind works", active({act("Doing", "running", "Reading")}), "Doing\u2026", K::working, R::breathe},
        {"last running counts", active({act("First", "running", "reading"), act("Second", "queued", "writing")}),
         "Second\u2026", K::writing, R::write},
        {"browsing is not finishing", finalWithBrowsing, "Browsing the site\u2026", K::browsing, R::browse},
        {"working is finishing", finalWithWorking, "Finishing up\u2026", K::working, R::tidy},
        {"completed summary", active({act("Search", "completed", "searching", "Found 3 threads")}), "Found 3 threads",
         K::working, R::breathe},
        {"failed last step", active({act("Search", "completed", std::nullopt, "Done"), act("Read", "failed")}),
         "Working\u2026", K::working, R::breathe},
        {"starting with only working steps", startingWorking, "Starting up\u2026", K::working, R::breathe},
        {"starting with a specific kind", startingSearching, "Searching mail\u2026", K::searching, R::scan},
        {"other turns ignored", otherTurnIgnored, "Working\u2026", K::working, R::breathe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = QuibbActivityState::resolve(c.in);
        EXPECT_EQ(state.lifecycle, L::active);
        EXPECT_TRUE(state.busy);
        EXPECT_EQ(state.label, QString::fromUtf8(c.label));
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.reaction, c.reaction);
        EXPECT_EQ(state.sessionID, "s1");
        // The turn ID passes through unchanged, also when it is absent.
        EXPECT_EQ(state.turnID, c.in.turnID);
    }
}

TEST(QuibbActivityState, RawValues)
{
    // Matching is case-sensitive, and unknown text gives an empty optional, not a default value.
    EXPECT_EQ(quibbActivityKind(u"calling"), K::calling);
    EXPECT_FALSE(quibbActivityKind(u"Calling"));
    EXPECT_EQ(rawValue(K::downloading), "downloading");
    EXPECT_EQ(reaction(K::downloading), R::download);
    EXPECT_EQ(quibbActivityLifecycle(u"reconnecting"), L::reconnecting);
    EXPECT_FALSE(quibbActivityLifecycle(u"paused"));
    EXPECT_EQ(rawValue(L::stopping), "stopping");
}
