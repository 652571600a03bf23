/*
 * Drives push registration and notification handling of AppDelegate through lambdas that stand for
 * the session, the secret store and the backend. A test sets the session, the device token, a
 * stored binding and the scripted answers, runs a reconciliation and compares the recorded calls,
 * order included. The device token is static state of AppDelegate, so the fixture clears it before
 * and after each test. The notification test at the end stores a binding to say which device this
 * is, then checks what is shown, reloaded and routed.
 */
#include "Tessary/app/AppDelegate.h"

#include "tests/support/RunTask.h"
#include "tests/support/LogCapture.h"

#include <QEventLoop>
#include <QMap>
#include <QUrlQuery>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessary;
using DeleteResult = AppDelegateServices::DeleteResult;

namespace {

const QUuid kUser = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid kOther = QUuid::fromString(QStringLiteral("99999999-2222-3333-4444-555555555555"));
// Has letters so that a change of case shows: this literal is lower case, while the stored JSON
// and the DELETE path are expected to hold AAAAAAAA-BBBB.
const QUuid kDevice = QUuid::fromString(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));

// The delegate against in-memory secrets and a scripted backend that records its calls.
struct PushFixture : ::testing::Test {
    // Read afresh by the session lambda on each call, so a test can change the session while a
    // reconciliation is running.
    AppDelegateSession::Snapshot state;
    bool signedIn = true;
    int reloads = 0;
    QList<QUrl> routed;
    QMap<QString, QString> secrets;
    // Backend calls and the clearing of notifications share one list, which lets a test check
    // their order against each other.
    QStringList calls;
    QStringList log;
    std::unique_ptr<test::LogCapture> capture;
    DeleteResult deleteAnswer = DeleteResult::ok;
    // Differs from what storeBinding writes in both device ID and key (key-2 against key-1), so a
    // test can tell a new binding from the old one.
    std::optional<DeviceRegisterResponse> registerAnswer =
        DeviceRegisterResponse{QUuid::fromString(QStringLiteral("cccccccc-bbbb-cccc-dddd-eeeeeeeeeeee")), "key-2"};
    // Runs after the REGISTER call is recorded and before its answer is returned, which is the
    // moment a session can change under a registration.
    std::function<void()> duringRegister;
    // Declared last and so destroyed first: the lambdas it was given reach into the members above.
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override
    {
        capture = std::make_unique<test::LogCapture>([this](const QString& l) { log << l; });
        // The token outlives any one delegate; a value left by an earlier test would turn a plain
        // removal into a registration.
        AppDelegate::apnsToken().reset();
        state.token = QStringLiteral("tok-1");
        state.userID = kUser;
        AppDelegateSession session{
            .read = [this]() -> std::optional<AppDelegateSession::Snapshot> {
                // An empty snapshot means signed out, whatever state still holds.
                return signedIn ? std::optional(state) : std::nullopt;
            },
            .reloadConversation = [this] { ++reloads; },
            .handleIncomingURL = [this](const QUrl& u) { routed << u; },
        };
        AppDelegateServices services{
            .readSecret = [this](QString a) -> QCoro::Task<std::optional<QString>> {
                co_return secrets.contains(a) ? std::optional(secrets.value(a)) : std::nullopt;
            },
            .writeSecret = [this](const QString& a, const QString& v) { secrets[a] = v; },
            .deleteSecret = [this](const QString& a) { secrets.remove(a); },
            .deleteDevice = [this](QString path, QString bearer) -> QCoro::Task<DeleteResult> {
                calls << QStringLiteral("DELETE %1 %2").arg(path, bearer);
                co_return deleteAnswer;
            },
            .registerDevice = [this](std::optional<QString> previous, QString apns,
                                     QString token) -> QCoro::Task<std::optional<DeviceRegisterResponse>> {
                // A missing previous key is written as "-", so a first registration reads
                // "REGISTER - ab tok-1".
                calls << QStringLiteral("REGISTER %1 %2 %3").arg(previous.value_or("-"), apns, token);
                if (duringRegister)
                    duringRegister();
                co_return registerAnswer;
            },
            .removeAllDeliveredNotifications = [this] { calls << QStringLiteral("CLEAR"); },
            .productionBaseURL = QStringLiteral("https://api.example.test"),
            .chatTarget = [](const QUrl& u) -> std::optional<std::optional<QUuid>> {
                if (u.scheme() != QStringLiteral("tessaryhq") || u.host() != QStringLiteral("chat"))
                    return std::nullopt;
                const QString id = QUrlQuery(u).queryItemValue(QStringLiteral("chat_id"));
                return id.isEmpty() ? std::optional<QUuid>() : std::optional<QUuid>(QUuid::fromString(id));
            },
        };
        delegate = std::make_unique<AppDelegate>(std::move(session), std::move(services));
    }
    void TearDown() override
    {
        capture.reset();
        AppDelegate::apnsToken().reset();
    }

