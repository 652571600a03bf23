#include "Tessary/api/QuilletAPI.h"
#include "Tessary/features/dictation/DesktopGlobalDictation.h"
#include "Tessary/features/dictation/ui/DesktopGlobalDictationSettings.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "tests/app/features/AppStateForTests.h"
#include "tests/app/features/dictation/QuilletModelFixture.h"

#include <QAbstractButton>
#include <QLocalServer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using standin::QuilletModule;
using Op = DictationMessage::Operation;

// The helper's end of the channel, in this test program: answers what the application asks and
// asks what a helper would.
struct FakeHelper {
    QLocalServer server;
    QPointer<DictationChannel> channel;
    std::vector<DictationMessage> received;
    bool setupComplete = false;

    void listen(const QString& path)
    {
        server.listen(path);
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            channel =
                new DictationChannel(server.nextPendingConnection(), QCoreApplication::applicationFilePath(), &server);
            channel->receive = [this](const DictationMessage& message, DictationChannel::Reply reply) {
                received.push_back(message);
                DictationMessage answer;
                answer.setupComplete = setupComplete;
                reply(answer);
            };
        });
    }
    std::optional<DictationMessage> ask(const DictationMessage& message)
    {
        std::optional<DictationMessage> answer;
        channel->send(message, [&](const DictationMessage& a) { answer = a; });
        QDeadlineTimer deadline(150000);
        while (!answer && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return answer;
    }
    int count(Op operation) const
    {
        return static_cast<int>(
            std::count_if(received.begin(), received.end(), [&](const auto& m) { return m.operation == operation; }));
    }
};

class DesktopGlobalDictationTest : public QuilletModelFixture {
protected:
    void SetUp() override
    {
        QuilletModelFixture::SetUp();
        bind(user);
        app->setToken(token);
        app->setUserID(user);
        app->setHasCompletedOnboarding(true);
        app->setAccessAllowed(true);
        socketPath = temp.path() + QStringLiteral("/dictation.sock");
        DesktopDictationPlatform platform;
        platform.helperStatus = [this] { return status; };
        platform.registerHelper = [this] {
            status = DesktopDictationPlatform::AgentStatus::enabled;
            return true;
        };
        platform.loginItemEnabled = [this] { return login; };
        platform.setLoginItem = [this](bool on) {
            login = on;
            return true;
        };
        platform.launchHelper = [this] {
            ++launches;
            helper.listen(socketPath);
            return true;
        };
        platform.socketPath = socketPath;
        platform.helperExecutable = QCoreApplication::applicationFilePath();
        platform.liveVoiceBusy = [this] { return liveVoice; };
        client = std::make_unique<DesktopGlobalDictation>(model.get(), defaults.get(), platform,
                                                          std::make_shared<QuilletAPI>(baseUrl, nullptr), &clock);
        client->bind(app.get());
    }

    void connectReady()
    {
        client->setEnabled(true);
        ASSERT_TRUE(waitUntil([&] { return client->connected(); }));
    }
    DictationMessage begin(const QUuid& take)
    {
        DictationMessage m;
        m.operation = Op::begin;
        m.id = take.toString(QUuid::WithoutBraces).toUpper();
        return *helper.ask(m);
    }
    DictationMessage transcribe(const QUuid& take, const QByteArray& audio)
    {
        DictationMessage m;
        m.operation = Op::transcribe;
        m.id = take.toString(QUuid::WithoutBraces).toUpper();
        m.audio = audio;
        std::optional<DictationMessage> answer;
        helper.channel->send(m, [&](const DictationMessage& a) { answer = a; });
        waitUntil(
            [&] {
                if (clock.pendingSleepers() > 0)
                    clock.advance(std::chrono::seconds(1));
                return answer.has_value();
            },
            20000);
        return answer.value_or(DictationMessage::failure(QStringLiteral("no answer")));
    }

    AppStateForTests app{std::nullopt};
    QString socketPath;
    DesktopDictationPlatform::AgentStatus status = DesktopDictationPlatform::AgentStatus::notRegistered;
    bool login = false;
    bool liveVoice = false;
    int launches = 0;
    FakeHelper helper;
    std::unique_ptr<DesktopGlobalDictation> client;
};

