/*
 * Runs the bridge against real child processes, bash scripts that stand in for the companion, and
 * checks what passes each way over their pipes. A test writes a script with `companion`, hands it
 * to `make`, and calls `show` or `hide` to send a state. What the child read comes back through
 * `logged`, and what it asked for shows in the counters that the bridge's handlers raise. The
 * bridge's grace period runs on the manual clock, while the children run in real time, so tests
 * advance the one and wait for the other.
 */
#include "QuibbFennickBridge/bridge/FennickBridgePlugin.h"

#include "TessaryCore/base/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

// The bridge against small companions written as shell scripts: each logs what it is sent.
struct BridgeFixture : ::testing::Test {
    QTemporaryDir dir;
    QByteArray savedTemp = qgetenv("TMPDIR");
    ManualClock clock;
    int opened = 0;
    int hidden = 0;
    int lost = 0;
    int activated = 0;
    QList<QList<QUrl>> drops;
    // What the drop handler answers, and so what the bridge acknowledges for a drop it has passed
    // on.
    bool acceptDrops = true;
    std::unique_ptr<FennickBridgePlugin> bridge;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The companion's staging folders live in the temporary folder, which is this test's own.
        ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
        qputenv("TMPDIR", QFile::encodeName(dir.filePath("tmp")));
    }
    void TearDown() override
    {
        // The bridge goes while the counters, the clock and the temporary folder it uses still
        // exist.
        bridge.reset();
        qputenv("TMPDIR", savedTemp);
    }

    QString log() const { return dir.filePath("input.log"); }
    // A companion whose body is `script`; what it reads goes to the log unless the script reads it itself.
    QString companion(const QString& script)
    {
        // One path for every script: a second call overwrites the first, and a bridge made earlier
        // would launch the new one.
        const QString path = dir.filePath("companion.sh");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Bash by name, since a script below uses `read` with a fraction of a second, which a
        // plain sh need not know.
        file.write("#!/bin/bash\nLOG='" + QFile::encodeName(log()) + "'\n" + script.toUtf8() + "\n");
        file.close();
        // The script is launched as a program itself, so it needs the execute permission.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    void make(const QString& executable)
    {
        bridge = std::make_unique<FennickBridgePlugin>(FennickBridgePlugin::Options{
            .companion = executable, .clock = &clock, .activateHost = [this] { ++activated; }});
        bridge->setOpenChat([this] { ++opened; });
        bridge->setReceiveDrop([this](const QList<QUrl>& urls) {
            drops << urls;
            return acceptDrops;
        });
        bridge->setUnavailable([this] { ++lost; });
        bridge->setHideCompanion([this] { ++hidden; });
    }
    // The last argument is the visibility, the only thing in which `show` and `hide` differ.
    void show() { bridge->update("blink", "idle", "", "75F06F", "Quibb", false, true); }
    void hide() { bridge->update("blink", "idle", "", "75F06F", "Quibb", false, false); }
    QList<QJsonObject> logged() const
    {
        QFile file(log());
        QList<QJsonObject> out;
        // Until the child has opened its log there is no file. That counts as nothing logged, so
        // tests can poll this from the start.
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
        return out;
    }
    bool running() const { return bridge->process() && bridge->process()->state() == QProcess::Running; }
};

} // namespace

TEST_F(BridgeFixture, StartsOneChildSendsEveryStateAndEndsItWhenHidden)
{
    // `exec` puts `cat` in the shell's place, so the child is `cat` itself and ends when its input
    // does.
    make(companion("exec cat > \"$LOG\""));
    hide();
    EXPECT_EQ(bridge->process(), nullptr) << "nothing runs before a visible update";
    EXPECT_EQ(clock.pendingSleepers(), 0);

    show();
    // The bridge lets go of a child as soon as it is hidden. The QPointer goes on watching and
    // turns null once the process object is deleted, which is how these tests see that a child is
    // gone.
    QPointer<QProcess> child = bridge->process();
    ASSERT_TRUE(child);
    bridge->update("write", "active", "Writing", "102030", "Ada", true, true);
    EXPECT_EQ(bridge->process(), child) << "one child for both updates";
    bridge->showReply("r1", "Hello");
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().size() == 3; }, 10000));
    const auto sent = logged();
    EXPECT_EQ(sent[0].value("visible"), QJsonValue(true));
    EXPECT_EQ(sent[1].value("label").toString(), QStringLiteral("Writing"));
    EXPECT_EQ(sent[1].value("completed"), QJsonValue(true));
    // The whole object is compared, so an extra key in a reply would fail here too.
    EXPECT_EQ(sent[2], (QJsonObject{{"action", "reply"}, {"id", "r1"}, {"text", "Hello"}}));

    // Hidden: its input ends, so it quits; nothing is reported.
    hide();
    EXPECT_EQ(bridge->process(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !child; }, 10000)) << "ended at the end of its input";
    // Goes past the two seconds of grace, so that a late report of the stop would have shown up.
    clock.advance(2s);
    QCoreApplication::processEvents();
    EXPECT_EQ(lost, 0);
    bridge->showReply("r2", "Nobody listens");
    EXPECT_EQ(bridge->process(), nullptr);
}