    // Saves through the delegate, so SetUp must have run. The binding carries kDevice and key-1;
    // the token and user may differ from the current session to make it stale.
    void storeBinding(const QString& token, const QString& apns, QUuid user = kUser)
    {
        delegate->saveBinding(AppDelegate::Binding{kDevice, user, token, apns, QStringLiteral("key-1")});
    }
    // Connects before starting, because a run may finish inside refreshPushRegistration. In that
    // case reconciling() is already false and the loop must not be entered: the signal has passed
    // and exec() would wait for a quit that never comes.
    void reconcile()
    {
        QEventLoop loop;
        QObject::connect(delegate.get(), &AppDelegate::reconciliationFinished, &loop, &QEventLoop::quit);
        delegate->refreshPushRegistration();
        if (delegate->reconciling())
            loop.exec();
    }
};

} // namespace

TEST(AppDelegateToken, EveryByteBecomesTwoLowerCaseDigits)
{
    // The bytes 00 and 0f must keep their leading zeros, or the string would lose digits and no
    // longer have two for each byte.
    EXPECT_EQ(AppDelegate::formatDeviceToken(QByteArray::fromHex("000fa0ff")), QStringLiteral("000fa0ff"));
    EXPECT_EQ(AppDelegate::formatDeviceToken(QByteArray(32, '\x01')).size(), 64);
}

TEST_F(PushFixture, BindingRoundTripsThroughTheSecretStoreAndUnreadableCountsAsNone)
{
    storeBinding("tok-1", "ab");
    // The entry is named after the production base URL given in the services.
    const QString account = QStringLiteral("quibbPushBinding-https://api.example.test");
    ASSERT_TRUE(secrets.contains(account));
    EXPECT_TRUE(secrets.value(account).contains(QStringLiteral("AAAAAAAA-BBBB")));
    EXPECT_EQ(test::runTask(delegate->loadBinding())->bindingKey, QStringLiteral("key-1"));
    // Valid JSON that does not make a binding: loading must give none.
    secrets[account] = QStringLiteral("{\"id\":1}");
    EXPECT_FALSE(test::runTask(delegate->loadBinding()));
    // Saving an empty binding removes the entry and does not write an empty value.
    delegate->saveBinding(std::nullopt);
    EXPECT_FALSE(secrets.contains(account));
}

TEST_F(PushFixture, WithoutADeviceTokenAStaleBindingIsOnlyRemoved)
{
    storeBinding("tok-1", "ab");
    reconcile();
    // The session still matches, so tok-1 is the bearer; without a device token no REGISTER
    // follows the removal.
    EXPECT_EQ(calls, (QStringList{"DELETE devices/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE tok-1", "CLEAR"}));
    EXPECT_FALSE(test::runTask(delegate->loadBinding()));

    // Nothing stored and no device token: nothing to do.
    calls.clear();
    reconcile();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PushFixture, SameSessionAndDeviceTokenReRegistersWithThePreviousKey)
{
    AppDelegate::apnsToken() = QStringLiteral("ab");
    storeBinding("tok-1", "ab");
    reconcile();
    // The binding matches both session and device token, so nothing is deleted or cleared first.
    // The stored key-1 goes along as the previous key, and the answer's key-2 replaces it.
    EXPECT_EQ(calls, QStringList{"REGISTER key-1 ab tok-1"});
    EXPECT_EQ(test::runTask(delegate->loadBinding())->bindingKey, QStringLiteral("key-2"));
}

TEST_F(PushFixture, SignOutDeletesWithTheBindingsOwnToken)
{
    storeBinding("old", "ab");
    // state.token stays tok-1, so the "old" in the expected call can come only from the binding.
    signedIn = false;
    reconcile();
    EXPECT_EQ(calls, (QStringList{"DELETE devices/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE old", "CLEAR"}));
}

TEST_F(PushFixture, DeleteFailuresKeepTheBinding)
{
    AppDelegate::apnsToken() = QStringLiteral("ab");
    storeBinding("old", "ab", kOther);
    deleteAnswer = DeleteResult::unauthorized;
    reconcile();
    // The old session is gone but a new one exists: register, handing over the old key.
    EXPECT_EQ(calls, (QStringList{"DELETE devices/AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE old", "CLEAR",
                                  "REGISTER key-1 ab tok-1"}));
    EXPECT_EQ(test::runTask(delegate->loadBinding())->userID, kUser);

    calls.clear();
    storeBinding("old", "ab", kOther);
    // Unlike unauthorized, a failed delete ends the run after that one call: no CLEAR, no
    // REGISTER, and the binding stays for a later attempt. The log is not cleared between the two
    // halves, so its single line also shows that the first half logged nothing.
    deleteAnswer = DeleteResult::failed;
    reconcile();
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(test::runTask(delegate->loadBinding())->token, QStringLiteral("old"));
    EXPECT_EQ(log, QStringList{"[AppDelegate] Push registration reconciliation failed"});
}

