/*
 * Checks how the access state decides what a signed-in user sees: the texts and button state of
 * the waitlist screen, the live view with its access check, and the choice of root screen and menu
 * commands. The presentation and root flow are plain functions of their arguments and are tested
 * as tables of cases. The view test needs the event loop, because its check is a coroutine held
 * open until the test releases it.
 */
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/features/waitlist/ui/AccessWaitlistView.h"
#include "Tessary/app/RootFlow.h"
#include "Tessary/features/waitlist/WaitlistStyle.h"

#include <QLabel>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <QCoroFuture>
#include <QPromise>

#include <gtest/gtest.h>

using namespace tessary;
using Face = AccessWaitlistPresentation::Face;

TEST(AccessWaitlistPresentation, ThreeFacesFromTheAccessState)
{
    // Access that is still unknown, with no error, means the first check is pending: a spinner and
    // no button.
    const auto checking = AccessWaitlistPresentation::make(std::nullopt, std::nullopt, false);
    EXPECT_EQ(checking.face, Face::checking);
    EXPECT_EQ(checking.spinnerLabel, QString::fromUtf8("Checking access\u2026"));
    EXPECT_TRUE(checking.actionTitle.isEmpty());

    const auto waitlist = AccessWaitlistPresentation::make(false, std::nullopt, false);
    EXPECT_EQ(waitlist.face, Face::waitlist);
    EXPECT_EQ(waitlist.title, QStringLiteral("I'm looking forward to meeting you."));
    EXPECT_EQ(waitlist.subtitle, QStringLiteral("You're on the waitlist."));
    EXPECT_EQ(waitlist.actionTitle, QStringLiteral("Check access"));
    EXPECT_TRUE(waitlist.actionEnabled);

    // A check under way keeps the button visible but disabled, so it cannot be pressed twice.
    const auto busy = AccessWaitlistPresentation::make(false, std::nullopt, true);
    EXPECT_EQ(busy.actionTitle, QString::fromUtf8("Checking\u2026"));
    EXPECT_TRUE(busy.actionBusy);
    EXPECT_FALSE(busy.actionEnabled);

    // Unknown access together with an error gives the retry face. The error is what separates it
    // from the checking face above.
    const auto retry = AccessWaitlistPresentation::make(
        std::nullopt, QStringLiteral("Couldn't check access. Please try again."), false);
    EXPECT_EQ(retry.face, Face::retry);
    EXPECT_EQ(retry.title, QStringLiteral("Let's try that again."));
    EXPECT_EQ(retry.subtitle, QStringLiteral("Couldn't check access. Please try again."));
    // An HTTP error is reduced to the detail in its JSON body, so the user reads "Down" and not
    // the status and braces.
    EXPECT_EQ(
        AccessWaitlistPresentation::make(false, QStringLiteral("HTTP 503: {\"detail\":\"Down\"}"), false).subtitle,
        QStringLiteral("Down"));

    EXPECT_TRUE(AccessWaitlistPresentation::avatarMoving(true, false));
    EXPECT_FALSE(AccessWaitlistPresentation::avatarMoving(true, true));
    EXPECT_FALSE(AccessWaitlistPresentation::avatarMoving(false, false));
}

TEST(AccessWaitlistView, TheCheckRunsOnceAtATimeAndSignOutAlwaysWorks)
{
    int checks = 0;
    int signOuts = 0;
    // Holds the access check open until finish(), so the busy state can be examined for as long as
    // needed. It and the counters are declared before the view, whose callbacks refer to them.
    QPromise<void> gate;
    gate.start();
    AccessWaitlistView view({.checkAccess = [&]() -> QCoro::Task<> {
                                 ++checks;
                                 co_await gate.future();
                             },
                             .signOut = [&] { ++signOuts; }});
    view.resize(800, 600);
    view.show();
    view.setAccess(false, std::nullopt);
    ASSERT_NE(view.checkAction(), nullptr);
    EXPECT_EQ(view.checkAction()->text(), QStringLiteral("Check access"));
    // The action fills the column up to its limit, whatever its title needs.
    const auto layOut = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    layOut();
    EXPECT_EQ(view.checkAction()->width(), WaitlistStyle::actionMaxWidth);
    // Narrower than the action's limit, so the button has to shrink with its column. At 800 the
    // limit itself decided the width.
    view.resize(240, 600);
    layOut();
    const int column = view.checkAction()->parentWidget()->parentWidget()->width();
    EXPECT_LT(column, WaitlistStyle::actionMaxWidth);
    EXPECT_EQ(view.checkAction()->width(), column);
    view.resize(800, 600);

    view.pressCheck();
    EXPECT_TRUE(view.checking());
    EXPECT_FALSE(view.checkAction()->isEnabled());
    EXPECT_TRUE(view.checkAction()->busy());
    EXPECT_EQ(view.checkAction()->text(), QString::fromUtf8("Checking\u2026"));
    // The second press falls within the first check and is ignored, so the count stays at 1.
    // Signing out does not wait for the check.
    view.pressCheck();
    EXPECT_EQ(checks, 1);
    view.pressSignOut();
    EXPECT_EQ(signOuts, 1);

    gate.finish();
    // The coroutine resumes through the event loop after the gate opens, so events are run until
    // the view has left its checking state.
    while (view.checking())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(view.checking());
    EXPECT_TRUE(view.checkAction()->isEnabled());
}

TEST(RootFlow, RootFromSessionAccessAndOnboarding)
{
    using R = RootFlow::Root;
    // Without a session the other two arguments don't matter. With one, access is decided before
    // onboarding: unknown access gives the waitlist even when onboarding is not done.
    EXPECT_EQ(RootFlow::rootFor(false, true, true), R::onboarding);
    EXPECT_EQ(RootFlow::rootFor(true, true, true), R::content);
    EXPECT_EQ(RootFlow::rootFor(true, true, false), R::onboarding);
    EXPECT_EQ(RootFlow::rootFor(true, false, true), R::waitlist);
    EXPECT_EQ(RootFlow::rootFor(true, std::nullopt, false), R::waitlist);

    using C = DesktopMenuCommand;
    // A call in progress outranks the open launchpad: dismiss is not offered here, though it is
    // below, where only the launchpad is open.
    EXPECT_EQ(RootFlow::contentCommands({.liveVoiceIdle = false, .launchpadOpen = true}),
              DesktopMenuCommandSet{C::about});
    // The chat in view: nothing to show it again from, nor to go back from.
    EXPECT_EQ(RootFlow::contentCommands({}), (DesktopMenuCommandSet{C::settings, C::apps, C::about, C::help}));
    EXPECT_TRUE(RootFlow::contentCommands({.launchpadOpen = true}).contains(C::dismiss));
    EXPECT_EQ(RootFlow::aboutMessage(QStringLiteral("1.2")), QStringLiteral("Version 1.2"));
    EXPECT_EQ(RootFlow::aboutMessage(std::nullopt), QStringLiteral("Version "));
}
