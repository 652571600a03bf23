/*
 * Exercises AppState against an in-memory keychain, a temporary settings file and callbacks that
 * count their calls. AppStateHarness owns these and make() wires them into a new state, so a test
 * stores its values first, builds the state, then reads both the state and the counters. A stored
 * session travels from the keychain into the state and on to the widget's own keychain item.
 * HeldKeychain delays that first read, and the AppStateAccess tests use a local server so that the
 * session can change while a request is in flight. The last tests check the widget record and the
 * preferences JSON directly.
 */
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/platform/KeychainStore.h"
#include "tests/support/RunTask.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/QuibbWidgetSession.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/app/api/APIClientFixture.h"

#include "StandInBackend/modules/AccountModule.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Field = AppState::Field;

// A state on an in-memory keychain and throwaway defaults, with every outside hook counted.
class AppStateHarness {
public:
    AppStateHarness() : defaults(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat)
    {
        bundle.infoDictionary = QVariantMap{{QStringLiteral("QuibbWidgetKeychainGroup"), QStringLiteral("TEAM.group")}};
    }

    // The callbacks capture the harness and the services hold pointers into it, so the harness
    // must outlive the state; tests declare it first. Callbacks fired inside the constructor are
    // counted, but didChange is connected afterwards, so changes announced during construction do
    // not reach the list.
    std::unique_ptr<AppState> make()
    {
        AppStateServices services;
        // An override must be set before make() is called and must outlive the state. The helpers
        // below keep using the harness's own keychain even then.
        services.keychain = keychainOverride ? keychainOverride : &keychain;
        services.defaults = &defaults;
        services.bundle = bundle;
        services.productionBaseURL = QUrl(QStringLiteral("https://api.tessary.app"));
        services.analytics =
            AppStateAnalytics{[this](const AnalyticsJSONValue::Object& p) {
                                  // Flattens a property to key=value text: a string is taken as it
                                  // is, true becomes "true", and whatever is left becomes "false".
                                  // A selected_tab property holding the string chat is recorded as
                                  // selected_tab=chat.
                                  for (const auto& [key, value] : p)
                                      registered.push_back(key + u'='
                                                           + (value.string()                    ? *value.string()
                                                              : value.boolean().value_or(false) ? "true"
                                                                                                : "false"));
                              },
                              [this](const QUuid& id) { identified.push_back(id); }, [this] { ++analyticsResets; }};
        services.quilletSignOut = [this] { ++quilletSignOuts; };
        services.stopCallPlayback = [this] { ++playbackStops; };
        services.resetConnectionStore = [this] { ++connectionResets; };
        services.reloadWidgetTimelines = [this](const QString& kind) { reloads.push_back(kind); };
        auto state = std::make_unique<AppState>(services);
        QObject::connect(state.get(), &AppState::didChange, [this](Field f) { changes.push_back(f); });
        return state;
    }

    std::optional<QuibbWidgetSession> widgetSession()
    {
        // Goes through the real load, so it needs the access group set in the constructor and
        // throws on a malformed record; nullopt means that no item is stored.
        return test::runTask(QuibbWidgetSession::load(keychain, bundle));
    }
    int count(Field f) const { return static_cast<int>(std::count(changes.begin(), changes.end(), f)); }
    void store(const char* key, const QString& value)
    {
        // A failed ASSERT returns from this helper alone. The test is marked as failed but carries
        // on without the stored value.
        ASSERT_TRUE(test::runTask(KeychainStore(keychain).set(value, QString::fromLatin1(key))));
    }

    // Must stay above defaults: members are built in declaration order and the settings path comes
    // from this directory. Destruction runs the other way, so the settings are flushed before the
    // directory is deleted.
    QTemporaryDir dir;
    QSettings defaults;
    InMemoryKeychain keychain;
    Keychain* keychainOverride = nullptr;
    AppBundle bundle;
    std::vector<QString> registered;
    std::vector<QUuid> identified;
    std::vector<QString> reloads;
    std::vector<Field> changes;
    int analyticsResets = 0, quilletSignOuts = 0, playbackStops = 0, connectionResets = 0;
};