TEST_F(BridgeFixture, AChildThatIgnoresTheEndOfItsInputIsTerminatedAfterTwoSeconds)
{
    // Reads nothing and never quits on its own; stops at the terminate signal.
    make(companion("trap 'exit 0' TERM\nwhile :; do sleep 0.05; done"));
    show();
    QPointer<QProcess> child = bridge->process();
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->waitForStarted(10000));
    hide();
    // 1900 ms and then 100 ms meet the limit of 2000 ms exactly. Events are processed in between,
    // so a wake-up that came too early would have had its effect.
    clock.advance(1900ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(child->state(), QProcess::Running) << "still within its grace";
    clock.advance(100ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !child; }, 10000));
    EXPECT_EQ(lost, 0) << "a stop the bridge made is never reported";
}

TEST_F(BridgeFixture, AnExitOfItsOwnOrAFailedLaunchIsReportedOnceAndTheNextUpdateStartsAgain)
{
    make(dir.filePath("no-such-companion"));
    show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, 10000));
    EXPECT_EQ(bridge->process(), nullptr);
    // One more turn of the event loop, in which a second report of the same failure would arrive.
    QTest::qWait(0);
    EXPECT_EQ(lost, 1);

    lost = 0;
    make(companion("read line\nexit 3"));
    show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, 10000)) << "it read one state and left";
    EXPECT_EQ(bridge->process(), nullptr);
    show();
    EXPECT_NE(bridge->process(), nullptr) << "restarts are not refused";
    // The restarted child also reads one state and leaves, and that exit is reported anew.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 2; }, 10000));
}

TEST_F(BridgeFixture, OpenHideAndDropsComeBackAsHandlerCallsWithAnAcknowledgement)
{
    // Stages one file as the companion does, then names it, a link and files it has no business naming.
    const QString staging = dir.filePath("tmp/quibb-companion-source-ABC");
    // Made with the system call because the mode matters: the bridge refuses a staging folder that
    // is open to others.
    ASSERT_EQ(::mkdir(QFile::encodeName(staging).constData(), 0700), 0);
    ASSERT_TRUE(QDir(staging).mkdir("0"));
    QFile staged(staging + "/0/photo.jpg");
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.close();
    const QString good = QUrl::fromLocalFile(staged.fileName()).toString();
    // The five drops are a staged file with a web link, a file outside, a script URL, a path that
    // begins in the staging folder but climbs out of it, and a drop with neither id nor URLs. Only
    // then does `cat` start to log, and what the bridge sent meanwhile waits in the pipe.
    make(companion(QStringLiteral("printf '%s\\n' '{\"action\":\"open\"}' '{\"action\":\"hide\"}' "
                                  "'{\"action\":\"drop\",\"id\":\"D1\",\"urls\":[\"%1\",\"https://a.example/x\"]}' "
                                  "'{\"action\":\"drop\",\"id\":\"D2\",\"urls\":[\"file:///etc/passwd\"]}' "
                                  "'{\"action\":\"drop\",\"id\":\"D3\",\"urls\":[\"javascript:alert(1)\"]}' "
                                  "'{\"action\":\"drop\",\"id\":\"D4\",\"urls\":[\"%2/../../etc/passwd\"]}' "
                                  "'{\"action\":\"drop\"}'\nexec cat > \"$LOG\"")
                       .arg(good, QUrl::fromLocalFile(staging).toString())));
    show();
    // Six lines: the state from `show` and one acknowledgement for each of the five drops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().size() >= 6; }, 10000));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(hidden, 1);
    // One for the open, one for D1 and one for the drop without an id. Hiding and refused drops do
    // not count.
    EXPECT_EQ(activated, 3) << "an open and each accepted drop bring the application forward";
    ASSERT_EQ(drops.size(), 2) << "only drops of staged copies and web links reach the application";
    EXPECT_EQ(drops[0], (QList<QUrl>{QUrl(good), QUrl("https://a.example/x")}));
    EXPECT_TRUE(drops[1].isEmpty()) << "a drop without URLs is still asked";
    QStringList acks;
    for (const QJsonObject& m : logged())
        if (m.contains("dropAck"))
            acks << m.value("dropAck").toString() + (m.value("accepted").toBool() ? "+" : "-");
    // Refused drops are acknowledged as well, with "-", though the handler never saw them. The
    // last drop has no id, so its entry is a bare "+".
    EXPECT_EQ(acks, (QStringList{"D1+", "D2-", "D3-", "D4-", "+"}));
}

