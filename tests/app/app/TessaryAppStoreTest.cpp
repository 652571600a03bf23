#include "Tessary/app/IncomingLinks.h"
#include "Tessary/features/companion/FennickController.h"
#include "Tessary/platform/InstanceChannel.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/platform/PluginFolder.h"
#include "Tessary/app/TessaryApp.h"
#include "Tessary/app/TessaryWindow.h"
#include "Tessary/state/AppState.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/calls/CallsFeature.h"
#include "Tessary/features/calls/ui/ConversationCallSheet.h"
#include "Tessary/features/chat/ConversationScreen.h"
#include "Tessary/features/chat/ui/ConversationPresentationHost.h"
#include "Tessary/features/chat/ConversationView.h"
#include "Tessary/features/contacts/PhoneContactsFeature.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/PhoneContactsAPI.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/contacts/PhoneContactSync.h"
#include "tests/app/api/APIClientFixture.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tessary::test {
namespace {

// The application against the stand-in backend: the shared client is pointed at it before its first use.
class TessaryAppStore : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        // No pause between the steps of a reply, so the tests do not wait on a simulated typing
        // speed.
        server->module<standin::ConversationModule>().replyStepMs = 0;
        qputenv(AppEnvironment::localBaseURLVariable, baseUrl.toString().toUtf8());
        capture = std::make_unique<test::LogCapture>([](const QString&) {});
        PluginFolder::setOverride(QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/good"));
        // A keychain of its own: the desktop's is the end-to-end sign-in test's.
        app = std::make_unique<TessaryApp>(nullptr, TessaryApp::Services{&keychain, nullptr});
    }
    void TearDown() override
    {
        // A test may already have destroyed the application to look at what it wrote. Otherwise it
        // goes here, before any fixture member is destroyed. Members of a derived fixture are
        // destroyed ahead of this class's own, so an application left until then would outlive the
        // settings it was given.
        if (app) {
            app->store()->stop();
            app.reset();
        }
        PluginFolder::setOverride({});
        capture.reset();
    }
    QStringList sent() const
    {
        // The bridge comes from the test plugin, so its record is read as a Qt property by name,
        // without needing its class. A missing bridge or an unknown property gives an empty list.
        auto* object = dynamic_cast<QObject*>(app->companion()->bridge());
        return object ? object->property("sent").toStringList() : QStringList{};
    }
    // Declared before the application, which holds a pointer to it, so that it is destroyed after
    // it.
    InMemoryKeychain keychain;
    std::unique_ptr<TessaryApp> app;
    std::unique_ptr<test::LogCapture> capture;
};

TEST_F(TessaryAppStore, TheMainChatTalksToTheSharedClientAndFeedsTheCompanion)
{
    ASSERT_NE(app->store(), nullptr);
    EXPECT_FALSE(app->store()->hasPresentedHistory());

    const QString token = server->accounts().signIn(QStringLiteral("+15550142"));
    AppState& state = *app->appState();
    state.setHasCompletedOnboarding(true);
    state.setToken(token);
    state.setAccessAllowed(true);
    ASSERT_EQ(app->window()->root(), RootFlow::Root::content);
    // Signed in and opening: the cover waits for the history.
    EXPECT_TRUE(app->window()->startup()->isVisible());

    app->companion()->setEnabled(true);
    ASSERT_NE(app->companion()->bridge(), nullptr);
    // The companion starts the store with the session token; the history comes from the stand-in.
    ASSERT_TRUE(processEventsUntil([&] { return app->store()->canSend(); }));
    EXPECT_TRUE(app->store()->hasPresentedHistory());
    EXPECT_TRUE(app->window()->inputs().hasPresentedHistory);
    bool historyRequested = false;
    // Looks for the request on the server's side, so the history cannot have been presented
    // without asking for it.
    for (const auto& request : server->requests())
        historyRequested |= request.target.contains("conversation");
    EXPECT_TRUE(historyRequested);
    QCoreApplication::processEvents();

    // The store is passed as an argument because a coroutine copies its parameters into its own
    // frame, while captures stay behind in the lambda object.
    runTask([](ConversationStore* store) -> QCoro::Task<> {
        co_await store->send(QStringLiteral("hello there"), {}, QUuid::createUuid(), std::nullopt);
    }(app->store()));
    // A reference, so the wait below sees the list change as the reply arrives.
    const auto& messages = app->store()->messages();
    ASSERT_TRUE(processEventsUntil([&] {
        // The list is checked for emptiness before back() is called. A completed message is not
        // enough either: the companion is told separately, and its last line must be the one
        // starting with "reply ".
        return !messages.empty() && messages.back().status == u"completed" && !sent().isEmpty()
               && sent().last().startsWith(QStringLiteral("reply "));
    }));
    // Away from the chat: the reply reaches the companion, its text only when the account allows previews.
    EXPECT_EQ(sent().last(),
              QStringLiteral("reply %1 %2")
                  .arg(messages.back().id, FennickController::replyText(messages.back().copyableText(),
                                                                        state.quibbNotificationPreviewsEnabled())));
    EXPECT_TRUE(app->companion()->completed());

    // A call being set up holds the cover back; signing out ends it and empties the main chat.
    ConversationLiveVoice::shared().setStateForTesting(ConversationLiveVoice::State::connecting);
    EXPECT_FALSE(app->window()->inputs().liveVoiceIdle);
    // The live voice object is shared across the process and outlives this application, so ending
    // the call here also leaves it idle for later tests.
    state.signOut();
    EXPECT_EQ(ConversationLiveVoice::shared().state(), ConversationLiveVoice::State::idle);
    EXPECT_TRUE(app->store()->messages().empty());
}

