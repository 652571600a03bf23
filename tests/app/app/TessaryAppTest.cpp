/*
 * Exercises the application shell: pure functions that turn scene phases and account values into
 * reactions and keys, a window that swaps its root widget, and a signal that ends the event loop.
 * The window tests change one Inputs value, hand it to setInputs again and read root() straight
 * after, since the switch happens within the call. Replaced widgets are deleted later, so the
 * tests flush DeferredDelete events before they check that one is gone.
 */
#include "Tessary/app/QuilletIntegration.h"
#include "Tessary/app/StartupCoverView.h"
#include "Tessary/app/TessaryApp.h"
#include "Tessary/app/TessaryWindow.h"
#include "Tessary/features/waitlist/ui/AccessWaitlistView.h"
#include "Tessary/platform/UnixSignalQuit.h"

#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace tessary;
using P = TessaryApp::Phase;
using R = TessaryApp::PhaseReactions;

TEST(TessaryApp, SceneReactionsKeysAndDictationLinks)
{
    // Reactions are compared whole, so a flag left out here must be false: active to inactive must
    // not stamp the background.
    EXPECT_EQ(TessaryApp::reactionsTo(P::active, P::inactive), (R{.reloadHomeWidget = true}));
    EXPECT_EQ(TessaryApp::reactionsTo(P::inactive, P::background), (R{.stampBackground = true}));
    // A jump straight from active to background gives the sum of the two steps above, so neither
    // reaction is lost when inactive is skipped.
    EXPECT_EQ(TessaryApp::reactionsTo(P::active, P::background),
              (R{.reloadHomeWidget = true, .stampBackground = true}));
    EXPECT_EQ(TessaryApp::reactionsTo(P::background, P::active), (R{.becameActive = true}));

    const QUuid user = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // Missing values keep their places in the list: token and user become empty strings, the
    // missing flag becomes "false".
    EXPECT_EQ(TessaryApp::dictationBindingKey(std::nullopt, std::nullopt, std::nullopt, false),
              (QStringList{"", "", "false", "false"}));
    EXPECT_EQ(TessaryApp::dictationBindingKey(QStringLiteral("t"), user, true, true),
              (QStringList{"t", "11111111-2222-3333-4444-555555555555", "true", "true"}));
    EXPECT_EQ(TessaryApp::accountSyncKey(std::nullopt, std::nullopt), QStringLiteral("0-"));
    // The user is the same on both sides, so the token alone must be enough to change the key.
    EXPECT_NE(TessaryApp::accountSyncKey(QStringLiteral("a"), user),
              TessaryApp::accountSyncKey(QStringLiteral("b"), user));

    // QUrl lower-cases scheme and host while parsing, so this link matches like the next one. The
    // path and query play no part in the claim.
    EXPECT_TRUE(QuilletIntegration::claims(QUrl("TessaryHQ://QUILLET/settings")));
    EXPECT_TRUE(QuilletIntegration::claims(QUrl("tessaryhq://quillet/garbage?x")));
    // Scheme and host must both fit: the right scheme with another host is refused, and so is the
    // right host under https.
    EXPECT_FALSE(QuilletIntegration::claims(QUrl("tessaryhq://chat")));
    EXPECT_FALSE(QuilletIntegration::claims(QUrl("https://quillet/")));
}

