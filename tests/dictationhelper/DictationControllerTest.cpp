/*
 * Drives the dictation helper's controller over a real local socket while this program plays the
 * application at the other end. The fixture supplies a fake keyboard, field, paste and recorder,
 * and callbacks that note launches, terminations and quits instead of doing them. A take runs from
 * a key press through begin, recording, transcribe and paste to finished, and the tests follow it
 * by the messages the peer collected and the phase of the controller's model. Both are built on
 * first use, so a test changes the environment before it first asks for either. Cases that need a
 * foreign program at the socket start Python or a second copy of this program.
 */
#include "QuibbDictation/controller/DictationController.h"
#include "tests/dictationhelper/HelperFakes.h"
#include "tests/support/UnixSocket.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace tessary::test {
namespace {

using Op = DictationMessage::Operation;
using Phase = RecordingPresentation::Phase;
using Key = ShortcutKeyEvent::Key;

// The application's end of the channel, played by this test program.
struct AppPeer {
    // The reply is kept with the message, so a test can leave a request open and answer it later
    // at a moment of its choosing.
    struct Request {
        DictationMessage message;
        DictationChannel::Reply reply;
    };

    // The channel is told to expect this very program at the other end, since helper and
    // application share one process here. The callback captures this, so a peer must not be copied
    // or moved once built.
    AppPeer(const QString& path, QObject* owner)
    {
        auto* socket = new QLocalSocket;
        socket->connectToServer(path);
        channel = new DictationChannel(socket, QCoreApplication::applicationFilePath(), owner);
        channel->receive = [this](const DictationMessage& message, DictationChannel::Reply reply) {
            // Recorded before it is answered, so whatever the answer sets off already finds the
            // request in the list.
            requests.push_back({message, reply});
            if (answer)
                answer(message, reply);
        };
    }

    // Sends a message and waits until its reply is in. If none comes, the failure is recorded and
    // a default message is returned, so the caller's own checks run on without touching an empty
    // optional.
    DictationMessage call(DictationMessage message)
    {
        std::optional<DictationMessage> answer;
        channel->send(message, [&](const DictationMessage& reply) { answer = reply; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(DictationMessage{});
    }
    // With allowed false this is the application saying that dictation is switched off: the helper
    // stays connected but stops listening to the keyboard.
    DictationMessage connect(bool allowed = true)
    {
        DictationMessage message;
        message.operation = Op::connect;
        message.allowed = allowed;
        return call(message);
    }
    std::vector<Op> operations() const
    {
        std::vector<Op> out;
        for (const auto& r : requests)
            out.push_back(r.message.operation);
        return out;
    }
    // Names in order of arrival. Requests without a metric, such as begin or transcribe, are left
    // out, so positions here don't match those in requests.
    std::vector<QString> metrics() const
    {
        std::vector<QString> out;
        for (const auto& r : requests)
            if (r.message.metric)
                out.push_back(dictationMetricName(*r.message.metric));
        return out;
    }
    // Searches from the newest request back and gives null if there is none. The pointer leads
    // into the vector and is invalid once another request arrives and makes it grow, so fetch it
    // after a wait and don't keep it across the next one.
    const Request* last(Op operation) const
    {
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->message.operation == operation)
                return &*it;
        return nullptr;
    }

    DictationChannel* channel;
    std::vector<Request> requests;
    // Answers requests as the application would; unset: they wait.
    std::function<void(const DictationMessage&, DictationChannel::Reply)> answer;
};

// Member order matters. Destruction runs from the bottom up, so the peer and the controller go
// before the environment, the fakes, the settings and the temporary folder they work with.
class DictationControllerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // An INI file in the temporary folder keeps the tests away from the user's real settings
        // and gives each test a fresh start.
        settings = std::make_unique<QSettings>(temp.filePath(QStringLiteral("helper.ini")), QSettings::IniFormat);
        settings->setValue(QStringLiteral("dictationSetupComplete"), true);
        QDir().mkpath(temp.filePath(QStringLiteral("run")));
        env.socketPath = temp.filePath(QStringLiteral("d.sock"));
        // The tests connect from this process, so the controller has to accept this program as the
        // application.
        env.expectedPeer = QCoreApplication::applicationFilePath();
        env.recordingFolder = temp.filePath(QStringLiteral("run"));
        env.defaults = settings.get();
        env.keyboard = keyboard;
        env.accessibility = field;
        env.paste = paste;
        // The callbacks read the fixture's members when they are called, so a test can change the
        // microphone, the payload or the host program after the controller exists.
        env.microphoneAvailable = [this] { return microphone; };
        env.makeRecorder = [this] { return std::make_unique<FakeRecorder>(payload); };
        env.launch = [this](const QString& program, const QStringList& args) { launched.push_back({program, args}); };
        env.terminate = [this](qint64 pid) { terminated.push_back(pid); };
        // Ignores the process id and gives whatever the test has set, which lets a test pretend
        // that the id now belongs to another program.
        env.executableOf = [this](qint64) -> std::optional<QString> { return hostExecutable; };
        env.quit = [this] { ++quits; };
        env.showSurfaces = false;
        // Long enough that an error stays up while a test reads its message, instead of going back
        // to idle by itself.
        env.timings.failureDismissal = std::chrono::milliseconds(60'000);
        hostExecutable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    }

