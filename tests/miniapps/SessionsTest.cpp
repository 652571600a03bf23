/*
 * Follows mini app sessions from opening to discard, first in the registry alone and then with a
 * host that shows their widgets. A session is looked up by destination and owner, presented, given
 * load outcomes and closed; those outcomes and the discard flag decide whether it stays resident.
 * The host tests present and close through the same registry and check what that does to
 * visibility, to sheets and alerts, and to the refresh on reopening.
 */
#include "Tessary/features/launcher/ui/NativeMiniAppHost.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "Tessary/ui/miniapp/NativeMiniAppReopenRefresh.h"
#include "Tessary/ui/miniapp/NativeMiniAppSessions.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace tessary;
using O = MiniAppLoadVisit::Outcome;

namespace {

NativeConnectorDestination feature(const char* id)
{
    return NativeConnectorDestination::feature(QString::fromLatin1(id));
}
// Optional, as the registry takes it, so a test can also pass no owner at all, which counts as a
// different one.
const std::optional<QString> owner = QStringLiteral("token-a");

TEST(NativeMiniAppSessions, OpeningPresentingAndReopening)
{
    NativeMiniAppSessions sessions;
    NativeMiniAppSession* a = sessions.session(feature("gmail"), owner);
    EXPECT_EQ(a->presentation(), 0);
    EXPECT_FALSE(a->outcome());
    EXPECT_FALSE(a->hasUsableContent());
    sessions.present(a);
    EXPECT_EQ(sessions.active(), a);
    EXPECT_TRUE(a->isPresented());
    EXPECT_EQ(a->presentation(), 1);
    // Recording content is what lets the close on the next line keep the session, so the lookup
    // after it returns the same pointer.
    a->record(O::ready);
    sessions.close(a, false);
    EXPECT_EQ(sessions.session(feature("gmail"), owner), a);
    sessions.present(a);
    EXPECT_EQ(a->presentation(), 2);
    sessions.present(a);
    EXPECT_EQ(a->presentation(), 3) << "presenting the active session again only counts";

    // Presenting B while A is active closes A without discarding it.
    NativeMiniAppSession* b = sessions.session(feature("drive"), owner);
    sessions.present(b);
    EXPECT_FALSE(a->isPresented());
    EXPECT_EQ(sessions.active(), b);
    EXPECT_TRUE(sessions.resident().contains(a));

    // Another owner forgets every session.
    NativeMiniAppSession* fresh = sessions.session(feature("gmail"), std::nullopt);
    EXPECT_NE(fresh, a);
    // The lookup with the new owner drops both earlier sessions and clears the active one, leaving
    // only the session it has just made.
    EXPECT_EQ(sessions.resident().size(), 1);
    EXPECT_EQ(sessions.active(), nullptr);
}

TEST(NativeMiniAppSessions, WhatIsDiscardedOnClose)
{
    // One session's life: the outcomes recorded while it is presented, the flag passed to close(),
    // and whether it should still be resident afterwards.
    struct Case {
        const char* id;
        std::vector<O> outcomes;
        bool discard;
        bool stays;
    };
    const Case cases[] = {
        {"gmail", {}, false, false}, // closed while loading
        {"gmail", {O::error}, false, false}, // only a failed load
        {"gmail", {O::ready, O::error}, false, true}, // had content once
        {"gmail", {O::ready, O::accessRequired}, false, false},
        {"gmail", {O::ready}, true, false}, // asked to discard
        {"gmail", {O::cancelled}, false, false}, // cancelled is not recorded
        {"invites", {O::ready}, false, false},
        {"settings", {}, false, true}, // local screens start loaded
        {"browser", {}, false, true},
    };
    for (const Case& c : cases) {
        // A new registry per case keeps a session that stays from being found again by the next
        // case with the same id.
        NativeMiniAppSessions sessions;
        NativeMiniAppSession* s = sessions.session(feature(c.id), owner);
        sessions.present(s);
        for (O outcome : c.outcomes)
            s->record(outcome);
        int closes = 0;
        s->setClose([&](bool) { ++closes; });
        sessions.close(s, c.discard);
        // The session is still used after its close, even in the cases where it leaves the
        // resident list, so discarding must not delete it on the spot.
        EXPECT_EQ(sessions.resident().contains(s), c.stays) << c.id << " " << c.outcomes.size();
        EXPECT_FALSE(s->isPresented());
        // The count is still zero here, which shows two things: closing through the registry does
        // not run the action, and calling it afterwards has no effect.
        s->close(false);
        EXPECT_EQ(closes, 0) << "a closed session's close action does nothing";
    }
}

TEST(NativeMiniAppSessions, TrimAndLowMemoryKeepOnlyTheActiveSession)
{
    NativeMiniAppSessions sessions;
    NativeMiniAppSession* a = sessions.session(feature("a"), owner);
    NativeMiniAppSession* b = sessions.session(feature("b"), owner);
    sessions.session(feature("c"), owner);
    // All three get content, so what trim() removes is removed for being inactive and not for
    // being empty.
    for (NativeMiniAppSession* s : sessions.resident())
        s->record(O::ready);
    sessions.present(b);
    sessions.close(b, false);
    sessions.present(a);
    sessions.trim();
    EXPECT_EQ(sessions.resident(), QList<NativeMiniAppSession*>{a});
    // The active session survives the trim but its id is marked. The mark is used up by its next
    // close, which discards it and leaves the set empty.
    EXPECT_TRUE(sessions.invalidated().contains(a->id()));
    sessions.close(a, false);
    EXPECT_TRUE(sessions.resident().isEmpty()) << "trimmed: discarded on its next close despite content";
    EXPECT_TRUE(sessions.invalidated().isEmpty());

    // Neither touches the marks when nothing is active.
    NativeMiniAppSession* d = sessions.session(feature("d"), owner);
    sessions.present(d);
    sessions.trim();
    sessions.close(d, true);
    sessions.session(feature("e"), owner);
    // With no active session to spare, this removes every resident one, including the last, which
    // was never presented.
    sessions.dropInactive();
    EXPECT_TRUE(sessions.resident().isEmpty());
    // Two custom servers share a session only with equal ids and sign-in flags.
    const QUuid id = QUuid::createUuid();
    // The same id and flag return the same session; changing the flag or leaving out the id gives
    // another.
    NativeMiniAppSession* m = sessions.session(NativeConnectorDestination::customMCP(id, false), owner);
    EXPECT_EQ(sessions.session(NativeConnectorDestination::customMCP(id, false), owner), m);
    EXPECT_NE(sessions.session(NativeConnectorDestination::customMCP(id, true), owner), m);
    EXPECT_NE(sessions.session(NativeConnectorDestination::customMCP(std::nullopt, false), owner), m);
}

// The window owns the host, and the host points at the registry. Members are destroyed in reverse
// order, so the window takes the host down while the registry still exists.
struct HostFixture : ::testing::Test {
    NativeMiniAppSessions sessions;
    QWidget window;
    // The factory makes a label as the session's screen and installs it in the session before
    // handing it to the host.
    NativeMiniAppHost* host = new NativeMiniAppHost(
        &sessions,
        [](NativeMiniAppSession* session, QWidget* parent) {
            auto* content = new QLabel(session->destination().identifier, parent);
            session->install(content);
            return content;
        },
        &window);

