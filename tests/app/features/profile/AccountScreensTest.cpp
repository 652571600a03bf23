/*
 * Drives the profile, add-identifier and notification screens, by clicks on real widgets or
 * straight through their stores, against a scripted test server. A test signs an account in on the
 * server, puts the token in the shared state, triggers an action and pumps the event loop until
 * the store settles. It then checks widgets, request bodies, settings and session state together.
 * A scripted reply serves one request, after which the server answers by itself again, so a script
 * has to be set before the request it is meant for.
 */
#include "Tessary/features/profile/AddIdentifierStore.h"
#include "Tessary/features/profile/NotificationsStore.h"
#include "Tessary/features/profile/ProfileScreens.h"
#include "Tessary/features/profile/ProfileStore.h"
#include "Tessary/features/profile/ui/AddIdentifierView.h"
#include "Tessary/features/profile/ui/NotificationsView.h"
#include "Tessary/features/profile/ui/ProfileView.h"
#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/OTPInputView.h"
#include "Tessary/ui/kit/PrimaryCTAButtonStyle.h"
#include "tests/app/features/onboarding/OnboardingFixture.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace tessary::test {
namespace {

class AccountScreens : public AccountScreensFixture {
protected:
    // Creates the account on the server and puts its token in the state, where the stores look for
    // their session. The profile test expects the default number back as (555) 123-4567.
    void signIn(const QString& phone = QStringLiteral("+15551234567"))
    {
        state->updateToken(server->accounts().signIn(phone));
    }
    // A body that is not a JSON object gives an empty object, so a comparison with expected fields
    // fails the test without crashing it.
    QJsonObject lastJson(const QByteArray& target) const { return QJsonDocument::fromJson(lastBody(target)).object(); }
};

TEST_F(AccountScreens, ProfileShowsTheIdentifiersTheBackendReports)
{
    ProfileStore signedOut(services());
    runTask(signedOut.loadProfile());
    EXPECT_EQ(requestCount("/auth/profile"), 0);
    EXPECT_EQ(signedOut.firstSection(), ProfileStore::FirstSection::loading) << "without a session it keeps loading";
    EXPECT_FALSE(signedOut.deletionVisible());

    signIn();
    const std::unique_ptr<ProfileView> screen(makeProfileScreen(services()));
    ProfileView& view = *screen;
    view.resize(700, 600);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return !view.model()->isLoading(); }));
    EXPECT_FALSE(view.contactSection()->isHidden());
    EXPECT_FALSE(view.deletionSection()->isHidden());
    const auto email = view.model()->row(IdentifierType::email);
    const auto phone = view.model()->row(IdentifierType::phone);
    // The account was made from a phone number alone, so the email row offers to add one, while
    // the phone row shows the formatted number and counts as a change.
    EXPECT_TRUE(email.add);
    EXPECT_EQ(email.value, QStringLiteral("Add"));
    EXPECT_EQ(phone.value, QStringLiteral("(555) 123-4567"));
    EXPECT_FALSE(view.model()->isChange(IdentifierType::email));
    EXPECT_TRUE(view.model()->isChange(IdentifierType::phone));
    EXPECT_EQ(state->currentAnalyticsScreen(), AnalyticsScreen::profile);

    // Opening a sheet and cancelling it: the screen is current again and the profile is read once more.
    const int loads = requestCount("/auth/profile");
    QTest::mouseClick(view.contactRow(IdentifierType::email), Qt::LeftButton);
    ASSERT_TRUE(view.sheet());
    EXPECT_EQ(view.sheet()->model()->title(), QStringLiteral("Add your email"));
    EXPECT_EQ(state->currentAnalyticsScreen(), AnalyticsScreen::addIdentifier);
    QTest::mouseClick(view.sheet()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return requestCount("/auth/profile") == loads + 1; }));
    EXPECT_EQ(state->currentAnalyticsScreen(), AnalyticsScreen::profile);
}