    // Built and started on the first call, when it takes the socket at env.socketPath. Changes to
    // the paths or expected programs in env have to come before that. Later calls return the same
    // controller until a test resets it.
    DictationController& controller()
    {
        if (!controller_) {
            controller_ = std::make_unique<DictationController>(env);
            EXPECT_TRUE(controller_->start());
        }
        return *controller_;
    }
    // The controller comes first because there has to be a listening socket to connect to. The
    // wait covers the time until the controller has taken the connection, so callers can use
    // connection() at once.
    AppPeer& peer()
    {
        if (!peer_) {
            controller();
            peer_ = std::make_unique<AppPeer>(env.socketPath, &owner);
            EXPECT_TRUE(waitUntil([&] { return controller().connection() != nullptr; }));
        }
        return *peer_;
    }
    // The application lets every take start and transcribes with `transcript`.
    void answerAs(std::optional<QString> transcript, std::optional<QString> error = std::nullopt)
    {
        // Captures copies, because the function is called long after answerAs() has returned.
        // Everything gets a reply, telemetry and finished included; just begin and transcribe get
        // content. Setting it also starts the controller and the peer, since peer() does.
        peer().answer = [transcript, error](const DictationMessage& m, DictationChannel::Reply reply) {
            DictationMessage answer;
            if (m.operation == Op::begin)
                answer.allowed = true;
            if (m.operation == Op::transcribe) {
                answer.text = transcript;
                answer.error = error;
            }
            reply(answer);
        };
    }
    // Press and release are the same kind of event for the same key. They differ in the modifier
    // state alone: globe is set here and absent in release().
    void press() { keyboard->feed({ShortcutKeyEvent::Kind::modifiersChanged, Key::globe, false, {.globe = true}}); }
    void release() { keyboard->feed({ShortcutKeyEvent::Kind::modifiersChanged, Key::globe, false, {}}); }
    size_t filesInRunFolder() const { return QDir(temp.filePath(QStringLiteral("run"))).entryList(QDir::Files).size(); }