TEST_F(TessaryAppStore, ALinkGivenToASecondLaunchReachesTheRunningApplication)
{
    // This process is the running instance, listening in a runtime folder of its own.
    QTemporaryDir runtime;
    InstanceChannel instance(runtime.path(), QStringLiteral("tessary"));
    // The folder is new and empty, so no other process can hold the claim.
    ASSERT_EQ(instance.claim(), InstanceChannel::Claim::first);
    ASSERT_TRUE(instance.listen());
    // Connected before the second process starts, so the link cannot arrive with nothing to route
    // it.
    IncomingLinks::receive(instance, *app);

    // Written in lower case while the link carries upper case: QUuid compares values, so the
    // spelling of the id must not matter.
    const QUuid chat = QUuid::fromString(QStringLiteral("12345678-aaaa-bbbb-cccc-1234567890ab"));
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child looks for a running instance in this folder. Without the override it would look in
    // the desktop session's own folder and miss the channel opened above. The rest of the
    // environment is passed on unchanged.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(TESSARY_EXECUTABLE),
                 {QStringLiteral("tessaryhq://chat?chat_id=12345678-AAAA-BBBB-CCCC-1234567890AB")});
    ASSERT_TRUE(second.waitForStarted(5000));
    // The second launch hands the link over and ends; the running application routes it.
    // A sanitized start-up on a busy machine can take a while.
    ASSERT_TRUE(processEventsUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The child's exit does not prove that the link has been routed here, so that is waited for
    // separately.
    ASSERT_TRUE(processEventsUntil([&] { return app->appState()->selectedChatID() == chat; }));
    EXPECT_EQ(app->appState()->pendingDeepLink(), DeepLinkRoute::chat);
}

// A recording that loads nothing: the player only needs to hold one.
class SilentRecording : public CallRecordingMedia {
public:
    // The status stays unknown throughout, which is enough: the test asks only whether a recording
    // is held.
    Status status() const override { return Status::unknown; }
    void play(float) override { }
    void pause() override { }
    void setRate(float) override { }
    void seek(double) override { }
    std::optional<double> duration() const override { return std::nullopt; }
};