TEST_F(AccountScreens, ALateProfileAnswerNeverReachesAnotherSession)
{
    signIn();
    server->script("GET", QStringLiteral("/auth/profile"),
                   {.status = 200, .body = R"({"email":"old@example.com","access_allowed":true})", .delayMs = 150});
    ProfileStore model(services());
    bool done = false;
    // The store and the flag are parameters, not captures: the lambda is a temporary that is gone
    // after this statement, while the coroutine is still suspended, and captures would go with it.
    // Reference parameters are kept in the coroutine frame and point at locals that outlast the
    // wait.
    [](ProfileStore& m, bool& flag) -> QCoro::Task<> {
        co_await m.loadProfile();
        flag = true;
    }(model, done);
    state->signOut();
    state->updateToken(server->accounts().signIn(QStringLiteral("+15559990000")));
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // The late answer must leave no trace in the state, the settings or the store, yet it still
    // has to end the loading, or the store would look busy to the new account.
    EXPECT_EQ(state->email(), QString());
    EXPECT_FALSE(settings->contains(QStringLiteral("userEmail")));
    EXPECT_FALSE(model.profile()) << "the old account's profile is not shown";
    EXPECT_FALSE(model.isLoading());

    // The same answer for the current session is applied.
    server->script("GET", QStringLiteral("/auth/profile"),
                   {.status = 200, .body = R"({"email":"new@example.com","access_allowed":true})"});
    runTask(model.loadProfile());
    EXPECT_EQ(state->email(), QStringLiteral("new@example.com"));
    EXPECT_EQ(settings->value(QStringLiteral("userEmail")).toString(), QStringLiteral("new@example.com"));
}

TEST_F(AccountScreens, DeletingTheAccountSignsOutOnlyWhenConfirmed)
{
    // Without a session the deletion ends in a message to sign in again, but the tap is recorded
    // all the same.
    ProfileStore noSession(services());
    runTask(noSession.deleteAccount());
    EXPECT_EQ(noSession.errorMessage(), QString::fromLatin1(ProfileStore::signInAgainText));
    EXPECT_TRUE(analytics.sink().calls.contains(QStringLiteral("capture delete_account_tapped")));

    signIn();
    const std::unique_ptr<ProfileView> screen(makeProfileScreen(services()));
    ProfileView& view = *screen;
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return !view.model()->isLoading(); }));
    // Status 200 and ok are not enough: with deleted set to false the reply counts as a refusal,
    // the error line appears and the token stays.
    server->script("DELETE", QStringLiteral("/me"), {.status = 200, .body = R"({"ok":true,"deleted":false})"});
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(view.deletionAlert());
    EXPECT_EQ(view.deletionAlert()->informativeText(),
              QStringLiteral("This permanently deletes your account and signs you out."));
    // The button is found by its label, so its place in the box does not matter. If no label
    // matches, confirm stays null and the assertion stops the test before the click.
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* b : view.deletionAlert()->buttons())
        if (b->text() == u"Delete Account")
            confirm = b;
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view.model()->errorMessage().has_value(); }));
    EXPECT_EQ(view.errorLine()->text(), QStringLiteral("The server did not confirm account deletion."));
    EXPECT_TRUE(state->token());

    // Here the deleted field is absent, not false. That is a decoding failure with its own
    // message, and it too must not sign the user out.
    server->script("DELETE", QStringLiteral("/me"), {.status = 200, .body = R"({"ok":true})"});
    runTask(view.model()->deleteAccount());
    EXPECT_TRUE(view.model()->errorMessage()->startsWith(QStringLiteral("Decoding error: ")));
    EXPECT_TRUE(state->token());

    // Both scripts are used up, so the server now carries out and confirms the deletion itself.
    runTask(view.model()->deleteAccount());
    EXPECT_FALSE(state->token()) << "confirmed: signed out";
    EXPECT_FALSE(view.model()->isDeletingAccount());
}

TEST_F(AccountScreens, ALateDeletionLeavesASessionThatReplacedIt)
{
    signIn();
    server->script("DELETE", QStringLiteral("/me"), {.delayMs = 150});
    ProfileStore model(services());
    bool done = false;
    [](ProfileStore& m, bool& flag) -> QCoro::Task<> {
        co_await m.deleteAccount();
        flag = true;
    }(model, done);
    const QString other = server->accounts().signIn(QStringLiteral("+15558887777"));
    state->updateToken(other);
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // The deletion was asked for with the first token, so its end may clear only that session.
    // Clearing whatever token is current would sign out the account that has just signed in.
    EXPECT_EQ(state->token(), std::optional<QString>(other));
}