TEST_F(BridgeFixture, AFloodOfOutputCostsAtMostTheReadersBuffer)
{
    // One line far past the reader's limit, then a request repeated until the bridge answers with a line.
    make(companion("read first\nhead -c 300000 /dev/zero | tr '\\0' x\nprintf '\\n'\n"
                   "while ! read -t 0.05 line; do printf '%s\\n' '{\"action\":\"open\"}'; done\nexec cat > /dev/null"));
    show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened >= 1; }, 20000)) << "the stream goes on after the flood";
    EXPECT_LE(bridge->buffered(), FennickLineProtocol::bufferLimit);
    // This reply is the line that ends the script's loop.
    bridge->showReply("r", "enough");
    EXPECT_TRUE(running());
}

TEST_F(BridgeFixture, OutputOfAFormerChildIsDropped)
{
    // Speaks only once its input has ended, that is after the bridge stopped it.
    make(companion("cat > /dev/null\nprintf '%s\\n' '{\"action\":\"open\"}' '{\"action\":\"hide\"}'"));
    show();
    QPointer<QProcess> first = bridge->process();
    ASSERT_TRUE(first);
    hide();
    // The second child runs the same script, but its input stays open, so it says nothing.
    // Anything counted below could only have come from the first.
    show();
    ASSERT_NE(bridge->process(), first.data()) << "a new child";
    // A process's output is read to its end before it is reported finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first; }, 10000));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(lost, 0);
}

TEST_F(BridgeFixture, RepliesAreCutBeforeTheyGoDownThePipe)
{
    make(companion("exec cat > \"$LOG\""));
    show();
    bridge->showReply("long", QString(100000, 'a'));
    show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().size() == 3; }, 10000)) << "the state after it arrives too";
    // Each "a" is one byte in UTF-8, so the number of characters can be compared with a limit in
    // bytes.
    EXPECT_EQ(logged()[1].value("text").toString().size(), FennickLineProtocol::replyTextBytes);
}

TEST(FennickBridgePlugin, OnlyThisUsersStagedCopiesAndWebLinksAreAcceptable)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    // Makes a folder with the given mode, holding 0/a.txt as a staged copy would, and returns the
    // file's URL.
    const auto make = [&](const QString& folder, mode_t mode) {
        const QString path = dir.filePath(folder);
        ::mkdir(QFile::encodeName(path).constData(), mode);
        QDir(path).mkdir("0");
        QFile file(path + "/0/a.txt");
        file.open(QIODevice::WriteOnly);
        return QUrl::fromLocalFile(file.fileName());
    };
    const QUrl good = make("quibb-companion-source-X", 0700);
    // The name is right, but others may read the folder. The next one has the right mode and the
    // wrong name.
    const QUrl open = make("quibb-companion-source-Y", 0755);
    const QUrl other = make("other-X", 0700);
    // A symbolic link whose own name also has the staging prefix. A file reached through it is
    // judged by where it really lies.
    QFile::link(dir.filePath("quibb-companion-source-X"), dir.filePath("quibb-companion-source-L"));
    // Among local URLs only an existing file inside a staging folder passes, not the folder, its
    // "0" or a missing file. Web links pass in either case of the scheme, which QUrl lowers, but
    // not with a user name and password.
    const struct {
        QUrl url;
        bool acceptable;
    } cases[] = {
        {good, true},
        {QUrl("https://example.com/a"), true},
        {QUrl("HTTP://example.com/a"), true},
        {QUrl("https://user:pw@example.com/"), false},
        {QUrl("javascript:alert(1)"), false},
        {QUrl("ftp://example.com/a"), false},
        {open, false},
        {other, false},
        {QUrl::fromLocalFile(dir.filePath("quibb-companion-source-X")), false},
        {QUrl::fromLocalFile(dir.filePath("quibb-companion-source-X/0")), false},
        {QUrl::fromLocalFile(dir.filePath("quibb-companion-source-X/0/missing.txt")), false},
        {QUrl::fromLocalFile(dir.filePath("quibb-companion-source-L/0/a.txt")), true}, // the same file, resolved
        {QUrl::fromLocalFile("/etc/passwd"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FennickBridgePlugin::isAcceptableDrop(c.url), c.acceptable) << c.url.toString().toStdString();
    qputenv("TMPDIR", saved);
}