// One test stores this id in upper case and another in lower case, and both expect the same QUuid
// back, so the reading must not depend on the case of the text.
const QUuid user = QUuid::fromString(QStringLiteral("{6F1C2B6E-0D2A-4E55-9C4B-1D7A3E2F5B10}"));

TEST(AppStateLaunch, FirstLaunchStartsSignedOutAndClearsTheWidgetSession)
{
    AppStateHarness h;
    // A leftover widget session is planted before launch, so finding none afterwards proves that
    // it was removed and not merely absent from the start.
    test::runTask(QuibbWidgetSession::save(QuibbWidgetSession{"stale", QUrl("https://x.example"), QUuid::createUuid()},
                                           h.keychain, h.bundle));
    const auto state = h.make();
    EXPECT_EQ(state->token(), std::nullopt);
    EXPECT_EQ(state->userID(), std::nullopt);
    EXPECT_EQ(state->email(), QString());
    EXPECT_FALSE(state->hasCompletedOnboarding());
    EXPECT_EQ(state->selectedTab(), AppTab::chat);
    EXPECT_EQ(state->assistantPreferences(), AssistantPreferences{});
    EXPECT_FALSE(state->assistantAppearanceKnown());
    EXPECT_EQ(h.widgetSession(), std::nullopt);
    EXPECT_EQ(h.reloads, (std::vector<QString>{"QuibbHome"}));
    // The token was nullopt before launch and still is, so no token change happened and the
    // connection store is left alone. A restored token counts as a change, as the stored-session
    // test shows with one reset.
    EXPECT_EQ(h.connectionResets, 0);
}

namespace {
// Qt takes a plain function as its message handler, which cannot capture, so the destination goes
// through this pointer. It has to be set before the handler is installed and cleared after the old
// one is back, or a message in between would dereference null.
std::vector<QString>* consoleLines = nullptr;
void keepConsoleLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    consoleLines->push_back(line);
}
} // namespace

TEST(AppStateLaunch, WithoutAWidgetGroupNothingIsPublishedAndNothingSaid)
{
    AppStateHarness h;
    h.bundle.infoDictionary.reset();
    std::vector<QString> lines;
    consoleLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(keepConsoleLine);
    // The launch, the sign-in and the sign-out publish the widget session once each, which makes
    // up the three reloads counted at the end.
    auto state = h.make();
    state->completeSignIn(QStringLiteral("tok"));
    state->signOut();
    qInstallMessageHandler(previous);
    consoleLines = nullptr;

    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("[Widget]"); }), 0);
    // Reads the raw item instead of using widgetSession(), because load needs the access group
    // that this bundle lacks.
    const auto item = h.keychain.readNow(QString::fromLatin1(QuibbWidgetSession::service),
                                         QString::fromLatin1(QuibbWidgetSession::account));
    EXPECT_EQ(item.status, Keychain::Status::notFound);
    // The widget centre is still asked, as on every publication.
    EXPECT_EQ(h.reloads.size(), 3u);
}

