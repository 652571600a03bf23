/*
 * Walks through onboarding from the phone number to the code, the notification step and resuming a
 * stored session. Most tests act on the real screens, and two drive the code store directly.
 * Screens and stores share one route path and the fixture's state, so a test sees progress as
 * pushed routes, changed state, sent requests and recorded analytics. Replies arrive
 * asynchronously, so the tests process events until the expected state is reached before checking
 * the rest.
 */
#include "Tessary/features/onboarding/OnboardingNotificationsStore.h"
#include "Tessary/features/onboarding/OnboardingPath.h"
#include "Tessary/features/onboarding/VerifyCodeStore.h"
#include "Tessary/features/onboarding/WelcomeSignUpStore.h"
#include "Tessary/features/onboarding/OnboardingFlowView.h"
#include "Tessary/features/onboarding/OnboardingScreens.h"
#include "Tessary/features/onboarding/ui/OnboardingNotificationsView.h"
#include "Tessary/features/onboarding/ui/VerifyCodeView.h"
#include "Tessary/features/onboarding/ui/WelcomeSignUpView.h"
#include "Tessary/platform/KeychainStore.h"
#include "Tessary/platform/SecretServiceKeychain.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/OTPInputView.h"
#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/app/features/onboarding/OnboardingFixture.h"
#include "tests/support/Painted.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tessary::test {
namespace {

using JV = AnalyticsJSONValue;

class Onboarding : public AccountScreensFixture {
protected:
    template <typename View>
    std::unique_ptr<View> shown(std::unique_ptr<View> view)
    {
        // Tests that need the usual size come through here. Waiting for exposure matters because
        // focus, key and mouse checks need a window that is really on screen. The check does not
        // abort on failure, since a fatal assertion cannot be used in a function that returns a
        // value.
        view->resize(600, 800);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    OnboardingPath path;
};

TEST_F(Onboarding, SignUpChecksTheNumberBeforeAskingForACode)
{
    auto view = shown(std::unique_ptr<WelcomeSignUpView>(makeWelcomeSignUpScreen(services(), &path)));
    KeyboardSwitchingTextField* field = view->phoneField();
    EXPECT_TRUE(field->hasFocus()) << "the field takes the focus when the screen comes";
    EXPECT_FALSE(view->continueButton()->isEnabled()) << "nothing typed";
    EXPECT_EQ(analytics.sink().calls.count(QStringLiteral("capture $screen")), 1);

    // Seven digits without an area code are not a valid number, yet any input enables the button.
    QTest::keyClicks(field, QStringLiteral("555-1234"));
    EXPECT_TRUE(view->continueButton()->isEnabled()) << "validity is told on the tap, not by the button";
    EXPECT_TRUE(view->consentBlock()->isHidden());
    field->clearFocus();
    EXPECT_EQ(view->messageLine()->text(), QStringLiteral("Enter a valid phone number"));
    EXPECT_FALSE(view->alert()) << "leaving the field shows the line only";
    QTest::mouseClick(view->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(view->alert());
    EXPECT_EQ(view->alert()->text(), QStringLiteral("Enter a valid phone number"));
    view->alert()->reject();
    // The number is checked before the network is used, so neither leaving the field nor the click
    // sent anything.
    EXPECT_EQ(requestCount("/auth/send-code"), 0);

    // Fixing the number clears the validation line at once and brings the consent texts.
    field->setFocus();
    // Selecting everything makes the new number replace the old one instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("(555) 123-4567"));
    EXPECT_TRUE(view->messageLine()->isHidden());
    EXPECT_FALSE(view->consentBlock()->isHidden());
    // Return in the field submits just as the Continue button does.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return path.routes() == QList<OnboardingRoute>{OnboardingRoute::verify}; }));
    // The formatting is removed and the ten digits get the country prefix: "(555) 123-4567" is
    // sent as "+15551234567".
    EXPECT_EQ(QJsonDocument::fromJson(lastBody("/auth/send-code")).object(), (QJsonObject{{"phone", "+15551234567"}}));
    EXPECT_EQ(state->pendingAuthIdentifier(), QStringLiteral("+15551234567"));
    EXPECT_EQ(state->pendingAuthIdentifierType(), AuthIdentifierType::phone);
    EXPECT_EQ(state->email(), QString());
    const auto tapped = analytics.sink().lastCapture(QStringLiteral("send_code_tapped"));
    EXPECT_EQ(tapped.at(QStringLiteral("screen")), JV::fromString(QStringLiteral("welcome_sign_up")));
    EXPECT_EQ(tapped.at(QStringLiteral("auth_method")), JV::fromString(QStringLiteral("phone")));
    EXPECT_EQ(field->text(), QStringLiteral("(555) 123-4567")) << "the number stays as typed";
}

TEST_F(Onboarding, SignUpShowsTheBackendsDetailAndKeepsItWhileTyping)
{
    // The scripted replies are used in order: the first click gets the 400 with a readable detail,
    // the second gets the 502.
    server->script("POST", QStringLiteral("/auth/send-code"),
                   {.status = 400, .body = R"({"detail":"Too many codes requested."})"});
    server->script("POST", QStringLiteral("/auth/send-code"), {.status = 502, .body = "bad gateway"});
    auto view = shown(std::unique_ptr<WelcomeSignUpView>(makeWelcomeSignUpScreen(services(), &path)));
    QTest::keyClicks(view->phoneField(), QStringLiteral("+44 20 7946 0958"));
    QTest::mouseClick(view->continueButton(), Qt::LeftButton);
    EXPECT_FALSE(view->continueButton()->isEnabled()) << "busy while the request runs";
    ASSERT_TRUE(processEventsUntil([&] { return !view->model()->isLoading(); }));
    EXPECT_EQ(view->messageLine()->text(), QStringLiteral("Too many codes requested."));
    // An edit clears a validation message, but this text came from the backend and has to survive
    // it.
    QTest::keyClick(view->phoneField(), Qt::Key_9);
    EXPECT_EQ(view->messageLine()->text(), QStringLiteral("Too many codes requested.")) << "a request error stays";
    // A number that starts with a plus keeps its own country code and only loses its spaces. It is
    // stored although the request failed, while the route path stays empty.
    EXPECT_EQ(state->pendingAuthIdentifier(), QStringLiteral("+442079460958"));
    EXPECT_TRUE(path.routes().isEmpty());

    // Takes the extra 9 away again, so the second attempt sends the same number as the first.
    QTest::keyClick(view->phoneField(), Qt::Key_Backspace);
    QTest::mouseClick(view->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !view->model()->isLoading(); }));
    // The 502 body is not JSON and has no detail to show, so the general sentence appears.
    EXPECT_EQ(view->messageLine()->text(), QStringLiteral("Something went wrong. Please try again."));
}

TEST_F(Onboarding, VerifyingSignsInAndPushesTheNotificationStep)
{
    // Sets up by hand what the sign-up screen leaves behind: the pending number, an issued code
    // and the verify route.
    state->setPendingAuthIdentifier(AuthIdentifierType::phone, QStringLiteral("+15551234567"));
    runTask(account->sendCode(AuthSendCodeRequest::withPhone(QStringLiteral("+15551234567"))));
    const QString code = lastCode;
    path.append(OnboardingRoute::verify);
    auto view = shown(std::unique_ptr<VerifyCodeView>(makeVerifyCodeScreen(services(), &path)));
    // The stored "+15551234567" is shown in its national form, without the +1.
    EXPECT_EQ(view->subtitle()->text(), QStringLiteral("Enter the code we sent to\n(555) 123-4567"));
    EXPECT_FALSE(view->resendButton()->isEnabled());
    EXPECT_EQ(view->resendButton()->text(), QStringLiteral("Resend code in 30s"));

    // A wrong code: the backend's sentence, the code kept.
    const QString wrong = code == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
    // Five of the six digits send nothing. The wrong code is all zeros unless that happens to be
    // the issued code, in which case it is all ones, so it can never match.
    QTest::keyClicks(view->codeField()->input(), wrong.left(5));
    EXPECT_FALSE(view->verifyButton()->isEnabled());
    EXPECT_EQ(requestCount("/auth/verify"), 0);
    // The sixth digit starts verification by itself, without a click on the button.
    QTest::keyClicks(view->codeField()->input(), wrong.right(1));
    ASSERT_TRUE(processEventsUntil([&] { return view->errorLine()->isVisible(); }));
    EXPECT_EQ(view->errorLine()->text(), QStringLiteral("Invalid or expired code."));
    EXPECT_EQ(view->codeField()->code(), wrong);
    EXPECT_TRUE(analytics.sink().calls.contains(QStringLiteral("capture verify_code_tapped")));

    // Pasting the right code, spaced out, verifies without a tap.
    view->codeField()->input()->selectAll();
    QTest::keyClick(view->codeField()->input(), Qt::Key_Backspace);
    // Inserting the text in one piece acts like a paste. The separators are dropped, so "123 -
    // 456" would count as 123456.
    view->codeField()->input()->insert(code.left(3) + QStringLiteral(" - ") + code.mid(3));
    // Waits for the token and for loading to end, so the checks below see the finished sign-in and
    // not a step in the middle.
    ASSERT_TRUE(processEventsUntil([&] { return state->token().has_value() && !view->model()->isLoading(); }));
    const QUuid user = *state->userID();
    // The user id is stored in lower case without braces, and analytics identifies the user by the
    // same form.
    EXPECT_EQ(test::runTask(KeychainStore(keychain).string(QStringLiteral("authUserID"))),
              user.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(test::runTask(KeychainStore(keychain).string(QStringLiteral("authToken"))), state->token());
    EXPECT_FALSE(state->accessAllowed()) << "a new session is checked again";
    EXPECT_TRUE(
        analytics.sink().calls.contains(QStringLiteral("identify ") + user.toString(QUuid::WithoutBraces).toLower()));
    // The notification step is pushed on top of the verify route and does not replace it.
    EXPECT_EQ(path.routes(), (QList<OnboardingRoute>{OnboardingRoute::verify, OnboardingRoute::notifications}));
    EXPECT_FALSE(state->hasCompletedOnboarding());
}

TEST_F(Onboarding, ADecidedPermissionCompletesSignInAfterVerifying)
{
    // A refusal is a decision too, so there is nothing left to ask and the notification step is
    // skipped.
    permission->setAllowed(false);
    state->setPendingAuthIdentifier(AuthIdentifierType::phone, QStringLiteral("+15557654321"));
    runTask(account->sendCode(AuthSendCodeRequest::withPhone(QStringLiteral("+15557654321"))));
    VerifyCodeStore model(services(), &path);
    // Setting a complete code on the store is enough to start verification, just as typing the
    // last digit is on the screen.
    model.setCode(lastCode);
    ASSERT_TRUE(processEventsUntil([&] { return state->hasCompletedOnboarding(); }));
    EXPECT_TRUE(path.routes().isEmpty());
    EXPECT_EQ(state->selectedTab(), AppTab::chat);
    EXPECT_EQ(settings->value(QStringLiteral("hasCompletedOnboarding")).toBool(), true);
}

TEST_F(Onboarding, ResendWaitsForTheCooldownAndReportsItsOutcome)
{
    // Declared before the store, which is given its address, so the clock outlives it. Time moves
    // only when the test advances it.
    ManualClock clock;
    AccountScreenServices s = services();
    s.clock = &clock;
    state->setPendingAuthIdentifier(AuthIdentifierType::phone, QStringLiteral("+15551112222"));
    VerifyCodeStore model(s, &path);
    model.appeared();
    // The button's rule is enforced in the store as well: calling this during the cooldown sends
    // nothing.
    model.resendCode();
    EXPECT_EQ(requestCount("/auth/send-code"), 0) << "still cooling down";
    // Thirty steps of one second bring the wait to its end without real time passing.
    for (int i = 0; i < 30; ++i)
        clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(model.resendEnabled());
    model.appeared();
    EXPECT_TRUE(model.resendEnabled()) << "a later appearance does not restart the wait";
    model.resendCode();
    // While the new code is being requested, the old one cannot be verified.
    EXPECT_FALSE(model.verifyEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.resendMessage(), QStringLiteral("Code sent. Check your messages."));
    // A successful resend starts a new wait of the full 30 seconds.
    EXPECT_EQ(model.cooldown().cooldown().remainingSeconds, 30);
    EXPECT_TRUE(analytics.sink().calls.contains(QStringLiteral("capture resend_code_tapped")));
}

TEST_F(Onboarding, TheNotificationStepCompletesSignInWhateverTheAnswer)
{
    // The state has no token yet, and completing onboarding requires a session.
    OnboardingNotificationsStore withoutSession(services());
    withoutSession.notNow();
    EXPECT_FALSE(state->hasCompletedOnboarding()) << "no session: the step stays";

    // Signs in directly at the server, leaving out the number and code screens that other tests
    // cover.
    state->updateToken(server->accounts().signIn(QStringLiteral("+15550002222")));
    auto view = shown(std::unique_ptr<OnboardingNotificationsView>(makeOnboardingNotificationsScreen(services())));
    EXPECT_TRUE(view->bell()->swinging());
    QTest::mouseClick(view->notNowButton(), Qt::LeftButton);
    EXPECT_TRUE(state->hasCompletedOnboarding());
    // Postponing is not stored as a refusal: the status stays undetermined, so a later request is
    // still possible.
    EXPECT_EQ(state->notificationStatus(), NotificationStatus::notDetermined);
    EXPECT_EQ(permission->status(), NotificationStatus::notDetermined) << "nothing was asked";

    // Clears the completion left by the first button, so the check below shows what the second one
    // does.
    state->setHasCompletedOnboarding(false);
    QTest::mouseClick(view->enableButton(), Qt::LeftButton);
    EXPECT_TRUE(state->hasCompletedOnboarding());
    EXPECT_EQ(state->notificationStatus(), NotificationStatus::authorized);
    EXPECT_EQ(permission->remoteRegistrations(), 1);
    // A new permission object on the same settings reads the answer back, which shows that it was
    // stored and not just held in memory.
    EXPECT_EQ(DesktopNotificationPermission(settings.get()).status(), NotificationStatus::authorized) << "kept";

    // The traits are global, so they are set before the new screen is made and put back to their
    // defaults at the end of the test.
    Theme::setTraits({.reduceMotion = true});
    auto still = shown(std::unique_ptr<OnboardingNotificationsView>(makeOnboardingNotificationsScreen(services())));
    EXPECT_FALSE(still->bell()->swinging());
    Theme::setTraits({});
}

TEST_F(Onboarding, AFlowResumesFromAStoredSession)
{
    // Each row gives a stored session or none, an optional permission decision, the routes
    // expected after resuming and whether onboarding counts as complete. The undecided rows have
    // to come first, because the loop never takes back a decision it has set.
    const struct {
        bool token;
        std::optional<bool> allowed;
        QList<OnboardingRoute> routes;
        bool completed;
    } cases[] = {
        {false, std::nullopt, {}, false},
        {true, std::nullopt, {OnboardingRoute::notifications}, false},
        {true, true, {}, true},
        {true, false, {}, true},
    };
    for (const auto& c : cases) {
        // Removes the session of the previous row, since the state is shared by the whole loop.
        state->signOut();
        if (c.allowed)
            permission->setAllowed(*c.allowed);
        if (c.token)
            state->updateToken(QStringLiteral("token-%1").arg(int(c.routes.size())));
        // The flow is created only after the session and permission are in place, because it
        // resumes from what it finds.
        OnboardingFlowView flow(services());
        flow.resize(500, 700);
        flow.show();
        // Resuming finishes asynchronously, and the routes and completion are meaningful only
        // after it has been counted.
        ASSERT_TRUE(processEventsUntil([&] { return flow.resumeCount() == 1; }));
        EXPECT_EQ(flow.path()->routes(), c.routes);
        EXPECT_EQ(state->hasCompletedOnboarding(), c.completed);
        // Only the row without a session qualifies: no routes and not complete means the sign-up
        // page is on top.
        if (c.routes.isEmpty() && !c.completed) {
            EXPECT_EQ(flow.topPage(), flow.signUp());
        }
    }

    // Pushing and popping never resumes again.
    state->signOut();
    OnboardingFlowView flow(services());
    flow.show();
    ASSERT_TRUE(processEventsUntil([&] { return flow.resumeCount() == 1; }));
    flow.path()->append(OnboardingRoute::verify);
    EXPECT_TRUE(flow.backButton()->isVisible());
    QTest::mouseClick(flow.backButton(), Qt::LeftButton);
    EXPECT_EQ(flow.topPage(), flow.signUp());
    // Gives a second resume that might be queued the chance to run before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(flow.resumeCount(), 1);
}

TEST_F(Onboarding, AtTheSmallestWindowThePageStaysStillWhileTypingAndContinueAnswersWhereItShows)
{
    auto view = std::unique_ptr<WelcomeSignUpView>(makeWelcomeSignUpScreen(services(), &path));
    // Sized by hand because the shared helper would show the view at 600 by 800, where there is
    // more height to spare.
    view->resize(640, 500);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    KeyboardSwitchingTextField* field = view->phoneField();
    // Measured relative to the view, so scrolling or a layout change would show up as a different
    // position.
    const QPoint fieldAt = field->mapTo(view.get(), QPoint(0, 0));

    // The dimmed Continue is one flat colour from end to end: the page's wash in the corner under it
    // does not show through.
    ASSERT_FALSE(view->continueButton()->isEnabled());
    // The fade is a graphics effect on the button's parent. Pixels read before it is removed would
    // be blended with the background and could differ along the row.
    ASSERT_TRUE(processEventsUntil([&] { return !view->continueButton()->parentWidget()->graphicsEffect(); }))
        << "the entrance fade ends";
    const QRect dimmed(view->continueButton()->mapTo(view.get(), QPoint(0, 0)), view->continueButton()->size());
    const QImage pixels = windowPixels(view.get());
    const int y = dimmed.center().y();
    // The reference pixel lies 20 pixels in from the left edge on the middle row. The samples 40
    // from the left, and 40 and 20 from the right, must match it exactly.
    const QRgb flat = pixels.pixel(dimmed.left() + 20, y);
    for (int x : {dimmed.left() + 40, dimmed.right() - 40, dimmed.right() - 20})
        EXPECT_EQ(pixels.pixel(x, y), flat) << "at x " << x;

    // Each keystroke, the first included, leaves the page where it was.
    for (const QString& typed : {QStringLiteral("5"), QStringLiteral("55"), QStringLiteral("(555) 123-4567")}) {
        // Each text replaces the one before. The last is a complete number and brings in the
        // consent texts, which must not move the field either.
        field->selectAll();
        QTest::keyClicks(field, typed);
        QApplication::processEvents();
        EXPECT_EQ(field->mapTo(view.get(), QPoint(0, 0)), fieldAt) << "after typing " << typed.toStdString();
    }
    EXPECT_FALSE(view->consentBlock()->isHidden());

    const QRect shown = paintedRect(view->continueButton());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(view->rect().contains(shown)) << "Continue shows whole in the smallest window";
    // The click is aimed at a point in the window, at the centre of the area where the button is
    // painted, and not sent to the button object. The verify route then shows that the button
    // answers at the place where it is seen.
    clickWindow(view.get(), shown.center());
    ASSERT_TRUE(processEventsUntil([&] { return path.routes() == QList<OnboardingRoute>{OnboardingRoute::verify}; }));
}

} // namespace
} // namespace tessary::test