TEST_F(TessaryAppStore, TheChatReachesTheCallsAndTheVoiceFeatures)
{
    const QString token = server->accounts().signIn(QStringLiteral("+15550142"));
    AppState& state = *app->appState();
    state.setHasCompletedOnboarding(true);
    state.setToken(token);
    state.setAccessAllowed(true);
    ASSERT_EQ(app->window()->root(), RootFlow::Root::content);
    ConversationView* chat = nullptr;
    // The assignment inside the condition keeps the view once it is found. It may appear some time
    // after the root has switched to the content.
    ASSERT_TRUE(processEventsUntil([&] { return (chat = app->window()->findChild<ConversationView*>()) != nullptr; }));

    // A call link opened in the chat covers it with that call, loaded for the signed-in account.
    auto& calls = server->module<standin::PhoneCallModule>();
    // The call is added under the signed-in user before the link is opened, so that the sheet
    // finds it when it loads.
    calls.addCall(*server->accounts().userForToken(token),
                  QJsonObject{{"call_id", "call_1"}, {"status", "completed"}, {"to_number", "+15550002"}});
    chat->page()->openLink(QUrl(QStringLiteral("https://app.tessary.app/calls/call_1")));
    ConversationCallSheet* sheet = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // The cover and the sheet inside it are looked up afresh on each pass, and a cover without
        // its sheet does not end the wait.
        QWidget* cover = chat->presentations()->callCover();
        return cover && (sheet = cover->findChild<ConversationCallSheet*>()) != nullptr;
    }));
    sheet->setScenePhase(ScenePhase::active);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->face() == ConversationCallSheet::Face::call; }));
    EXPECT_EQ(sheet->destination().id, QStringLiteral("call_1"));
    chat->page()->closeCall();
    ASSERT_TRUE(processEventsUntil([&] { return chat->presentations()->callCover() == nullptr; }));

    // Starting live voice stops a call recording that is playing.
    ConversationCallPlayback& playback = CallsFeature::playback();
    playback.setMediaFactory([](const QUrl&) { return std::make_unique<SilentRecording>(); });
    PhoneCallDetail recorded;
    recorded.callID = QStringLiteral("call_1");
    recorded.status = QStringLiteral("completed");
    recorded.recordingURL = QStringLiteral("https://cdn.example.com/call_1.mp3");
    playback.prepare(recorded, token);
    ASSERT_TRUE(playback.hasRecording());
    // GStreamer elements take the place of the sound devices: a live source of silence and a sink
    // that discards what it gets. Both are set before the call starts, so the test needs no
    // microphone or speaker.
    qputenv("TESSARY_VOICE_MICROPHONE", "audiotestsrc is-live=true wave=silence");
    qputenv("TESSARY_VOICE_SPEAKER", "fakesink");
    ConversationLiveVoice& voice = ConversationLiveVoice::shared();
    voice.start(token, QStringLiteral("voice-session"), nullptr);
    // Checked without running any events, so start() itself must drop the recording before it
    // returns.
    EXPECT_FALSE(playback.hasRecording());
    voice.end(true);
    // The idle state alone does not end the wait, since closing may still be under way; both must
    // be settled before the devices are restored.
    EXPECT_TRUE(
        processEventsUntil([&] { return voice.state() == ConversationLiveVoice::State::idle && !voice.isClosing(); }));
    // The ended call's cancelled waits resume from the event loop.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    qunsetenv("TESSARY_VOICE_MICROPHONE");
    qunsetenv("TESSARY_VOICE_SPEAKER");
    // The playback object is shared across the process, so the test's factory must not stay in it.
    playback.setMediaFactory({});
}