TEST(AppStateLaunch, StoredSessionRestoresTokenUserAndCachedAppearance)
{
    AppStateHarness h;
    h.store(KeychainStore::authTokenKey, "tok-1");
    h.store(KeychainStore::authUserIDKey, uuidUpper(user));
    // The cache key spells the id in lower case although the keychain holds it in upper case, so
    // the state has to build the key from the parsed id. The cached look has just a name and a
    // colour; decoding it as a full AssistantPreferences record would fail for want of voice_id.
    h.defaults.setValue("assistantAppearance.production." + uuidLower(user),
                        QByteArray(R"({"name":"Ada","color":"blue"})"));
    h.defaults.setValue("hasCompletedOnboarding", true);
    const auto state = h.make();
    EXPECT_EQ(state->token(), QStringLiteral("tok-1"));
    EXPECT_EQ(state->userID(), user);
    EXPECT_TRUE(state->hasCompletedOnboarding());
    EXPECT_EQ(state->assistantPreferences().name, QStringLiteral("Ada"));
    EXPECT_EQ(state->assistantPreferences().color, QStringLiteral("blue"));
    EXPECT_TRUE(state->assistantAppearanceKnown());
    EXPECT_EQ(h.connectionResets, 1);
    // The launch also publishes the restored session for the widget, with the production address
    // that make() passes in.
    EXPECT_EQ(h.widgetSession()->token, QStringLiteral("tok-1"));
    EXPECT_EQ(h.widgetSession()->baseURL, QUrl("https://api.tessary.app"));

    // A stored token that could not stand in a header is no session, and nothing carries it on.
    for (const char* hostile : {"tok-1\r\nX-Injected: 1", "tok-1\n", "tok\x01"}) {
        // A fresh harness for each value keeps an earlier session from hiding the result. The user
        // id is valid in all three, so the token alone decides that the state starts signed out.
        AppStateHarness injected;
        injected.store(KeychainStore::authTokenKey, hostile);
        injected.store(KeychainStore::authUserIDKey, uuidUpper(user));
        const auto signedOut = injected.make();
        EXPECT_EQ(signedOut->token(), std::nullopt) << hostile;
        EXPECT_EQ(injected.widgetSession(), std::nullopt) << hostile;
    }

    // A stored user id that is not a UUID is no user: the cache is not read.
    AppStateHarness bad;
    // The token is good here, so the missing user comes from the malformed id and not from a
    // refused session.
    bad.store(KeychainStore::authTokenKey, "tok-1");
    bad.store(KeychainStore::authUserIDKey, "not-a-uuid");
    const auto other = bad.make();
    EXPECT_EQ(other->userID(), std::nullopt);
    EXPECT_FALSE(other->assistantAppearanceKnown());
}

// A keychain whose reads wait until the clock moves, as a keyring waiting to be unlocked does.
class HeldKeychain final : public Keychain {
public:
    QCoro::Task<ReadResult> read(QString service, QString account) override
    {
        // Each read sleeps separately on the manual clock. Two reads made one after the other
        // therefore need two advances of an hour, since the second starts sleeping only once the
        // first has been answered.
        co_await clock.sleep(std::chrono::hours(1));
        co_return items.readNow(service, account);
    }
    QCoro::Task<Status> write(QString service, QString account, QByteArray data) override
    {
        // Writes and removals finish without suspending, so a test can change the session while a
        // launch read is still held.
        co_return items.writeNow(service, account, data);
    }
    QCoro::Task<Status> remove(QString service, QString account) override
    {
        co_return items.removeNow(service, account);
    }

    InMemoryKeychain items;
    ManualClock clock;
};

TEST(AppStateLaunch, TheStoredSessionArrivesWhenTheKeychainAnswersAndASessionBegunMeanwhileWins)
{
    const QString service = QString::fromLatin1(KeychainStore::service);
    HeldKeychain held;
    // Written to the inner keychain directly, which makes the items available before the state
    // starts reading.
    held.items.writeNow(service, QString::fromLatin1(KeychainStore::authTokenKey), "stored");
    held.items.writeNow(service, QString::fromLatin1(KeychainStore::authUserIDKey), uuidLower(user).toUtf8());
    AppStateHarness h;
    h.keychainOverride = &held;

    const auto state = h.make();
    EXPECT_FALSE(state->sessionLoaded()) << "nothing waited for the keychain";
    EXPECT_FALSE(state->token());
    // The first advance answers the read in progress, and the second answers the one begun after
    // it. The token and the user id are stored as two items.
    held.clock.advance(std::chrono::hours(1));
    held.clock.advance(std::chrono::hours(1));
    EXPECT_TRUE(state->sessionLoaded());
    EXPECT_EQ(state->token(), QStringLiteral("stored"));
    EXPECT_EQ(state->userID(), user);
    // The load ends after make() has connected didChange, so its announcement is recorded, and
    // exactly once.
    EXPECT_EQ(h.count(Field::sessionLoaded), 1);

    // Signed in while the keychain still answered: the stored session is older than this one.
    const auto second = h.make();
    // The held read has not answered yet, so the stored token arrives after this one. It must not
    // replace it, though loading still has to end with sessionLoaded set.
    second->updateToken(QStringLiteral("fresh"));
    held.clock.advance(std::chrono::hours(1));
    held.clock.advance(std::chrono::hours(1));
    EXPECT_TRUE(second->sessionLoaded());
    EXPECT_EQ(second->token(), QStringLiteral("fresh"));

    // A state that goes before its answer takes nothing from it.
    auto gone = h.make();
    gone.reset();
    held.clock.advance(std::chrono::hours(1));
    // One advance wakes the read that was pending when the state went away. Had the load gone on
    // to a second read, that read would still be asleep here and the count would be 1.
    EXPECT_EQ(held.clock.pendingSleepers(), 0);
}