// As a new user would: Settings → Dictation, "Set Up Dictation", "Continue" in the consent dialog.
TEST_F(DesktopGlobalDictationTest, SetupAsksConsentStartsTheHelperAndShowsTheControls)
{
    runTask(model->revokeVoiceConsent());
    DesktopGlobalDictationSettings block(model.get(), client.get());
    EXPECT_TRUE(block.presentation().introduction);
    EXPECT_EQ(block.presentation().setupTitle, u"Set Up Dictation");

    client->startSetup();
    EXPECT_TRUE(model->showVoiceConsent());
    ASSERT_TRUE(waitUntil([&] { return block.consentDialog() != nullptr; }));
    for (QAbstractButton* button : block.consentDialog()->buttons())
        if (button->text() == u"Continue")
            button->click();
    ASSERT_TRUE(waitUntil([&] { return client->openingSettings() || client->connected(); }));
    EXPECT_TRUE(block.presentation().progress);
    ASSERT_TRUE(waitUntil([&] { return helper.count(Op::settings) == 1; }));
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(model->hasVoiceConsent());
    ASSERT_TRUE(waitUntil([&] { return !client->openingSettings(); }));

    // The helper reports its setup done.
    DictationMessage done;
    done.operation = Op::telemetry;
    done.metric = DictationMetric::setupCompleted;
    helper.ask(done);
    EXPECT_TRUE(client->setupComplete());
    EXPECT_TRUE(block.presentation().controls);
    EXPECT_FALSE(block.presentation().introduction);
}

TEST_F(DesktopGlobalDictationTest, ATakeIsTranscribedIntoTheRecents)
{
    connectReady();
    const QUuid take = QUuid::createUuid();
    EXPECT_TRUE(begin(take).allowed);
    EXPECT_FALSE(begin(QUuid::createUuid()).allowed) << "one take at a time";
    const DictationMessage answer = transcribe(take, QByteArray(4096, 'm'));
    EXPECT_EQ(answer.text, QStringLiteral("Heard 4096 bytes of audio."));
    ASSERT_FALSE(model->history().empty());
    EXPECT_EQ(model->history().front().id, take);
    EXPECT_EQ(model->files()->loadHistory(user).front().text, answer.text);

    DictationMessage finished;
    finished.operation = Op::finished;
    finished.id = take.toString(QUuid::WithoutBraces).toUpper();
    helper.ask(finished);
    EXPECT_FALSE(client->busy());
}

TEST_F(DesktopGlobalDictationTest, HelperRequestsAreRefusedUnlessTheTakeIsTheirs)
{
    connectReady();
    DictationMessage notUuid;
    notUuid.operation = Op::begin;
    notUuid.id = QStringLiteral("not-a-uuid");
    EXPECT_FALSE(helper.ask(notUuid)->allowed);
    liveVoice = true;
    EXPECT_FALSE(begin(QUuid::createUuid()).allowed);
    liveVoice = false;

    const QUuid take = QUuid::createUuid();
    ASSERT_TRUE(begin(take).allowed);
    const QString refused = QStringLiteral("Recording unavailable. Start a new dictation.");
    EXPECT_EQ(transcribe(QUuid::createUuid(), "a").error, refused);
    EXPECT_EQ(transcribe(take, QByteArray()).error, refused);
    // Just below the message limit, but more than one upload can carry: refused before any upload.
    server->clearRequests();
    EXPECT_EQ(transcribe(take, QByteArray(DictationMessage::maxAudioBytes - 10, 'a')).error, refused);
    EXPECT_TRUE(server->requests().isEmpty());

    DictationMessage unsupported;
    unsupported.operation = Op::settings;
    EXPECT_EQ(helper.ask(unsupported)->error, QStringLiteral("Unsupported request."));

    server->module<QuilletModule>().scriptNextJob({.outcome = QuilletModule::JobScript::Outcome::failed});
    EXPECT_EQ(transcribe(take, "a").error, QStringLiteral("No transcript available. Try again."));
}