TEST(TessaryWindow, ShowsTheRootForTheSessionWithTheCoverOverIt)
{
    int built = 0;
    // The count shows how often the window asks for a content root, which tells a rebuilt root
    // from a kept one.
    TessaryWindow window({.makeContent = [&](QWidget* parent) {
        ++built;
        return new QWidget(parent);
    }});
    window.resize(1000, 700);
    window.show();
    EXPECT_EQ(window.root(), RootFlow::Root::onboarding);
    EXPECT_FALSE(window.startup()->isVisible());
    // Neither the waitlist nor the cover exists before it first shows.
    EXPECT_EQ(window.waitlist(), nullptr);
    EXPECT_EQ(window.cover(), nullptr);

    // accessAllowed is left unset here, a third state apart from false and true.
    TessaryWindow::Inputs in;
    in.token = QStringLiteral("tok");
    in.hasCompletedOnboarding = true;
    window.setInputs(in);
    EXPECT_EQ(window.root(), RootFlow::Root::waitlist);
    EXPECT_EQ(window.rootWidget(), window.waitlist());
    EXPECT_EQ(window.waitlist()->presentation().face, AccessWaitlistPresentation::Face::checking);
    // Access not known yet: the cover shows over the access check.
    EXPECT_TRUE(window.startup()->isVisible());
    ASSERT_NE(window.cover(), nullptr);
    EXPECT_TRUE(window.cover()->isVisible());
    EXPECT_EQ(window.cover()->geometry(), window.centralWidget()->rect());

    // A refusal is an answer too: the root stays the waitlist, but its face changes from checking
    // and the startup cover goes.
    in.accessAllowed = false;
    window.setInputs(in);
    EXPECT_FALSE(window.startup()->isVisible());
    EXPECT_EQ(window.waitlist()->presentation().face, AccessWaitlistPresentation::Face::waitlist);

    in.accessAllowed = true;
    window.setInputs(in);
    EXPECT_EQ(window.root(), RootFlow::Root::content);
    // A QPointer turns null when its widget is destroyed, so it can be tested after the root is
    // replaced.
    QPointer<QWidget> content = window.rootWidget();
    EXPECT_EQ(built, 1);
    // No event loop runs in this test, so pending deleteLater calls take effect only when they are
    // flushed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.waitlist(), nullptr) << "the waitlist goes with its turn";

    // The chat root, with its mini apps, goes when the conditions stop holding and is built anew after.
    in.accessAllowed = false;
    window.setInputs(in);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(content.isNull());
    in.accessAllowed = true;
    window.setInputs(in);
    EXPECT_EQ(built, 2);
}

TEST(UnixSignalQuit, SigtermEndsTheEventLoop)
{
    UnixSignalQuit quitter;
    // This has to hold before the signal is raised: under its default action SIGTERM would end the
    // whole test process.
    ASSERT_TRUE(quitter.installed());
    int received = 0;
    QObject::connect(&quitter, &UnixSignalQuit::received, [&](int s) { received = s; });
    // The zero timer fires only once exec() is processing events, so the signal arrives while
    // there is a loop to end.
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(received, SIGTERM);
}

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitSheet.h"

#include <QApplication>
#include <QTest>

namespace {

// An editor's sheet whose own way out asks before it lets its edits go.
class AskingSheet : public KitSheet {
public:
    using KitSheet::KitSheet;
    int asked = 0;

protected:
    // The base is not called, so a close that went through here would raise the count and leave
    // the sheet open.
    void reject() override { ++asked; }
};

} // namespace

// The account's sheets and alerts go with its session: an editor over the window and the question over
// it close without asking, and the window has the keyboard for what shows next. A new session of the same
// window starts with none of them.
TEST(TessaryWindow, SigningOutClosesTheAccountsSheetsAndAlertsUnasked)
{
    TessaryWindow window({});
    window.resize(1000, 700);
    TessaryWindow::Inputs in;
    in.token = QStringLiteral("tok");
    in.hasCompletedOnboarding = true;
    in.accessAllowed = true;
    window.setInputs(in);
    window.show();
    window.activateWindow();
    // The window must be active first, or regaining activation at the end would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(window.root(), RootFlow::Root::content);

    QPointer<AskingSheet> editor = new AskingSheet(window.rootWidget());
    // Closing also deletes the editor, which is why the later checks accept either a null pointer
    // or a hidden widget.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    QPointer<KitAlert> question = new KitAlert(QStringLiteral("Discard unsaved changes?"), QString(), editor);
    question->addButton(QStringLiteral("Keep editing"), KitAlert::Role::cancel);
    question->open();
    // Its parent is the window and not the content root, so removing that root would not take this
    // sheet along.
    QPointer<KitSheet> overWindow = new KitSheet(&window);
    overWindow->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == overWindow; }));
    ASSERT_TRUE(editor->isVisible() && question->isVisible());
    // Taken just before signing out, so only calls caused by the sign-out count.
    const int asked = editor->asked;

    in.token.reset();
    window.setInputs(in);
    EXPECT_EQ(window.root(), RootFlow::Root::onboarding);
    EXPECT_TRUE(!editor || !editor->isVisible());
    EXPECT_TRUE(!question || !question->isVisible());
    EXPECT_TRUE(!overWindow || !overWindow->isVisible());
    // The count can be read only while the editor still exists.
    if (editor)
        EXPECT_EQ(editor->asked, asked) << "its way out was not asked";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    // This sheet has no delete-on-close attribute and may still exist; deleting a null pointer
    // does nothing.
    delete overWindow.data();
}