    void SetUp() override
    {
        window.resize(400, 300);
        host->resize(400, 300);
        // A child widget reports itself visible only when its ancestors are shown, so the
        // visibility checks depend on this.
        window.show();
    }
};

TEST_F(HostFixture, OnlyThePresentedScreenIsVisibleAndLiveAndHiddenOnesKeepTheirState)
{
    NativeMiniAppSession* a = sessions.session(feature("a"), owner);
    NativeMiniAppSession* b = sessions.session(feature("b"), owner);
    NativeMiniAppSession* c = sessions.session(feature("c"), owner);
    for (NativeMiniAppSession* s : {a, b, c})
        s->record(O::ready);
    EXPECT_FALSE(host->isVisible()) << "with nothing active, clicks reach the chat beneath";
    sessions.present(b);
    EXPECT_TRUE(host->isVisible());
    // Inactive screens already have their widgets; they are hidden and disabled rather than
    // missing.
    for (NativeMiniAppSession* s : {a, b, c}) {
        EXPECT_EQ(host->contentOf(s)->isVisible(), s == b);
        EXPECT_EQ(host->contentOf(s)->isEnabled(), s == b);
    }
    QWidget* keptA = host->contentOf(a);
    sessions.present(a);
    EXPECT_EQ(host->contentOf(a), keptA) << "a resident screen keeps its widgets";
    sessions.trim();
    // Gives the host a turn of the event loop to let go of the trimmed screens before they are
    // looked up.
    QCoreApplication::processEvents();
    EXPECT_EQ(host->contentOf(b), nullptr);
    sessions.close(a, false);
    EXPECT_FALSE(host->isVisible());
}

TEST_F(HostFixture, PresentationsReadDismissedWhileHiddenAndRefuseToRise)
{
    NativeMiniAppSession* s = sessions.session(feature("a"), owner);
    s->record(O::ready);
    sessions.present(s);
    QWidget* content = host->contentOf(s);
    NativeMiniAppPresentation<std::optional<QString>> sheet(content);
    NativeMiniAppPresentation<bool> alert(content, false);
    // The result tells whether the value was accepted, which it is while the screen is presented.
    EXPECT_TRUE(sheet.set(QStringLiteral("entry")));
    sessions.close(s, false);
    EXPECT_EQ(sheet.value(), std::nullopt);
    // While the screen is hidden, raising the alert is refused and lowering it is accepted. The
    // refused value is not kept for later either: the alert still reads false once the session is
    // back.
    EXPECT_FALSE(alert.set(true));
    EXPECT_FALSE(alert.value());
    EXPECT_TRUE(alert.set(false));
    sessions.present(s);
    EXPECT_EQ(sheet.value(), QStringLiteral("entry")) << "hiding stores nothing";
    EXPECT_FALSE(alert.value());

    QLabel outside;
    // A widget outside any mini app has no session to hide it, so here the presentation is just a
    // stored value.
    NativeMiniAppPresentation<bool> plain(&outside);
    EXPECT_TRUE(plain.set(true));
    EXPECT_TRUE(plain.value());
}

TEST_F(HostFixture, ReopenRefreshRunsOncePerLaterPresentation)
{
    NativeMiniAppSession* s = sessions.session(feature("a"), owner);
    sessions.present(s);
    QWidget* content = host->contentOf(s);
    // Keeps the token of each run, so a later step can see whether an earlier run was cancelled.
    QList<CancellationToken> runs;
    NativeMiniAppReopenRefresh::attach(content, [&](const CancellationToken& cancel) { runs.append(cancel); });
    EXPECT_TRUE(runs.isEmpty()) << "the first presentation loads on its own";
    s->record(O::ready);
    sessions.close(s, false);
    sessions.present(s);
    // The later checks index into this list, so a wrong size has to end the test here.
    ASSERT_EQ(runs.size(), 1);
    // Shown again within the same presentation: no second refresh.
    content->hide();
    content->show();
    EXPECT_EQ(runs.size(), 1);
    // Presenting the active session again raises its presentation count without hiding anything,
    // and that alone is enough for another refresh.
    sessions.present(s);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].isCancelled()) << "a new presentation cancels a running refresh";
    EXPECT_FALSE(runs[1].isCancelled());

    // A discarded session starts over at its first presentation.
    sessions.close(s, true);
    QCoreApplication::processEvents();
    // The discarded session is replaced by a new one whose count starts from zero, so presenting
    // it is a first presentation and attaching runs nothing.
    NativeMiniAppSession* again = sessions.session(feature("a"), owner);
    sessions.present(again);
    int fresh = 0;
    NativeMiniAppReopenRefresh::attach(host->contentOf(again), [&](const CancellationToken&) { ++fresh; });
    EXPECT_EQ(fresh, 0);

    QLabel outside;
    int never = 0;
    // With no session above the widget there are no presentations to count, so showing it triggers
    // no refresh.
    NativeMiniAppReopenRefresh::attach(&outside, [&](const CancellationToken&) { ++never; });
    outside.show();
    EXPECT_EQ(never, 0);
}

} // namespace