// A take that stops being the account's own while its audio uploads gives no text and leaves
// nothing in the recents: the check after the upload answers "Dictation cancelled.". When the
// application rebinds for the new account, as it does, the helper hears no text either.
TEST_F(DesktopGlobalDictationTest, AnUploadDuringWhichTheAccountOrConsentGoesEndsCancelled)
{
    const QString uploads = QStringLiteral("/api/v1/quillet/dictations");
    struct Case {
        const char* name;
        std::function<void()> change;
        bool rebinds;
    };
    const Case cases[] = {
        {"another account", [&] { app->setToken(server->accounts().signIn(QStringLiteral("+15550198"))); }, false},
        {"signed out", [&] { app->setToken(std::nullopt); }, false},
        {"consent withdrawn", [&] { runTask(model->revokeVoiceConsent()); }, false},
        {"another account, rebound", [&] { app->setToken(server->accounts().signIn(QStringLiteral("+15550197"))); },
         true},
    };
    // The job is done when the upload answers, or after one more read.
    for (const int polls : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", done after " << polls << " reads");
            app->setToken(token);
            app->setAccessAllowed(true);
            bind(user);
            client->bind(app.get());
            connectReady();
            const QUuid take = QUuid::createUuid();
            ASSERT_TRUE(begin(take).allowed);
            server->script("POST", uploads, standin::Scripted{.delayMs = 200});
            server->module<QuilletModule>().scriptNextJob({.pollsBeforeDone = polls});
            const auto asked = server->requests().size();
            DictationMessage m;
            m.operation = Op::transcribe;
            m.id = take.toString(QUuid::WithoutBraces).toUpper();
            m.audio = QByteArray(4096, 'm');
            std::optional<DictationMessage> answer;
            helper.channel->send(m, [&](const DictationMessage& a) { answer = a; });
            ASSERT_TRUE(waitUntil([&] { return server->requests().size() > asked; }));
            c.change();
            if (c.rebinds)
                client->bind(app.get());
            ASSERT_TRUE(waitUntil(
                [&] {
                    if (clock.pendingSleepers() > 0)
                        clock.advance(std::chrono::seconds(1));
                    return answer.has_value();
                },
                20000));
            EXPECT_FALSE(answer->text);
            if (!c.rebinds) {
                EXPECT_EQ(answer->error, QStringLiteral("Dictation cancelled."));
            }
            EXPECT_TRUE(model->history().empty());
            EXPECT_TRUE(model->files()->loadHistory(user).empty());
            if (helper.channel) {
                DictationMessage finished;
                finished.operation = Op::finished;
                finished.id = m.id;
                helper.ask(finished);
            }
        }
    }
}