    QTemporaryDir temp;
    std::unique_ptr<QSettings> settings;
    std::shared_ptr<FakeKeyboard> keyboard = std::make_shared<FakeKeyboard>();
    std::shared_ptr<FakeAccessibility> field = std::make_shared<FakeAccessibility>();
    // Works on the same field object the controller reads, so a paste shows up in field->value.
    std::shared_ptr<FakePaste> paste = std::make_shared<FakePaste>(field);
    bool microphone = true;
    QByteArray payload = QByteArray(1000, 'a');
    std::vector<std::pair<QString, QStringList>> launched;
    std::vector<qint64> terminated;
    std::optional<QString> hostExecutable;
    int quits = 0;
    HelperEnvironment env;
    QObject owner;
    std::unique_ptr<DictationController> controller_;
    std::unique_ptr<AppPeer> peer_;
};

TEST_F(DictationControllerTest, ConnectReportsPermissionsFirstAndOnlyOnChange)
{
    const DictationMessage reply = peer().connect();
    EXPECT_TRUE(reply.setupComplete);
    EXPECT_EQ(reply.operation, Op::response);
    EXPECT_FALSE(reply.permissions);
    // All three are in by the time connect() has its answer, and the first request carries the
    // snapshot. The reply itself has no permissions, so the application learns them from
    // telemetry.
    ASSERT_EQ(peer().metrics(),
              (std::vector<QString>{"permission_state_changed", "microphone_allowed", "accessibility_allowed"}));
    const auto& snapshot = *peer().requests.front().message.permissions;
    EXPECT_EQ(snapshot.shortcut, DictationPermissionSnapshot::Shortcut::ready);
    EXPECT_EQ(snapshot.microphone, DictationPermissionSnapshot::Microphone::allowed);
    EXPECT_TRUE(controller().model().shortcutReady());
    EXPECT_EQ(controller().hostPID(), QCoreApplication::applicationPid());

    peer().connect();
    // Still the three from the first connect. A second report here would mean that the helper no
    // longer compares with what it last sent.
    EXPECT_EQ(peer().metrics().size(), 3u) << "unchanged permissions report nothing";

    // Switching dictation off changes the shortcut from ready to disabled, which is a change and
    // so is reported, unlike the repeat above.
    peer().connect(false);
    const auto* off = peer().last(Op::telemetry);
    ASSERT_TRUE(off && off->message.permissions);
    EXPECT_EQ(off->message.permissions->shortcut, DictationPermissionSnapshot::Shortcut::disabled);
    EXPECT_FALSE(controller().model().enabled());
    EXPECT_FALSE(keyboard->running());
}

TEST_F(DictationControllerTest, UnderWaylandTheShortcutFails)
{
    // Set before peer() starts the controller, so the keyboard is already unavailable when the
    // shortcut is first tried.
    keyboard->available = false;
    peer().connect();
    EXPECT_EQ(peer().requests.front().message.permissions->shortcut, DictationPermissionSnapshot::Shortcut::failed);
    EXPECT_EQ(controller().model().menuTitle(), QStringLiteral("Shortcut unavailable"));
}

TEST_F(DictationControllerTest, AnswersEveryRequestOnce)
{
    peer().connect();
    struct Case {
        std::string name;
        DictationMessage request;
        std::optional<QString> error;
    };
    // begin goes from the helper to the application, so the helper refuses it when it arrives from
    // the other side.
    DictationMessage begin;
    begin.operation = Op::begin;
    DictationMessage browserless;
    browserless.operation = Op::openBrowser;
    DictationMessage badBrowser;
    badBrowser.operation = Op::openBrowser;
    badBrowser.browser = DesktopBrowserRequestWire{QUrl(QStringLiteral("https://evil.example/browser/x")),
                                                   QStringLiteral("api.tessary.app"), QStringLiteral("t")}
                             .toJson();
    DictationMessage discard;
    discard.operation = Op::discardResult;
    discard.id = QStringLiteral("not the take");
    DictationMessage closeBrowser;
    closeBrowser.operation = Op::closeBrowser;
    closeBrowser.id = QStringLiteral("nothing open");
    DictationMessage cancel;
    cancel.operation = Op::cancel;
    // An error of nullopt still means a reply: a discard or close for something that isn't there
    // is answered as done, so the application never waits on it.
    const std::vector<Case> cases{
        {"a helper-only operation", begin, QStringLiteral("Unsupported request.")},
        {"openBrowser without a browser", browserless, QStringLiteral("Browser request is unavailable.")},
        {"openBrowser for a foreign page", badBrowser, QStringLiteral("Browser address is invalid.")},
        {"discardResult of another take", discard, std::nullopt},
        {"closeBrowser of another window", closeBrowser, std::nullopt},
        {"cancel", cancel, std::nullopt},
    };
    // All cases use one connection, which shows that a refused request leaves the channel open for
    // the next.
    for (const Case& c : cases) {
        const DictationMessage answer = peer().call(c.request);
        EXPECT_EQ(answer.operation, Op::response) << c.name;
        EXPECT_EQ(answer.error, c.error) << c.name;
        EXPECT_TRUE(answer.id.isEmpty()) << c.name;
    }
    EXPECT_EQ(quits, 0);
}

TEST_F(DictationControllerTest, HeldTriggerRecordsHandsOverAndPastes)
{
    answerAs(QStringLiteral(" world"));
    peer().connect();
    press();
    ASSERT_TRUE(waitUntil([&] { return controller().model().phase() == Phase::recording; }));
    // The take's id is the controller's generation, written in upper case without braces. The same
    // text names the recording and returns in transcribe and finished, which ties the messages of
    // one take together.
    const QString take = peer().last(Op::begin)->message.id;
    EXPECT_EQ(take, controller().generation().toString(QUuid::WithoutBraces).toUpper());
    ASSERT_TRUE(controller().audioPath());
    EXPECT_EQ(QFileInfo(*controller().audioPath()).fileName(), QStringLiteral("quibb-dictation-%1.m4a").arg(take));
    // Qt keeps four bits each for owner, user, group and others, and the mask 0x7777 takes the
    // read, write and execute bits of all four. The expected value is 0x6600: read and write for
    // the owner and current user, nothing for group or others.
    EXPECT_EQ(QFileInfo(*controller().audioPath()).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    release();
    // finished closes the take, so once it is here the transcribe request, the paste and the
    // metrics can be checked without further waits.
    ASSERT_TRUE(waitUntil([&] { return peer().last(Op::finished) != nullptr; }));
    const auto* transcribe = peer().last(Op::transcribe);
    ASSERT_TRUE(transcribe);
    EXPECT_EQ(transcribe->message.audio, payload);
    EXPECT_EQ(transcribe->message.id, take);
    EXPECT_EQ(filesInRunFolder(), 0u) << "the recording is gone before its bytes are sent";
    EXPECT_EQ(field->value, QStringLiteral("Hello world"));
    EXPECT_EQ(peer().last(Op::finished)->message.id, take);
    // The three permission metrics belong to the connect, not to the take, and are taken out so
    // that the exact order of the take's own four can be compared.
    std::vector<QString> takeMetrics;
    for (const QString& m : peer().metrics())
        if (m != u"permission_state_changed" && m != u"microphone_allowed" && m != u"accessibility_allowed")
            takeMetrics.push_back(m);
    EXPECT_EQ(takeMetrics, (std::vector<QString>{"recording_started", "transcription_started",
                                                 "transcription_completed", "insertion_paste_verified"}));
    EXPECT_EQ(controller().model().phase(), Phase::idle);
    EXPECT_EQ(controller().lastTranscript(), QStringLiteral(" world")) << "kept untrimmed for copying";
    EXPECT_FALSE(controller().busy());
}

// A held Menu key grabs the keyboard, and the field's window may count itself unfocused before the take reads
// the field: the field focused last gets the words while the keyboard's focus stays with its program.
TEST_F(DictationControllerTest, AFieldThatGaveUpTheFocusToTheTriggersGrabGetsTheWords)
{
    answerAs(QStringLiteral(" world"));
    peer().connect();
    // The keyboard's owner decides: with 4242 the words reach the field, with 4343 the focus has
    // moved to another program, so the field stays as it was and the insertion counts as blocked.
    const struct {
        std::optional<qint64> owner;
        QString value;
        const char* metric;
    } cases[] = {{4242, QStringLiteral("Hello world"), "insertion_paste_verified"},
                 {4343, QStringLiteral("Hello"), "insertion_blocked"}};
    for (const auto& [owner, value, metric] : cases) {
        field->value = QStringLiteral("Hello");
        keyboard->owner = owner;
        const AccessibleFocus element = *field->focused;
        // Moves the element from focused to last in one step, which leaves the field without focus
        // when the take begins, as the grab does.
        field->last = std::exchange(field->focused, std::nullopt);
        // A count of the metrics so far, not a flag. The search below starts there, so a metric
        // from an earlier pass can't satisfy this one: after the connect's three it starts at
        // index 3.
        const size_t finished = peer().metrics().size();
        press();
        ASSERT_TRUE(waitUntil([&] { return controller().model().phase() == Phase::recording; }));
        field->focused = element; // the grab ends with the release, and the window has the focus again
        release();
        ASSERT_TRUE(waitUntil([&] {
            // Held in a local because metrics() returns a new vector each time, and both iterators
            // have to come from the same one.
            const auto metrics = peer().metrics();
            return std::find(metrics.begin() + std::ptrdiff_t(finished), metrics.end(), QString::fromLatin1(metric))
                   != metrics.end();
        })) << metric;
        EXPECT_EQ(field->value, value);
        // The next pass presses the key again, so the controller has to be through with this take
        // first.
        ASSERT_TRUE(waitUntil([&] { return !controller().busy(); }));
    }
}

// The peer has no answer function here, so begin stays open until the test replies. That fixes the
// order: request, release, then permission.
TEST_F(DictationControllerTest, ReleaseBeforeBeginIsAnsweredEndsWithoutRecording)
{
    peer().connect();
    press();
    ASSERT_TRUE(waitUntil([&] { return peer().last(Op::begin) != nullptr; }));
    release();
    const auto* begin = peer().last(Op::begin);
    DictationMessage allowed;
    allowed.allowed = true;
    // The permission comes after the key is up. It must not start a recording now, since no
    // release would follow to end it.
    begin->reply(allowed);
    ASSERT_TRUE(waitUntil([&] { return peer().last(Op::finished) != nullptr; }));
    EXPECT_EQ(peer().metrics().back(), QStringLiteral("cancelled"));
    EXPECT_FALSE(peer().last(Op::transcribe));
    EXPECT_EQ(filesInRunFolder(), 0u);
    EXPECT_FALSE(controller().busy());
}

TEST_F(DictationControllerTest, FailuresShowTheirMessage)
{
    struct Case {
        std::string name;
        // Prepares one failure on the fixture. It may build the controller and the peer through
        // answerAs() or peer(), and runs after the defaults are restored.
        std::function<void(DictationControllerTest&)> arrange;
        QString message;
        // True in the two cases where the application's answer to transcribe is what fails, so a
        // recording had been made. In the others there was no usable recording or none was begun.
        bool retry;
    };
    const std::vector<Case> cases{
        {"blank transcript", [](DictationControllerTest& t) { t.answerAs(QStringLiteral(" \n ")); },
         QStringLiteral("No speech found. Try again."), true},
        {"the application's error",
         [](DictationControllerTest& t) { t.answerAs(std::nullopt, QStringLiteral("Quota.")); },
         QStringLiteral("Quota."), true},
        {"an empty recording",
         [](DictationControllerTest& t) {
             t.payload.clear();
             t.answerAs(QStringLiteral("x"));
         },
         QStringLiteral("Recording couldn’t be read. Try again."), false},
        {"a recording over 20 MiB",
         [](DictationControllerTest& t) {
             // One byte over the limit, the smallest size that has to be refused.
             t.payload = QByteArray(DictationMessage::maxAudioBytes + 1, 'a');
             t.answerAs(QStringLiteral("x"));
         },
         QStringLiteral("Recording couldn’t be read. Try again."), false},
        {"begin refused",
         [](DictationControllerTest& t) {
             // A default message has no permission in it, and that alone refuses the take.
             t.peer().answer = [](const DictationMessage&, DictationChannel::Reply reply) {
                 reply(DictationMessage{});
             };
         },
         QStringLiteral("Finish Live or in-app recording, and check your Quibb sign-in."), false},
        {"no microphone",
         [](DictationControllerTest& t) {
             t.answerAs(QStringLiteral("x"));
             t.microphone = false;
         },
         QStringLiteral("Allow Microphone in System Settings to dictate."), false},
    };
    for (const Case& c : cases) {
        // Each case gets a new controller and connection, so no phase, message or transcript
        // carries over. Payload and microphone are put back because earlier cases change them.
        peer_.reset();
        controller_.reset();
        payload = QByteArray(1000, 'a');
        microphone = true;
        c.arrange(*this);
        peer().connect();
        press();
        // Leaving idle is enough, and the result isn't asserted: some cases reach recording and
        // others go straight to the error. The release has to come after that, or the take would
        // simply be cancelled.
        waitUntil([&] { return controller().model().phase() != Phase::idle; }, 5000);
        release();
        ASSERT_TRUE(waitUntil([&] { return controller().model().phase() == Phase::error; })) << c.name;
        EXPECT_EQ(controller().model().message(), c.message) << c.name;
        EXPECT_EQ(controller().model().canRetryRecording(), c.retry) << c.name;
        EXPECT_EQ(filesInRunFolder(), 0u) << c.name;
        EXPECT_FALSE(controller().busy()) << c.name;
    }
}

TEST_F(DictationControllerTest, DiscardOfTheCurrentTakeForgetsItsTranscript)
{
    answerAs(QStringLiteral("kept"));
    field->focused.reset(); // nowhere to paste: the transcript waits to be copied
    peer().connect();
    press();
    ASSERT_TRUE(waitUntil([&] { return controller().model().phase() == Phase::recording; }));
    release();
    ASSERT_TRUE(waitUntil([&] { return controller().model().phase() == Phase::ready; }));
    // The metric is a message of its own: on a loaded machine it may come after the phase.
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<QString> metrics = peer().metrics();
        return !metrics.empty() && metrics.back() == QStringLiteral("insertion_blocked");
    }));
    DictationMessage discard;
    discard.operation = Op::discardResult;
    // An id that belongs to no take here, as from a discard that arrives after a newer take has
    // begun.
    discard.id = QStringLiteral("00000000-0000-0000-0000-000000000000");
    peer().call(discard);
    EXPECT_TRUE(controller().lastTranscript()) << "an older take's discard changes nothing";
    // begin carried the id of the current take, so this discard matches, drops the transcript and
    // leaves the ready phase.
    discard.id = peer().last(Op::begin)->message.id;
    peer().call(discard);
    EXPECT_FALSE(controller().lastTranscript());
    EXPECT_EQ(controller().model().phase(), Phase::idle);
}