TEST_F(PushFixture, ASessionChangeDuringRegistrationReconcilesAgain)
{
    AppDelegate::apnsToken() = QStringLiteral("ab");
    // Called for both registrations but changes the token only in the first, so the second pass
    // finds a steady session and the run ends.
    duringRegister = [this] {
        if (state.token == QStringLiteral("tok-1"))
            state.token = QStringLiteral("tok-2");
    };
    reconcile();
    // The first answer made device CCCCCCCC for tok-1, but the session is tok-2 by then. That
    // device is deleted with the new token, and the next registration starts without a previous
    // key.
    EXPECT_EQ(calls, (QStringList{"REGISTER - ab tok-1", "DELETE devices/CCCCCCCC-BBBB-CCCC-DDDD-EEEEEEEEEEEE tok-2",
                                  "CLEAR", "REGISTER - ab tok-2"}));
    EXPECT_EQ(test::runTask(delegate->loadBinding())->token, QStringLiteral("tok-2"));
}

TEST_F(PushFixture, ForegroundPresentationAndTapRouting)
{
    // Makes kDevice this device; replies are compared with the stored binding.
    storeBinding("tok-1", "ab");
    const QUuid side = QUuid::fromString(QStringLiteral("12345678-2222-3333-4444-555555555555"));
    const QString sideLink = QStringLiteral("tessaryhq://chat?chat_id=") + side.toString(QUuid::WithoutBraces);
    // Builds a reply addressed to the given device. An empty link leaves the key out of the
    // object, which is the "no link" case.
    const auto reply = [&](QUuid device, const QString& link) {
        QJsonObject o{{"event", "conversation_response"},
                      {"user_id", kUser.toString(QUuid::WithoutBraces)},
                      {"device_id", device.toString(QUuid::WithoutBraces)}};
        if (!link.isEmpty())
            o.insert("deep_link_url", link);
        return o;
    };
    using P = AppDelegate::Presentation;

    // A reply to another device is neither shown nor routed.
    EXPECT_EQ(test::runTask(delegate->willPresent(reply(kOther, sideLink))), P::none);
    // Replies without a link are never shown; other notifications without a link always are.
    EXPECT_EQ(test::runTask(delegate->willPresent(reply(kDevice, {}))), P::none);
    EXPECT_EQ(test::runTask(delegate->willPresent(QJsonObject{{"title", "x"}})), P::bannerListSound);
    EXPECT_EQ(test::runTask(delegate->willPresent(reply(kDevice, "not a url ::"))), P::none);

    // The selected side chat on screen: not shown, reloaded once.
    state.selectedChatID = side;
    state.isConversationVisible = true;
    EXPECT_EQ(test::runTask(delegate->willPresent(reply(kDevice, sideLink))), P::none);
    EXPECT_EQ(reloads, 1);
    state.isConversationVisible = false;
    // With the conversation hidden the reply is shown, and the reload still happens.
    EXPECT_EQ(test::runTask(delegate->willPresent(reply(kDevice, sideLink))), P::bannerListSound);
    EXPECT_EQ(reloads, 2);
    // The main chat counts as selected when no side chat is.
    state.selectedChatID.reset();
    state.isConversationVisible = true;
    // No chat_id in the link means the main chat.
    EXPECT_EQ(test::runTask(delegate->willPresent(reply(kDevice, "tessaryhq://chat"))), P::none);
    EXPECT_EQ(reloads, 3);

    delegate->didReceive(reply(kOther, sideLink));
    delegate->didReceive(QJsonObject{{"deep_link_url", "https://example.com/x"}});
    // A call starts from a notification only through its exact link.
    for (const char* disguised : {"tessaryhq://CHAT/voice", "tessaryhq://chat/%76oice", "tessaryhq://u:p@chat/voice"})
        delegate->didReceive(QJsonObject{{"deep_link_url", disguised}});
    // Setting aside host case, percent-encoding (%76 is "v") and user info, the three links above
    // name the same place as this one, yet they must not reach routed.
    delegate->didReceive(QJsonObject{{"deep_link_url", "tessaryhq://chat/voice"}});
    // didReceive hands back nothing to wait on, so pending events are run before the result is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(routed, (QList<QUrl>{QUrl("https://example.com/x"), QUrl("tessaryhq://chat/voice")}));
}