TEST_F(AccountScreens, AddingAPhoneSendsTheInternationalFormAndPatchesWithTheCode)
{
    // Starts from another number than the one entered later, so the last check proves a
    // replacement.
    signIn(QStringLiteral("+15550001234"));
    int successes = 0;
    const std::unique_ptr<AddIdentifierView> screen(makeAddIdentifierScreen(
        IdentifierType::phone, *state->token(), true, [&] { ++successes; }, services()));
    AddIdentifierView& sheet = *screen;
    sheet.resize(480, 560);
    sheet.show();
    EXPECT_EQ(sheet.model()->title(), QStringLiteral("Change your phone"));
    // Five digits are too few, so sending is refused with an error line and an alert. Typing then
    // goes on from this text: 555 12 and 3 4567 make the ten digits 5551234567, sent as
    // +15551234567 and shown as (555) 123-4567.
    QTest::keyClicks(sheet.field(), QStringLiteral("555 12"));
    QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.identifierError()->text(), QStringLiteral("Enter a valid phone number"));
    ASSERT_TRUE(sheet.alert());
    sheet.alert()->reject();
    EXPECT_TRUE(sheet.consent()->isHidden());
    QTest::keyClicks(sheet.field(), QStringLiteral("3 4567"));
    EXPECT_TRUE(sheet.identifierError()->isHidden());
    EXPECT_FALSE(sheet.consent()->isHidden());
    QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return sheet.model()->step() == AddIdentifierStore::Step::verifyCode; }));
    EXPECT_EQ(lastJson("/auth/send-code"), (QJsonObject{{"phone", "+15551234567"}}));
    EXPECT_EQ(sheet.model()->codeSubtitle(), QStringLiteral("Enter the code we sent to\n(555) 123-4567"));
    EXPECT_FALSE(sheet.resendButton()->isEnabled());

    QTest::keyClicks(sheet.codeField()->input(), QStringLiteral("12345"));
    EXPECT_FALSE(sheet.verifyButton()->isEnabled());
    // Emptied first, or the five digits typed above would still stand in front of the real code.
    sheet.codeField()->setCode(QString());
    QTest::keyClicks(sheet.codeField()->input(), lastCode);
    QTest::mouseClick(sheet.verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return successes == 1; }));
    EXPECT_EQ(lastJson("/auth/profile"), (QJsonObject{{"phone", "+15551234567"}, {"phone_code", lastCode}}));
    // The account is looked up by the session's token, so a second account created with the new
    // number would not pass.
    EXPECT_EQ(server->accounts().account(*server->accounts().userForToken(*state->token()))->phone,
              QStringLiteral("+15551234567"));
}

TEST_F(AccountScreens, AddingAnEmailTrimsItAndShowsTheBackendsRefusal)
{
    signIn();
    AddIdentifierStore model(
        IdentifierType::email, *state->token(), false, [] {}, account.get());
    // A domain without a full stop is not enough. sendCode is called all the same, to prove that
    // the store itself refuses and does not lean on a disabled button.
    model.setIdentifier(QStringLiteral("  Ada@Example"));
    EXPECT_FALSE(model.sendEnabled()) << "no full stop";
    model.sendCode(false);
    EXPECT_EQ(requestCount("/auth/send-code"), 0);
    model.setIdentifier(QStringLiteral("  Ada@Example.COM \n"));
    model.sendCode(true);
    ASSERT_TRUE(processEventsUntil([&] { return model.step() == AddIdentifierStore::Step::verifyCode; }));
    EXPECT_EQ(lastJson("/auth/send-code"), (QJsonObject{{"email", "Ada@Example.COM"}}));
    EXPECT_EQ(model.codeTitle(), QStringLiteral("Check your inbox"));
    // Picks a code sure to be wrong: 000000, or 111111 in case 000000 is the code that was issued.
    model.setCode(lastCode == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000"));
    model.confirmCode();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.errorText(), QStringLiteral("Invalid or expired code."));
    EXPECT_EQ(model.step(), AddIdentifierStore::Step::verifyCode);
}