// The application with settings of the test's own, which outlive it.
class TessaryAppSettings : public TessaryAppStore {
protected:
    void SetUp() override
    {
        TessaryAppStore::SetUp();
        // The base fixture has already built an application without settings. Its store is stopped
        // first, because the assignment below builds the new application before it destroys the
        // old one.
        app->store()->stop();
        app = std::make_unique<TessaryApp>(nullptr, TessaryApp::Services{&keychain, &settings});
    }
    // Declared before the settings, whose file path is taken from it.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

// Signing in, the address-book sync binds to the account once both its token and its user id are
// known, whichever comes first, and takes up that user's stored progress: the pass uploads under
// the generation this installation stored for the user.
TEST_F(TessaryAppSettings, TheAddressBookSyncResumesTheSignedInUsersGeneration)
{
    const QString token = server->accounts().signIn(QStringLiteral("+15550173"));
    const QUuid user = *server->accounts().userForToken(token);
    const QUuid installation = QUuid::createUuid();
    APIClient client(baseUrl);
    PhoneContactsAPI api(client);
    // Registers the installation with a client separate from the application's, so the server
    // already has a generation for it before the application signs in.
    const PhoneContactStatus connected = runTask(api.connectContacts(installation, token));
    ASSERT_EQ(connected.sources.size(), 1u);
    const QUuid generation = connected.sources[0].generation;

    QFile cards(dir.filePath(QStringLiteral("people.vcf")));
    ASSERT_TRUE(cards.open(QIODevice::WriteOnly));
    // One card, hence the single contact expected on the server further down.
    cards.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nFN:Ada Okafor\r\nEND:VCARD\r\n");
    // Closing writes out the buffer, so the sync reads a complete file.
    cards.close();
    settings.setValue(QString::fromLatin1(PhoneContactSync::installationKey), uuidUpper(installation));
    const QString accountKey = QString::fromLatin1(PhoneContactSync::accountKeyPrefix) + uuidUpper(user);
    // Stores the generation under the key prefix followed by this user's id. It is the value the
    // sync must take up instead of beginning with one of its own.
    settings.setValue(accountKey, uuidUpper(generation));
    settings.setValue(QStringLiteral("addressBook/kind"), QStringLiteral("vcard"));
    settings.setValue(QStringLiteral("addressBook/path"), cards.fileName());
    // Lets the stored session finish loading first, so that the loop's own changes to token and
    // user come after it.
    ASSERT_TRUE(processEventsUntil([&] { return app->appState()->sessionLoaded(); }));

    auto& module = server->module<standin::PhoneContactsModule>();
    enum class First { token, user };
    for (const First first : {First::token, First::user}) {
        SCOPED_TRACE(first == First::token ? "the token first, as a stored session loads"
                                           : "the user first, as a verified code signs in");
        // Each round needs an upload of its own. If the first leaves the count at 1, the second
        // waits until it passes 1 and cannot succeed on the earlier upload.
        const int accepted = module.snapshotsAccepted;
        AppState& state = *app->appState();
        if (first == First::token) {
            state.setToken(token);
            state.setUserID(user);
        } else {
            state.setUserID(user);
            state.setToken(token);
        }
        ASSERT_TRUE(processEventsUntil([&] {
            // The server counts a snapshot before the client has dealt with the answer, so the
            // wait also lasts until the sync is no longer busy.
            return module.snapshotsAccepted > accepted && !PhoneContactsFeature::sync().busy();
        })) << "no upload under the stored generation";
        const PhoneContactSync& sync = PhoneContactsFeature::sync();
        EXPECT_EQ(sync.accountKey(), std::optional<QString>(accountKey));
        EXPECT_EQ(sync.generation(), std::optional<QUuid>(generation));
        // The server's copy must still carry the generation registered at the start, which shows
        // that the upload continued it and did not replace it.
        EXPECT_EQ(module.account(user)->sources.at(installation).generation, generation);
        EXPECT_EQ(module.account(user)->sources.at(installation).contacts.size(), 1);
        // Clears the account, so the second order also starts from a signed-out state.
        state.signOut();
        EXPECT_FALSE(PhoneContactsFeature::sync().token());
    }
}

// The application with its settings and data under throwaway XDG folders.
class TessaryAppFiles : public TessaryAppStore {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Under this mask an ordinary new file would get 0666 less 022, which is 0644, and a
        // folder 0755. The 0600 and 0700 expected below therefore cannot come from a strict mask
        // on the machine. The mask belongs to the process, so the old one is kept.
        previousMask = umask(022);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        // QSettings works out its default folder once per process, so the environment variable
        // alone might come too late if an earlier test has used it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("config")));
        TessaryAppStore::SetUp();
    }
    void TearDown() override
    {
        // The application goes first, while the paths still point at the temporary folders, so
        // that anything it writes on its way out lands there.
        TessaryAppStore::TearDown();
        // A null value means the variable was not set before, so it is removed again and not left
        // behind as an empty one.
        for (const auto& [name, value] :
             {std::pair{"XDG_CONFIG_HOME", savedConfig}, std::pair{"XDG_DATA_HOME", savedData}})
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        // Must follow the loop: the location is worked out from XDG_CONFIG_HOME, which holds its
        // earlier value again only now.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        umask(previousMask);
    }
    // Keeps the permission bits and drops the file type: a regular file's 0100600 becomes 0600. A
    // path that cannot be read gives 0, which matches none of the expected modes, so a missing
    // file fails the check.
    static mode_t modeOf(const QString& path)
    {
        struct stat st { };
        return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    QTemporaryDir home;
    // These initializers run when the fixture is constructed, before SetUp() changes the
    // variables.
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    QByteArray savedData = qgetenv("XDG_DATA_HOME");
    mode_t previousMask = 0;
};

TEST_F(TessaryAppFiles, TheSettingsHoldingTheEmailAndTheDataFolderAreTheUsersAlone)
{
    app->appState()->setEmail(QStringLiteral("ada@example.com"));
    app->appState()->completeSignIn(server->accounts().signIn(QStringLiteral("+15550142")));
    // The path is noted now, since the application is gone by the time the file is examined.
    const QString file = QSettings().fileName();
    app->store()->stop();
    app.reset(); // the settings are written out

    // Confirms that the redirection took hold before any mode is compared; otherwise the checks
    // would look at the real user's settings.
    ASSERT_TRUE(file.startsWith(home.filePath(QStringLiteral("config/"))));
    ASSERT_TRUE(QFile::exists(file));
    // Reads the file afresh to show that it really holds the address, and so that the mode checked
    // next is that of the file with the email in it.
    EXPECT_TRUE(QSettings(file, QSettings::NativeFormat).value("userEmail").toString().contains("ada@"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(file).path()), 0700u);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(data.startsWith(home.filePath(QStringLiteral("data/"))));
    EXPECT_EQ(modeOf(data), 0700u);
}

} // namespace
} // namespace tessary::test