TEST(AppStateRules, TokenAndUserRulesClearAccountBoundStateOnlyOnChange)
{
    AppStateHarness h;
    const auto state = h.make();
    const QUuid side = QUuid::createUuid();

    // A chat chosen by a link before the first sign-in survives it.
    state->setSelectedChatID(side);
    state->setChatNavigationPending(true);
    // Going from no token to "a" is a change, so connections are reset, but there was no earlier
    // account for the chat to belong to, so the choice stays.
    state->setToken(QStringLiteral("a"));
    EXPECT_EQ(state->selectedChatID(), side);
    EXPECT_EQ(h.connectionResets, 1);

    h.changes.clear();
    // The same token again must neither announce anything nor reset connections; otherwise a
    // routine refresh would throw away working state.
    state->setToken(QStringLiteral("a"));
    EXPECT_TRUE(h.changes.empty());
    EXPECT_EQ(h.connectionResets, 1);

    // Access and the voice request are filled in first, so the nullopt checks after the switch to
    // "b" prove that they were cleared. The voice request carries the token "a" it was made under.
    state->setAccessAllowed(true);
    state->setLiveVoiceRequestToken(QStringLiteral("a"));
    state->setToken(QStringLiteral("b"));
    EXPECT_EQ(state->selectedChatID(), std::nullopt);
    EXPECT_EQ(state->accessAllowed(), std::nullopt);
    EXPECT_EQ(state->liveVoiceRequestToken(), std::nullopt);
    EXPECT_FALSE(state->takeLiveVoiceRequest());

    // User id: none to an id keeps the chat, an id to another clears it.
    state->setSelectedChatID(side);
    state->setUserID(user);
    EXPECT_EQ(state->selectedChatID(), side);
    state->setUserID(QUuid::createUuid());
    EXPECT_EQ(state->selectedChatID(), std::nullopt);

    // Assigning false again announces nothing but signs dictation out again.
    state->setAccessAllowed(false);
    // The baseline is taken after the first false, which may already have signed dictation out.
    // The second false adds one more, and true adds none.
    const int signOuts = h.quilletSignOuts;
    h.changes.clear();
    state->setAccessAllowed(false);
    EXPECT_EQ(h.quilletSignOuts, signOuts + 1);
    EXPECT_TRUE(h.changes.empty());
    state->setAccessAllowed(true);
    EXPECT_EQ(h.quilletSignOuts, signOuts + 1);

    // Every increment announces itself, which gives two events. Choosing the chat tab again
    // announces none because it is already selected.
    state->incrementConversationReloadVersion();
    state->incrementConversationReloadVersion();
    state->setSelectedTab(AppTab::chat);
    EXPECT_EQ(h.count(Field::conversationReloadVersion), 2);
    EXPECT_EQ(h.count(Field::selectedTab), 0);
}