// A job the service never finishes is read until the polling deadline, then answered, and never read again.
TEST_F(DesktopGlobalDictationTest, AJobStuckInProcessingEndsAtThePollingDeadline)
{
    connectReady();
    const QUuid take = QUuid::createUuid();
    ASSERT_TRUE(begin(take).allowed);
    server->module<QuilletModule>().scriptNextJob({.outcome = QuilletModule::JobScript::Outcome::stuck});
    const auto reads = [&] {
        return std::count_if(server->requests().cbegin(), server->requests().cend(),
                             [](const standin::RecordedRequest& r) {
                                 return r.method == "GET" && r.target.startsWith("/api/v1/quillet/dictations/");
                             });
    };
    const auto started = clock.monotonic();
    const DictationMessage answer = transcribe(take, QByteArray(4096, 'm'));
    EXPECT_EQ(answer.error, QStringLiteral("No transcript available. Try again."));
    EXPECT_GE(clock.monotonic() - started, DesktopGlobalDictation::pollingDeadline);
    EXPECT_LE(clock.monotonic() - started, DesktopGlobalDictation::pollingDeadline + std::chrono::seconds(6));
    const auto atTheEnd = reads();
    EXPECT_GE(atTheEnd, 20) << "read while it ran";
    EXPECT_LE(atTheEnd, 121) << "at most once a second";
    for (int i = 0; i < 10; ++i) {
        clock.advance(std::chrono::seconds(5));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(reads(), atTheEnd);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(DesktopGlobalDictationTest, ARogueAtTheSocketNeverGetsTheToken)
{
    // Another program squats the socket first.
    const QString squatted = temp.path() + QStringLiteral("/squatted.sock");
    QLocalServer rogue;
    ASSERT_TRUE(rogue.listen(squatted));
    std::vector<QByteArray> heard;
    QObject::connect(&rogue, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = rogue.nextPendingConnection();
        QObject::connect(s, &QLocalSocket::readyRead, [&heard, s] { heard.push_back(s->readAll()); });
    });
    DesktopDictationPlatform platform = DesktopDictationPlatform{};
    platform.helperStatus = [] { return DesktopDictationPlatform::AgentStatus::enabled; };
    platform.socketPath = squatted;
    platform.helperExecutable = QStringLiteral("/usr/bin/env");
    DesktopGlobalDictation guarded(model.get(), defaults.get(), platform,
                                   std::make_shared<QuilletAPI>(baseUrl, nullptr), &clock);
    guarded.bind(app.get());
    ASSERT_TRUE(waitUntil([&] { return guarded.notice().has_value(); }));
    EXPECT_FALSE(guarded.connected());
    EXPECT_EQ(*guarded.notice(),
              QStringLiteral("Couldn’t reach Dictation. Try setup again. If it keeps failing, quit and reopen Quibb."));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(heard.empty());
}

TEST_F(DesktopGlobalDictationTest, BrowserWindowsNeedAnAllowedPageAndAnAnswer)
{
    const auto request = [](const char* url, const char* api = "api.tessary.app", const char* token = "t") {
        return DesktopBrowserRequest{QUrl(QString::fromLatin1(url)), QString::fromLatin1(api),
                                     QString::fromLatin1(token)};
    };
    const QString page =
        QStringLiteral("https://app.tessary.app/browser/0F8FAD5B-D9CB-469F-A165-70867728950E?embedded=1");
    EXPECT_TRUE(DesktopGlobalDictation::sessionCookie(request(page.toLatin1().constData())));
    for (const char* bad :
         {"http://app.tessary.app/browser/0F8FAD5B-D9CB-469F-A165-70867728950E?embedded=1",
          "https://app.tessary.app:444/browser/0F8FAD5B-D9CB-469F-A165-70867728950E?embedded=1",
          "https://u@app.tessary.app/browser/0F8FAD5B-D9CB-469F-A165-70867728950E?embedded=1",
          "https://evil.example/browser/0F8FAD5B-D9CB-469F-A165-70867728950E?embedded=1",
          "https://app.tessary.app/browser?embedded=1", "https://app.tessary.app/browser/x?embedded=1",
          "https://app.tessary.app/browser/0F8FAD5B-D9CB-469F-A165-70867728950E?embedded=0",
          "https://app.tessary.app/browser/0F8FAD5B-D9CB-469F-A165-70867728950E?embedded=1&a=b"})
        EXPECT_FALSE(DesktopGlobalDictation::sessionCookie(request(bad))) << bad;
    EXPECT_FALSE(
        DesktopGlobalDictation::sessionCookie(request(page.toLatin1().constData(), "staging-api.tessary.app")));
    EXPECT_FALSE(DesktopGlobalDictation::sessionCookie(request(page.toLatin1().constData(), "api.tessary.app", "")));

    std::optional<std::optional<QString>> result;
    client->openBrowser(request(page.toLatin1().constData()), QStringLiteral("w1"), {},
                        [&](std::optional<QString> error) { result = error; });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result,
              QStringLiteral("Couldn’t reach Quibb’s Desktop browser. Quit and reopen Quibb, then try again."));

    connectReady();
    result.reset();
    client->openBrowser(request(page.toLatin1().constData()), QStringLiteral("w2"), {},
                        [&](std::optional<QString> error) { result = error; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(helper.count(Op::openBrowser), 1);
}

} // namespace
} // namespace tessary::test