TEST_F(DictationControllerTest, ARoguePeerIsDroppedAndTheApplicationStays)
{
    // The controller tells programs apart by their executable. This one counts as the application,
    // so the stranger has to be a different program.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "needs another program to play the rogue";
    peer().connect();
    DictationChannel* current = controller().connection();
    // Another program of the same user knocks and sends a request.
    QProcess rogue;
    // Sends one complete frame, a big-endian length of 4 and then four bytes, and holds the
    // connection open for a second.
    rogue.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import socket,sys,time\ns=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                                "s.sendall(b'\\x00\\x00\\x00\\x04abcd')\ntime.sleep(1)\n"),
                 env.socketPath});
    ASSERT_TRUE(rogue.waitForFinished(10'000));
    EXPECT_EQ(controller().connection(), current);
    EXPECT_EQ(quits, 0);
    // A reply over the old channel shows that it still works, not merely that the pointer is
    // unchanged.
    EXPECT_EQ(peer().connect().operation, Op::response);
}

// A socket whose listener never takes a connection, as a frozen helper's is: the system queues
// connections on it, nothing answers.
struct FrozenListener : UnixSocket {
    explicit FrozenListener(const QString& path) { EXPECT_TRUE(listen(path)); }
};

TEST_F(DictationControllerTest, AFrozenOrSquattedSocketIsTakenOver)
{
    {
        // Listens before the controller exists, so the controller finds the path occupied when it
        // starts.
        FrozenListener frozen(env.socketPath);
        EXPECT_FALSE(DictationController::helperAnswersAt(env.socketPath));
        EXPECT_EQ(peer().connect().operation, Op::response) << "the new helper serves the application";
    }
    // Gives the socket path up before the squatter binds it. The next peer() then builds a new
    // controller, which has to win the path back.
    peer_.reset();
    controller_.reset();
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "needs another program to squat";
    QProcess squatter;
    // Unlike the frozen listener this one takes a connection, but it never writes to it. Being
    // accepted must therefore not count as an answer from a live helper.
    squatter.start(QStringLiteral("python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import contextlib,os,socket,sys,time\ns=socket.socket(socket.AF_UNIX)\n"
                                   "with contextlib.suppress(OSError): os.unlink(sys.argv[1])\n"
                                   "s.bind(sys.argv[1])\ns.listen(8)\nprint('ready',flush=True)\n"
                                   "c=s.accept()\ntime.sleep(30)\n"),
                    env.socketPath});
    // The script prints only after it listens, so the controller below can't start before the path
    // is taken.
    ASSERT_TRUE(squatter.waitForReadyRead(10'000));
    EXPECT_EQ(peer().connect().operation, Op::response);
    squatter.kill();
    squatter.waitForFinished();
}

// Run by the test below as a program of its own: a live helper on the socket it is given.
TEST_F(DictationControllerTest, DISABLED_LiveHelper)
{
    env.socketPath = qEnvironmentVariable("QUIBB_TEST_HELPER_SOCKET");
    // The application is another program, as it is outside the tests: this one's knock is a stranger's.
    env.expectedPeer = QStandardPaths::findExecutable(QStringLiteral("true"));
    controller();
    // Tells the parent that the socket is up. The flush matters because output to a pipe is
    // otherwise held back in the buffer.
    std::fputs("listening\n", stdout);
    std::fflush(stdout);
    // The condition is never true: the wait just keeps events running so that the helper can
    // answer, until the parent kills the process or 30 seconds are over.
    waitUntil([] { return false; }, 30'000);
}

TEST_F(DictationControllerTest, ALiveHelperKeepsItsSocket)
{
    QProcess live;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUIBB_TEST_HELPER_SOCKET"), env.socketPath);
    live.setProcessEnvironment(environment);
    // Both options are needed, as a filter that names a DISABLED_ test doesn't run it by itself.
    // The fixture's own controller is never built in this test, so the child alone holds the
    // socket.
    live.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=DictationControllerTest.DISABLED_LiveHelper"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray said;
    // Output is added up across reads because the word may arrive in pieces and comes after the
    // test runner's own lines.
    ASSERT_TRUE(waitUntil([&] { return (said += live.readAllStandardOutput()).contains("listening"); }, 60'000));
    EXPECT_TRUE(DictationController::helperAnswersAt(env.socketPath));
    DictationController second(env);
    // start() gives way to a helper that answers, where it takes the path from one that doesn't.
    // The toggle that follows shows that the live helper still has its socket after the attempt.
    EXPECT_FALSE(second.start());
    // `quibb-dictation --toggle` is answered by the live helper, and by nobody once it is gone.
    EXPECT_EQ(DictationController::sendToggle(env.socketPath, std::chrono::seconds(10)), 0);
    live.kill();
    live.waitForFinished();
    // A killed process leaves its socket file behind, so here the path exists with nobody
    // listening. The frozen listener below is the other silent case: it queues the connection and
    // never replies, and the time limit is what ends the wait.
    EXPECT_FALSE(DictationController::sendToggle(env.socketPath, std::chrono::milliseconds(300)));
    // Binding a Unix socket fails while its path exists, so the dead helper's file has to go
    // first.
    QFile::remove(env.socketPath);
    FrozenListener frozen(env.socketPath);
    EXPECT_FALSE(DictationController::sendToggle(env.socketPath, std::chrono::milliseconds(300)));
}

// A copy of the helper's own program (here a stand-in for it) asking to toggle: a hands-free take
// begins and the next toggle stops it; it never displaces the application, and may ask nothing else.
TEST_F(DictationControllerTest, AToggleFromTheHelpersOwnProgramStartsAndStopsAHandsFreeTake)
{
    const QString python = realPython();
    if (python.isEmpty())
        GTEST_SKIP() << "needs another program to play the toggle";
    // Set before answerAs(), which starts the controller. From then on this Python counts as the
    // helper's own command and not as a stranger.
    env.commandPeer = python;
    answerAs(QStringLiteral("toggled words"));
    peer().connect();
    DictationChannel* current = controller().connection();
    const auto ask = [&](Op operation) { return askAsAnotherProgram(python, env.socketPath, operation); };
    EXPECT_TRUE(ask(Op::toggle).startsWith("answered"));
    ASSERT_TRUE(waitUntil([&] { return controller().model().phase() == Phase::recording; }));
    // No key is held in this test, so the take must be hands-free or nothing would keep it
    // recording.
    EXPECT_TRUE(controller().shortcut().state.handsFree);
    EXPECT_EQ(controller().connection(), current);

    // Anything else is refused and changes nothing.
    const QByteArray refused = ask(Op::cancel);
    // The other program prints the reply's bytes in hexadecimal, so the expected text is converted
    // in the same way before the search.
    EXPECT_TRUE(refused.contains(QByteArray("Unsupported request.").toHex())) << refused.toStdString();
    EXPECT_EQ(controller().model().phase(), Phase::recording);

    ask(Op::toggle);
    // Reaching transcribe without any key release shows that the second toggle ended the
    // recording.
    ASSERT_TRUE(waitUntil([&] { return peer().last(Op::transcribe) != nullptr; }));
    EXPECT_EQ(controller().connection(), current);
    EXPECT_EQ(quits, 0);
}

TEST_F(DictationControllerTest, AnOversizedFrameEndsTheHelper)
{
    peer().connect();
    // The application's own program, now writing garbage: a length over the limit.
    DictationChannel* first = controller().connection();
    // A bare socket, because a channel would write only well-formed frames. It comes from this
    // program, so it passes as the application and replaces the first connection.
    QLocalSocket raw;
    raw.connectToServer(env.socketPath);
    ASSERT_TRUE(waitUntil([&] { return controller().connection() != first; }));
    QByteArray huge(4, '\0');
    // Just the four-byte big-endian length, one over the limit, with no body. The helper has to
    // give up on the header alone and not wait for that many bytes.
    qToBigEndian<quint32>(static_cast<quint32>(DictationFrame::maxBytes + 1), huge.data());
    raw.write(huge);
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }));
    EXPECT_FALSE(controller().connection());
}

TEST_F(DictationControllerTest, ANewerConnectionReplacesTheTakeAndThePeer)
{
    answerAs(QStringLiteral("x"));
    peer().connect();
    press();
    ASSERT_TRUE(waitUntil([&] { return controller().model().phase() == Phase::recording; }));
    DictationChannel* first = controller().connection();
    // Connects while the first peer is still recording. The switch has to end that take, remove
    // its file and go back to idle, without treating the old channel's end as a reason to quit.
    AppPeer second(env.socketPath, &owner);
    ASSERT_TRUE(waitUntil([&] { return controller().connection() != first; }));
    EXPECT_EQ(controller().model().phase(), Phase::idle);
    EXPECT_EQ(filesInRunFolder(), 0u);
    EXPECT_EQ(quits, 0) << "the replaced peer's failure is not the current one's";
    EXPECT_EQ(second.connect().operation, Op::response);
}

TEST_F(DictationControllerTest, LinksAndQuitReachOnlyTheConnectedApplication)
{
    peer().connect();
    controller().openQuillet(QStringLiteral("recents"));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].first, *hostExecutable);
    EXPECT_EQ(launched[0].second, QStringList{"tessaryhq://quillet/recents"});
    // A space, a broken percent escape and a line break: each would spoil the link, so nothing is
    // launched and the count stays at one.
    for (const QString& malformed : {QStringLiteral("app extra"), QStringLiteral("%zz"), QStringLiteral("a\nb")}) {
        controller().openQuillet(malformed);
        EXPECT_EQ(launched.size(), 1u) << malformed.toStdString();
    }

    // The controller looks up the program behind the process id again before it acts. Now that it
    // differs, the link isn't opened and nothing is terminated, but the helper itself still quits.
    hostExecutable = QStringLiteral("/usr/bin/something-else"); // the process id now runs another program
    controller().openQuillet(QStringLiteral("app"));
    controller().quit();
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_TRUE(terminated.empty());
    EXPECT_EQ(quits, 1);

    hostExecutable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    controller().quit();
    // The id is this test's own process. The fixture only notes it, so nothing is really ended.
    EXPECT_EQ(terminated, std::vector<qint64>{QCoreApplication::applicationPid()});
}