TEST(AppStateSession, SignInKeepsTheSessionWhenTheKeychainRefusesAndSignOutForgetsIt)
{
    AppStateHarness h;
    const auto state = h.make();
    // Refused only after the launch, so the failure affects the sign-in's writes and not the
    // setup.
    h.keychain.setFailWrites(true);
    state->setPendingAuthIdentifier(AuthIdentifierType::email, QStringLiteral("ada@example.com"));
    state->setPendingDeepLink(DeepLinkRoute::chat);
    // The pending chat link wins over the settings tab passed here, and it stays in its slot
    // afterwards. The pending email identifier becomes the stored userEmail, and the reload
    // version goes from 0 to 1.
    state->completeSignIn(QStringLiteral("tok"), AppTab::settings);
    EXPECT_EQ(state->token(), QStringLiteral("tok"));
    EXPECT_EQ(test::runTask(KeychainStore(h.keychain).string(QStringLiteral("authToken"))), std::nullopt);
    EXPECT_EQ(state->selectedTab(), AppTab::chat);
    EXPECT_EQ(state->conversationReloadVersion(), 1);
    EXPECT_EQ(state->pendingDeepLink(), DeepLinkRoute::chat);
    EXPECT_EQ(h.defaults.value("userEmail").toString(), QStringLiteral("ada@example.com"));
    EXPECT_EQ(h.playbackStops, 1);

    h.keychain.setFailWrites(false);
    // The token equals the one in memory, so playback is not stopped again, but it is still
    // written to the keychain. This is how a session that could not be stored earlier becomes
    // durable.
    state->updateToken(QStringLiteral("tok"));
    EXPECT_EQ(h.playbackStops, 1);
    EXPECT_EQ(test::runTask(KeychainStore(h.keychain).string(QStringLiteral("authToken"))), QStringLiteral("tok"));
    // The widget copy was refused along with the token; the same token again publishes nothing.
    EXPECT_EQ(h.widgetSession(), std::nullopt);

    // Analytics is reset on each call, giving 2. Connections are reset only on a token change:
    // none to tok at sign-in and tok to none at the first sign-out, also 2, since the second
    // sign-out changes nothing.
    state->signOut();
    state->signOut();
    EXPECT_EQ(state->token(), std::nullopt);
    EXPECT_EQ(state->email(), QString());
    EXPECT_FALSE(state->hasCompletedOnboarding());
    EXPECT_EQ(state->conversationReloadVersion(), 0);
    EXPECT_EQ(test::runTask(KeychainStore(h.keychain).string(QStringLiteral("authToken"))), std::nullopt);
    EXPECT_FALSE(h.defaults.contains("hasCompletedOnboarding"));
    EXPECT_EQ(h.widgetSession(), std::nullopt);
    EXPECT_EQ(h.analyticsResets, 2);
    EXPECT_EQ(h.connectionResets, 2);
}