TEST_F(AccountScreens, NotificationChannelsChangeOptimisticallyAndRevertOnFailure)
{
    signIn();
    const std::unique_ptr<NotificationsView> screen(makeNotificationsScreen(services()));
    NotificationsView& view = *screen;
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.model()->profile().has_value(); }));
    using C = NotificationsStore::Channel;
    QCheckBox* quibb = view.toggle(C::quibb);
    QCheckBox* previews = view.toggle(C::previews);
    EXPECT_TRUE(quibb->isChecked());
    EXPECT_TRUE(previews->isChecked());
    EXPECT_TRUE(state->quibbNotificationPreviewsEnabled());

    server->script("PATCH", QStringLiteral("/auth/profile"), {.delayMs = 100});
    quibb->click();
    EXPECT_FALSE(quibb->isChecked());
    EXPECT_FALSE(previews->isEnabled()) << "previews follow the messages switch at once";
    EXPECT_FALSE(quibb->isEnabled()) << "one save at a time";
    ASSERT_TRUE(processEventsUntil([&] { return !view.model()->saving(); }));
    // The patch names just the switched channel, so a save does not write back other settings as
    // this screen last read them.
    EXPECT_EQ(lastJson("/auth/profile"), (QJsonObject{{"quibb_notifications_enabled", false}}));
    EXPECT_FALSE(quibb->isChecked());

    // Messages go back on first: previews is disabled while they are off, and click() on a
    // disabled check box does nothing.
    quibb->click();
    ASSERT_TRUE(processEventsUntil([&] { return !view.model()->saving(); }));
    server->script("PATCH", QStringLiteral("/auth/profile"), {.status = 500, .body = "down"});
    previews->click();
    // The shared state changes with the click, before the server has answered, so a failed save
    // must undo it there as well as on the switch.
    EXPECT_FALSE(state->quibbNotificationPreviewsEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !view.model()->saving(); }));
    EXPECT_TRUE(previews->isChecked()) << "a failed save puts the switch back";
    EXPECT_TRUE(state->quibbNotificationPreviewsEnabled());
    EXPECT_EQ(view.errorLine()->text(), QString::fromLatin1(NotificationsStore::saveFailedText));
}

TEST_F(AccountScreens, ThePushRowFollowsThisDevicesPermission)
{
    signIn();
    const std::unique_ptr<NotificationsView> screen(makeNotificationsScreen(services()));
    NotificationsView& view = *screen;
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.model()->profile().has_value(); }));
    EXPECT_EQ(view.pushButton()->text(), QStringLiteral("Enable"));
    // The permission is granted during the click, so no wait is needed, and the device is
    // registered exactly once.
    QTest::mouseClick(view.pushButton(), Qt::LeftButton);
    EXPECT_EQ(state->notificationStatus(), NotificationStatus::authorized);
    EXPECT_FALSE(view.pushValue()->isHidden());
    EXPECT_TRUE(view.pushButton()->isHidden());
    EXPECT_EQ(permission->remoteRegistrations(), 1);

    // Each of these states gives the label Settings as soon as it is set, with no reload of the
    // view. The click below starts from the last one, ephemeral.
    for (NotificationStatus status :
         {NotificationStatus::denied, NotificationStatus::provisional, NotificationStatus::ephemeral}) {
        state->setNotificationStatus(status);
        EXPECT_EQ(view.pushButton()->text(), QStringLiteral("Settings"));
    }
    // "Settings" opens the application's own notification settings.
    permission->setAllowed(false);
    QTest::mouseClick(view.pushButton(), Qt::LeftButton);
    ASSERT_TRUE(view.settingsDialog());
    EXPECT_FALSE(view.settingsDialog()->allow()->isChecked());
    view.settingsDialog()->allow()->click();
    EXPECT_EQ(permission->status(), NotificationStatus::authorized);
}

TEST_F(AccountScreens, NotificationSettingsDropAnswersForAnotherSession)
{
    signIn();
    server->script("GET", QStringLiteral("/auth/profile"),
                   {.status = 200, .body = R"({"quibb_notifications_enabled":false})", .delayMs = 150});
    NotificationsStore model(services());
    model.restart();
    state->updateToken(server->accounts().signIn(QStringLiteral("+15554443333")));
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    // A stale answer counts neither as data nor as a failure, but it does end the loading. The 503
    // below belongs to the current session and has to be shown.
    EXPECT_FALSE(model.profile());
    EXPECT_FALSE(model.errorMessage());

    server->script("GET", QStringLiteral("/auth/profile"), {.status = 503, .body = "down"});
    model.restart();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.errorMessage(), QString::fromLatin1(NotificationsStore::loadFailedText));
    EXPECT_FALSE(model.profile());
}

} // namespace
} // namespace tessary::test