TEST_F(DictationControllerTest, MenuIsRebuiltForTheState)
{
    peer().connect();
    QMenu menu;
    controller().menuWillOpen(&menu);
    QStringList titles;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Ready to dictate", "Hold your shortcut to speak. Release to insert.",
                                   "Start Dictation", "Recent Dictations…", "Dictation Settings…", "Turn Off Dictation",
                                   "Open Quibb", "Quit Quibb"}));
    // The first entry tells the state and can't be chosen.
    EXPECT_FALSE(menu.actions().first()->isEnabled());

    peer().connect(false);
    // The same menu is filled a second time. Comparing the whole list shows that the entries of
    // the enabled state are gone, not merely joined by new ones.
    controller().menuWillOpen(&menu);
    titles.clear();
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Dictation is off", "Turn On Dictation", "Recent Dictations…", "Dictation Settings…",
                                   "Open Quibb", "Quit Quibb"}));
}

// With no window manager to place it, the setup window opens in the middle of its screen, not in a corner.
TEST_F(DictationControllerTest, TheSetupWindowOpensCentredOnItsScreen)
{
    // Works without any application connected, so controller() is enough here.
    controller().openSettings();
    QWidget* window = controller().settingsWindow();
    ASSERT_TRUE(window);
    const QRect available = window->screen()->availableGeometry();
    // The distance adds both axes, so 2 allows one pixel off in each: centres at (640, 360) and
    // (641, 361) still pass. QRect rounds its centre to whole pixels, so an exact match can't be
    // asked for.
    EXPECT_LE((window->geometry().center() - available.center()).manhattanLength(), 2)
        << window->geometry().x() << "," << window->geometry().y();
}

} // namespace
} // namespace tessary::test