TEST(AppStateLinks, RoutesLinksIntoHandOverSlots)
{
    AppStateHarness h;
    const auto state = h.make();
    state->setToken(QStringLiteral("tok"));

    // During onboarding: the chat is chosen, nothing else is requested.
    state->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat/voice")));
    EXPECT_EQ(state->liveVoiceRequestToken(), std::nullopt);
    EXPECT_TRUE(state->chatNavigationPending());
    EXPECT_EQ(state->pendingDeepLink(), DeepLinkRoute::chat);
    EXPECT_EQ(state->conversationReloadVersion(), 0);

    // The first link left the reload version at 0 because onboarding was unfinished. From here a
    // chat link also switches the tab and raises the version.
    state->setHasCompletedOnboarding(true);
    state->setSelectedTab(AppTab::settings);
    // The scheme and host of a URL are case-insensitive, so the capitals must still match. The
    // path keeps its lower case.
    state->handleIncomingURL(QUrl(QStringLiteral("TESSARYHQ://CHAT/voice")));
    EXPECT_EQ(state->liveVoiceRequestToken(), QStringLiteral("tok"));
    EXPECT_EQ(state->chatFocusRequest(), std::nullopt);
    EXPECT_EQ(state->selectedTab(), AppTab::chat);
    EXPECT_EQ(state->conversationReloadVersion(), 1);

    // The compose and voice requests replace each other: this link drops the voice token and
    // leaves a focus request in its place.
    state->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat/compose")));
    EXPECT_EQ(state->liveVoiceRequestToken(), std::nullopt);
    // Copied out because consuming the request empties the slot. A foreign id gets nullopt and
    // leaves the request waiting, while the matching id gets its value and clears it.
    const ChatFocusRequest focus = *state->chatFocusRequest();
    EXPECT_EQ(state->consumeChatFocusRequest(QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(state->consumeChatFocusRequest(focus.id), true);
    EXPECT_EQ(state->chatFocusRequest(), std::nullopt);

    const QUuid side = QUuid::createUuid();
    state->setChatBackgroundedAt(QDateTime::currentDateTimeUtc());
    // A chat_id that does not parse leaves the background time alone. A valid one selects the chat
    // and clears that time, so the earlier absence cannot count against the chat just chosen.
    state->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat?chat_id=not-a-uuid")));
    EXPECT_TRUE(state->chatBackgroundedAt().has_value());
    state->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat?chat_id=") + uuidUpper(side)));
    EXPECT_EQ(state->selectedChatID(), side);
    EXPECT_EQ(state->chatBackgroundedAt(), std::nullopt);

    const QUuid request = QUuid::createUuid();
    // The request id is taken from the last path segment, apart from the fragment. A vault link
    // fills its own slot and leaves the chosen chat as it was.
    const QString vault =
        QStringLiteral("https://app.tessary.app/vault/fill/") + uuidLower(request) + u'#' + QString(40, u'x');
    state->handleIncomingURL(QUrl(vault));
    ASSERT_TRUE(state->vaultRequestLink().has_value());
    EXPECT_EQ(state->vaultRequestLink()->requestID, request);
    EXPECT_EQ(state->selectedChatID(), side);

    EXPECT_EQ(h.registered.back(), QStringLiteral("selected_tab=chat"));
}

TEST(AppStateLinks, ReturnToChatLeavesTheLastHandOffAndCountsEachReturn)
{
    AppStateHarness h;
    auto state = h.make();
    QuibbHandoff first;
    first.title = QStringLiteral("one");
    QuibbHandoff second;
    second.title = QStringLiteral("two");
    // The slot holds one hand-off, so the second replaces the first, while the version still rises
    // for both.
    state->returnToChat(first);
    state->returnToChat(second);
    EXPECT_EQ(state->connectorReturnVersion(), 2);
    EXPECT_EQ(state->pendingQuibbHandoff(), second);
    EXPECT_EQ(h.count(Field::connectorReturnVersion), 2);
}

TEST(AppStateScene, ReturnsToTheMainChatAfterHalfAnHourInTheBackground)
{
    AppStateHarness h;
    const auto state = h.make();
    // A fixed time, passed in, keeps the boundary exact and independent of the system clock.
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        qint64 secondsAway;
        bool keep;
        bool returns;
    };
    // The limit is inclusive: 1800 seconds, away since 11:30 for a return at 12:00, drops the side
    // chat, and 1799 keeps it. With keep set, even 7200 seconds leave it selected. The background
    // time is used up in all three cases.
    for (const Case& c : {Case{1800, false, true}, Case{1799, false, false}, Case{7200, true, false}}) {
        const QUuid side = QUuid::createUuid();
        state->setSelectedChatID(side);
        state->setChatBackgroundedAt(now.addSecs(-c.secondsAway));
        state->sceneDidBecomeActive(now, c.keep);
        EXPECT_EQ(state->selectedChatID(), c.returns ? std::nullopt : std::optional<QUuid>(side)) << c.secondsAway;
        EXPECT_EQ(state->chatBackgroundedAt(), std::nullopt);
    }
}

class AppStateAccess : public APIClientFixture { };

TEST_F(AppStateAccess, AppliesTheProfileOnlyForTheTokenItWasAskedWith)
{
    AppStateHarness h;
    const auto state = h.make();
    // Without a token there is nothing to ask about, so the check ends without a request.
    runTask(state->checkAccess(*account));
    EXPECT_TRUE(server->requests().isEmpty());

    server->accounts().waitlistNewAccounts = true;
    const QString token = server->accounts().signIn(QStringLiteral("+15550101"));
    state->setToken(token);
    runTask(state->checkAccess(*account));
    // A waitlisted account is a proper answer, so access is false with no error. A failed request
    // reports the error text instead.
    EXPECT_EQ(state->accessAllowed(), false);
    EXPECT_EQ(state->accessError(), std::nullopt);

    server->script("GET", QStringLiteral("/auth/profile"), standin::Scripted{.status = 500});
    runTask(state->checkAccess(*account));
    EXPECT_EQ(state->accessError(), QString::fromLatin1(AppState::accessCheckFailureText));

    // The account changes while the request is in flight: the answer is dropped.
    server->script("GET", QStringLiteral("/auth/profile"), standin::Scripted{.delayMs = 50});
    // A QCoro task runs up to its first suspension as soon as it is called, so the request leaves
    // with the old token before the next line replaces it. The server's 50 ms delay keeps the
    // answer from arriving first.
    auto pending = state->checkAccess(*account);
    state->setToken(QStringLiteral("other"));
    runTask(std::move(pending));
    EXPECT_EQ(state->accessAllowed(), std::nullopt);
    EXPECT_EQ(state->accessError(), std::nullopt);
}

TEST_F(AppStateAccess, TheAssistantsPreferencesApplyOnlyToTheSessionAndValueTheyWereAskedFor)
{
    AppStateHarness h;
    const auto state = h.make();
    APIClient* api = client.get();
    // The loader is handed the token to ask with, so the request stays tied to the session it
    // began under even if the state moves on.
    const AppState::AssistantPreferencesLoader load = [api](QString token) {
        return api->get<AssistantPreferences>(QStringLiteral("/auth/assistant-preferences"), {}, std::move(token));
    };
    state->setToken(server->accounts().signIn(QStringLiteral("+15550102")));
    state->setUserID(user);
    ASSERT_FALSE(state->assistantAppearanceKnown());
    runTask(state->refreshAssistantPreferences(load));
    EXPECT_TRUE(state->assistantAppearanceKnown());
    EXPECT_EQ(state->assistantPreferences().name, "Quibb");

    // A failed load changes nothing; neither does an answer for a session or a value that changed meanwhile.
    struct Case {
        const char* what;
        standin::Scripted script;
        std::function<void(AppState&)> meanwhile;
    };
    const Case cases[] = {
        {"failure", standin::Scripted{.status = 500}, [](AppState&) {}},
        {"token changed", standin::Scripted{.delayMs = 50}, [](AppState& s) { s.setToken(QStringLiteral("other")); }},
        {"saved meanwhile", standin::Scripted{.delayMs = 50},
         [](AppState& s) {
             AssistantPreferences saved = s.assistantPreferences();
             saved.name = QStringLiteral("Pip");
             s.applyAssistantPreferences(saved);
         }},
    };
    for (const Case& c : cases) {
        state->setToken(server->accounts().signIn(QStringLiteral("+15550102")));
        AssistantPreferences mine;
        mine.name = QStringLiteral("Mine");
        // "Mine" differs from the server's "Quibb", so an answer applied by mistake would be
        // visible in the name.
        state->applyAssistantPreferences(mine);
        server->script("GET", QStringLiteral("/auth/assistant-preferences"), c.script);
        auto pending = state->refreshAssistantPreferences(load);
        c.meanwhile(*state);
        // Read after the interruption and before the answer: "Mine" for the failed load, "Pip" for
        // the saved change, and for the token change whatever the switch left. The late answer
        // must not alter it.
        const QString expected = state->assistantPreferences().name;
        runTask(std::move(pending));
        EXPECT_EQ(state->assistantPreferences().name, expected) << c.what;
    }

    // Two new accounts, both still on the default look: only the session tells the first one's answer
    // from the second's.
    state->setUserID(QUuid::createUuid());
    state->setToken(server->accounts().signIn(QStringLiteral("+15550103")));
    ASSERT_EQ(state->assistantPreferences(), AssistantPreferences{});
    server->script(
        "GET", QStringLiteral("/auth/assistant-preferences"),
        standin::Scripted{.status = 200, .body = R"({"name":"Juniper","color":"blue","voice_id":"v"})", .delayMs = 50});
    auto late = state->refreshAssistantPreferences(load);
    const QUuid second = QUuid::createUuid();
    // The user and token change while the first account's answer is on its way. The preferences
    // are the defaults before and after, so comparing values alone would let Juniper through.
    state->setUserID(second);
    state->setToken(server->accounts().signIn(QStringLiteral("+15550104")));
    runTask(std::move(late));
    EXPECT_EQ(state->assistantPreferences(), AssistantPreferences{});
    EXPECT_FALSE(state->assistantAppearanceKnown());
    // The session is ended and begun again for the same user, so a look wrongly cached under the
    // second id would show up now as Juniper.
    state->setToken(std::nullopt);
    state->setUserID(second);
    state->setToken(QStringLiteral("again"));
    EXPECT_EQ(state->assistantPreferences().name, QStringLiteral("Quibb"))
        << "nothing was cached for the second account";
}

TEST(QuibbWidgetSessionItem, NeedsAnAccessGroupAndRoundTripsItsRecord)
{
    InMemoryKeychain keychain;
    // The $(TEAM) placeholder was not replaced, so this counts as having no group, unlike
    // TEAM.group below.
    AppBundle unexpanded{QVariantMap{{QStringLiteral("QuibbWidgetKeychainGroup"), QStringLiteral("$(TEAM).group")}}};
    // Caught by hand because the status has to be checked too; ADD_FAILURE covers a load that
    // returns normally.
    try {
        test::runTask(QuibbWidgetSession::load(keychain, unexpanded));
        ADD_FAILURE();
    } catch (const QuibbWidgetSession::KeychainError& e) {
        EXPECT_EQ(e.status, -34018);
    }
    // Clearing the session needs the group as much as reading it does.
    EXPECT_THROW(test::runTask(QuibbWidgetSession::save(std::nullopt, keychain, unexpanded)),
                 QuibbWidgetSession::KeychainError);

    AppBundle bundle{QVariantMap{{QStringLiteral("QuibbWidgetKeychainGroup"), QStringLiteral("TEAM.group")}}};
    // With a group, a missing item is an ordinary empty result, and clearing what is not there
    // succeeds.
    EXPECT_EQ(test::runTask(QuibbWidgetSession::load(keychain, bundle)), std::nullopt);
    test::runTask(QuibbWidgetSession::save(std::nullopt, keychain, bundle));

    // The service and account are spelled out here, which fixes the storage names: if the class
    // looked elsewhere it would find nothing and return nullopt instead of throwing.
    keychain.writeNow(QStringLiteral("com.tessaryhq.quibb.widget"), QStringLiteral("active-session"), "not json");
    EXPECT_THROW(test::runTask(QuibbWidgetSession::load(keychain, bundle)), json::DecodeError);
    // A token with a line break in it would start a header of its own: the record is refused.
    keychain.writeNow(QStringLiteral("com.tessaryhq.quibb.widget"), QStringLiteral("active-session"),
                      R"({"token":"t\r\nX-Injected: 1","baseURL":"https://api.tessary.app",)"
                      R"("revision":"8A2F3C4E-1B2D-4E5F-9A0B-1C2D3E4F5A6B"})");
    // In the raw string \r\n stays a JSON escape, so the text parses and it is the decoded token
    // that gets refused.
    EXPECT_THROW(test::runTask(QuibbWidgetSession::load(keychain, bundle)), json::DecodeError);

    const QuibbWidgetSession first{QStringLiteral("t1"), QUrl(QStringLiteral("https://api.tessary.app")),
                                   QUuid::createUuid()};
    const QuibbWidgetSession second{QStringLiteral("t2"), QUrl(QStringLiteral("https://api.tessary.app")),
                                    QUuid::createUuid()};
    test::runTask(QuibbWidgetSession::save(first, keychain, bundle));
    test::runTask(QuibbWidgetSession::save(second, keychain, bundle));
    EXPECT_EQ(test::runTask(QuibbWidgetSession::load(keychain, bundle)), second);
    // The second save replaces the first item; a leftover would make the count 2.
    EXPECT_EQ(keychain.itemCount(), 1);
    // Compared as parsed objects, so key order does not matter, while the upper-case revision
    // does.
    EXPECT_EQ(QJsonDocument::fromJson(second.toJson()).object(),
              (QJsonObject{
                  {"token", "t2"}, {"baseURL", "https://api.tessary.app"}, {"revision", uuidUpper(second.revision)}}));
}

TEST(AssistantPreferencesRecord, DefaultsOptionalVoicesAndRequiresTheRest)
{
    const auto decoded = json::decode<AssistantPreferences>(QByteArray(R"({"name":"A","color":"red","voice_id":"v"})"));
    // A missing live_voice_id gets a default and a missing session_id stays empty, but voice_id is
    // required. On encoding, an empty session_id is left out and not written as null.
    EXPECT_EQ(decoded.live_voice_id, QStringLiteral("cedar"));
    EXPECT_EQ(decoded.session_id, std::nullopt);
    EXPECT_THROW(json::decode<AssistantPreferences>(QByteArray(R"({"name":"A","color":"red"})")), json::DecodeError);
    EXPECT_FALSE(json::encode(decoded).toObject().contains("session_id"));
}

} // namespace
} // namespace tessary::test
