/*
 * Checks the companion controller without a real chat. A fixture supplies the session, chat, call
 * and window state as plain fields, and the controller reads them through callbacks. A test
 * changes fields, calls publish(), and then reads the text commands that a fake plug-in recorded
 * in its "sent" property. Other tests stage dropped files, load broken plug-ins, let the plug-in
 * send commands back, and finally run the built plug-in with its child process. Connecting a store
 * and switching the companion on come first, because the bridge to the plug-in is needed for any
 * recorded command.
 */
#include "Tessary/features/companion/FennickController.h"
#include "Tessary/features/companion/ui/FennickSettings.h"
#include "Tessary/platform/PluginFolder.h"
#include "tests/support/LogCapture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessary;
using Message = FennickController::Message;

TEST(FennickController, ReplyTextColourAndFinalReply)
{
    // With previews off the real text must not leak, so a fixed phrase replaces it. Text that is
    // blank after its whitespace is collapsed gets the same phrase.
    EXPECT_EQ(FennickController::replyText("secret", false), QStringLiteral("New message"));
    EXPECT_EQ(FennickController::replyText("  one\n\ntwo\tthree  ", true), QStringLiteral("one two three"));
    EXPECT_EQ(FennickController::replyText(" \n ", true), QStringLiteral("New message"));
    EXPECT_EQ(FennickController::replyText(QString(300, 'a'), true).size(), 240);
    // Characters the user sees, not code units.
    const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
    QString flags;
    for (int i = 0; i < 241; ++i)
        flags += flag;
    // One flag is two code points and four UTF-16 units, so 240 flags take 960 units. A cut by
    // units would keep only 60 flags, and other limits could split one in half.
    EXPECT_EQ(FennickController::replyText(flags, true), flags.left(240 * flag.size()));

    // Half of 255 is 127.5 and the expected 7F is 127, so fractions are dropped, not rounded; 0.75
    // gives 191.25, which is BF.
    EXPECT_EQ(FennickController::colorText(QColor::fromRgbF(0.5f, 0.75f, 1.0f)), QStringLiteral("7FBFFF"));
    // An invalid colour falls back to the same green that the fixture uses as its tint.
    EXPECT_EQ(FennickController::colorText(QColor()), QStringLiteral("75F06F"));

    const QList<Message> messages{
        {"a", "assistant", "final_answer", "completed", "first"},
        {"b", "assistant", "final_answer", std::nullopt, "draft"},
        {"c", "user", "final_answer", "completed", "mine"},
    };
    // The later "b" has no completed status and "c" comes from the user, so the search must pass
    // over both and settle on "a".
    EXPECT_EQ(FennickController::finalReply(messages)->id, QStringLiteral("a"));
    EXPECT_FALSE(FennickController::finalReply({}));
}

namespace {

// The controller against a scripted chat, app state and a loaded fake companion plug-in.
struct CompanionFixture : ::testing::Test {
    // Declared before the settings so that it is destroyed after them: QSettings may still write
    // its file when it is destroyed.
    QTemporaryDir settingsDir;
    std::unique_ptr<QSettings> settings;
    std::optional<QString> token = QStringLiteral("tok");
    bool onboarded = true;
    std::optional<bool> access = true;
    bool visible = false;
    bool appActive = false;
    bool previews = false;
    QList<Message> messages;
    FennickController::Activity activity;
    bool historyLoaded = true;
    FennickController::LiveCall call;
    QList<QUrl> opened;
    int resets = 0;
    QStringList log;
    std::unique_ptr<test::LogCapture> capture;
    std::unique_ptr<FennickController> companion;

    void SetUp() override
    {
        capture = std::make_unique<test::LogCapture>([this](const QString& l) { log << l; });
        PluginFolder::setOverride(QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/good"));
        settings = std::make_unique<QSettings>(settingsDir.filePath("s.ini"), QSettings::IniFormat);
        // The callbacks capture the fixture and read its fields when called, so a changed field
        // takes effect at the next publish() without rebuilding the controller.
        companion = std::make_unique<FennickController>(settings.get(),
                                                        FennickController::Sources{
                                                            .token = [this] { return token; },
                                                            .hasCompletedOnboarding = [this] { return onboarded; },
                                                            .accessAllowed = [this] { return access; },
                                                            .isConversationVisible = [this] { return visible; },
                                                            .previewsEnabled = [this] { return previews; },
                                                            .assistantName = [] { return QStringLiteral("Quibb"); },
                                                            .assistantTint = [] { return QColor(0x75, 0xF0, 0x6F); },
                                                            .handleIncomingURL = [this](const QUrl& u) { opened << u; },
                                                            .applicationActive = [this] { return appActive; },
                                                            .applicationInBackground = [] { return false; },
                                                            .activateWindow = [] {},
                                                            .liveCall = [this] { return call; },
                                                        });
    }
    void TearDown() override
    {
        // The controller goes first, while the fields, the log capture and the plug-in folder its
        // callbacks may use are still in place.
        companion.reset();
        capture.reset();
        PluginFolder::setOverride({});
    }
    // Each call yields the same identity, so connecting again with another chat still presents the
    // same store.
    FennickController::Store store()
    {
        return {.finalReply = [this] { return FennickController::finalReply(messages); },
                .activity = [this] { return activity; },
                .hasLoadedInitialHistory = [this] { return historyLoaded; },
                .reset = [this] { ++resets; },
                .identity = this};
    }
    // The fake plug-in is reached through the bridge as a QObject, so its class need not be known
    // here. Without a bridge the list is empty, and last() must not be called on it.
    QStringList sent() const
    {
        auto* object = dynamic_cast<QObject*>(companion->bridge());
        return object ? object->property("sent").toStringList() : QStringList{};
    }
    void turnOn()
    {
        // Replies already in the store at this point count as old and are not announced.
        companion->connect(store(), std::nullopt);
        companion->setEnabled(true);
    }
};

} // namespace

TEST_F(CompanionFixture, AReplyWhileAwayIsAnnouncedOnceTheActivityRests)
{
    messages = {{"old", "assistant", "final_answer", "completed", "old reply"}};
    turnOn();
    ASSERT_NE(companion->bridge(), nullptr);
    // The double space is an empty status text between the state and the colour, and "-" stands
    // where "completed" would appear.
    EXPECT_EQ(sent().last(), QStringLiteral("update breathe idle  75F06F Quibb - visible"));

    messages.append({"new", "assistant", "final_answer", "completed", "Hello\n\nthere"});
    companion->publish();
    EXPECT_TRUE(companion->completed());
    // The order matters: the completed mark goes out before the reply, which still carries the
    // fixed phrase because previews are off.
    EXPECT_EQ(sent().mid(sent().size() - 2),
              (QStringList{"update breathe idle  75F06F Quibb completed visible", "reply new New message"}));

    previews = true;
    companion->publish();
    // The reply keeps its id, but its text has changed with the preview setting, so it is sent
    // again.
    EXPECT_EQ(sent().last(), QStringLiteral("reply new Hello there"));

    // Busy again: no completion mark and no reply.
    activity.busy = true;
    companion->publish();
    EXPECT_FALSE(companion->completed());
    EXPECT_TRUE(sent().last().startsWith("update"));
}

TEST_F(CompanionFixture, RepliesSeenByTheUserAreNotAnnounced)
{
    turnOn();
    // The conversation itself stays not visible, so an active application is enough to count the
    // reply as seen.
    appActive = true;
    messages.append({"r", "assistant", "final_answer", "completed", "x"});
    companion->publish();
    EXPECT_FALSE(companion->completed());
}

TEST_F(CompanionFixture, LiveCallDrivesTheAvatar)
{
    turnOn();
    call.state = FennickController::LiveCall::State::connecting;
    call.reaction = QStringLiteral("dance");
    companion->publish();
    // While connecting, the requested "dance" is ignored in favour of "still".
    EXPECT_EQ(sent().last(), QStringLiteral("update still active Connecting… 75F06F Quibb - visible"));
    call.state = FennickController::LiveCall::State::live;
    call.speaking = true;
    call.reconnecting = true;
    call.reaction = QStringLiteral("call");
    companion->publish();
    // Once live, the reaction is used. Reconnecting fills the state field and speaking fills the
    // text field, so both can show at once.
    EXPECT_EQ(sent().last(), QStringLiteral("update call reconnecting Speaking… 75F06F Quibb - visible"));
}

TEST_F(CompanionFixture, SignOutResetsTheStoreAndHidesTheCompanion)
{
    turnOn();
    token.reset();
    companion->publish();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(companion->owner());
    // The bridge survives sign-out; the companion is told to hide, not unloaded.
    EXPECT_TRUE(sent().last().endsWith("hidden"));
}

TEST_F(CompanionFixture, DropsAreStagedPrivatelyAndHandedOnce)
{
    turnOn();
    QTemporaryDir source;
    const auto write = [&](const QString& name, qint64 size) {
        QFile f(source.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'a'));
        return QUrl::fromLocalFile(f.fileName());
    };
    QTemporaryDir other;
    const QUrl a = write("note.txt", 10);
    // A second file with the same name shows why staging uses numbered subfolders: the copies land
    // in 0 and 1 and cannot overwrite each other.
    QFile::copy(a.toLocalFile(), other.filePath("note.txt"));
    const QUrl b = QUrl::fromLocalFile(other.filePath("note.txt"));

    // The link's scheme is in capitals and must still be accepted. It counts as an item but is not
    // staged as a file.
    ASSERT_TRUE(companion->receiveDrop({a, b, QUrl("HTTPS://example.com/x")}));
    ASSERT_TRUE(companion->pending());
    const QString dir = companion->pending()->directory;
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    // The mask strips the file type bits, leaving 0700: access for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(dir).fileName().startsWith("quibb-companion-"));
    EXPECT_TRUE(QFile::exists(dir + "/0/note.txt"));
    EXPECT_TRUE(QFile::exists(dir + "/1/note.txt"));
    EXPECT_EQ(companion->dropVersion(), 1);
    EXPECT_EQ(opened.last(), QUrl("tessaryhq://chat"));

    // While one is pending, further drops are refused.
    EXPECT_FALSE(companion->receiveDrop({a}));
    // A token that doesn't match gets nothing and leaves the drop pending, so the rightful owner
    // can still take it.
    EXPECT_FALSE(companion->takePendingDrop(QStringLiteral("other"), std::nullopt));
    const auto taken = companion->takePendingDrop(token, std::nullopt);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->first.size(), 3);
    EXPECT_FALSE(companion->takePendingDrop(token, std::nullopt));
    // Taking the drop hands over its folder too, so the taker removes it.
    QDir(dir).removeRecursively();
}

TEST_F(CompanionFixture, BadDropsFailWholeWithANoticeAndLeaveNothingStaged)
{
    turnOn();
    EXPECT_FALSE(companion->receiveDrop({}));
    EXPECT_FALSE(companion->receiveDrop(QList<QUrl>(5, QUrl("https://a.example"))));
    // An empty drop and one of five items are turned away silently, unlike the bad items below.
    EXPECT_FALSE(companion->notice());

    QTemporaryDir source;
    QFile big(source.filePath("big.txt"));
    big.open(QIODevice::WriteOnly);
    // Sets the length one byte past the limit without writing the contents.
    big.resize(FennickController::largestDropBytes + 1);
    big.close();
    for (const QUrl& bad : {QUrl("ftp://example.com/x"), QUrl::fromLocalFile(source.path()),
                            QUrl::fromLocalFile(big.fileName()), QUrl("relative")}) {
        // Each bad item travels with a good link, so a refusal proves that one failure rejects the
        // whole drop.
        EXPECT_FALSE(companion->receiveDrop({QUrl("https://ok.example"), bad})) << bad.toString().toStdString();
        EXPECT_EQ(companion->notice(), QString::fromUtf8("That item couldn\u2019t be added. Try Attach File in chat."));
        EXPECT_FALSE(companion->pending());
    }
}

TEST_F(CompanionFixture, PluginLoadFailuresAreReportedWithTheirReason)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/nonexistent"), QStringLiteral("[Desktop Quibb] missing_bundle")},
        {QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/broken"),
         QStringLiteral("[Desktop Quibb] load_failed domain=QPluginLoader code=1")},
        {QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/notbridge"),
         QStringLiteral("[Desktop Quibb] missing_bridge class=NotABridgePlugin")},
    };
    for (const auto& [folder, line] : cases) {
        // Builds a fresh controller for each case. It must run before the override below, since it
        // points the folder back at the good plug-in.
        SetUp();
        PluginFolder::setOverride(folder);
        turnOn();
        EXPECT_EQ(companion->bridge(), nullptr);
        EXPECT_EQ(log.last(), line);
        EXPECT_EQ(companion->notice(),
                  QString::fromUtf8("Couldn\u2019t open desktop Quibb. Quit and reopen the app, then try again."));
        // The controller was given a plain pointer to the settings, which the next SetUp replaces,
        // so it has to go first.
        companion.reset();
    }
}

TEST_F(CompanionFixture, SettingsRowAndTheCompanionsOwnCommands)
{
    turnOn();
    FennickSettings row(companion.get());
    EXPECT_TRUE(row.toggle()->isChecked());
    EXPECT_EQ(row.toggle()->objectName(), QStringLiteral("desktop-quibb-toggle"));
    // A screen reader reads the switch's label, not its identifier.
    QAccessibleInterface* switchItem = QAccessible::queryAccessibleInterface(row.toggle());
    ASSERT_NE(switchItem, nullptr);
    EXPECT_EQ(switchItem->text(QAccessible::Name), row.toggle()->text());
    EXPECT_FALSE(row.toggle()->text().isEmpty());

    auto* plugin = dynamic_cast<QObject*>(companion->bridge());
    QMetaObject::invokeMethod(plugin, "lost");
    EXPECT_EQ(log.last(), QStringLiteral("[Desktop Quibb] Companion process unavailable."));
    EXPECT_EQ(row.noticeLabel()->text(), QStringLiteral("Desktop Quibb stopped. Turn it off and on to reconnect."));

    // Hiding from the companion's side acts like the switch: the controller, the row and the
    // stored setting all turn off together.
    QMetaObject::invokeMethod(plugin, "hide");
    EXPECT_FALSE(companion->enabled());
    EXPECT_FALSE(row.toggle()->isChecked());
    EXPECT_FALSE(settings->value("desktopQuibbEnabled").toBool());
    EXPECT_TRUE(sent().last().endsWith("hidden"));

    const QUuid chat = QUuid::fromString(QStringLiteral("12345678-aaaa-bbbb-cccc-1234567890ab"));
    companion->connect(store(), chat);
    QMetaObject::invokeMethod(plugin, "click");
    // The chat id passed to connect is added to the link in capitals, though it was parsed from
    // lower case. The click works even while the companion is off.
    EXPECT_EQ(opened.last(), QUrl("tessaryhq://chat?chat_id=12345678-AAAA-BBBB-CCCC-1234567890AB"));
}

// The plug-in that ships beside the application, running the real companion.
TEST_F(CompanionFixture, TheBuiltPluginRunsTheCompanionWhileItIsOn)
{
    PluginFolder::setOverride(QStringLiteral(TESSARY_BUILT_PLUGIN_DIR));
    turnOn();
    ASSERT_NE(companion->bridge(), nullptr) << log.join('\n').toStdString();
    auto* bridge = dynamic_cast<QObject*>(companion->bridge());
    ASSERT_NE(bridge, nullptr);
    // The pointer clears itself when the process object is deleted, which is how the wait below
    // notices the end.
    QPointer<QProcess> child = bridge->findChild<QProcess*>();
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->waitForStarted(10000));
    EXPECT_TRUE(child->program().endsWith("/QuibbFennick.bundle/QuibbCompanion"));
    EXPECT_EQ(child->state(), QProcess::Running);

    // Off: its input closes and it ends of its own accord, without a report.
    companion->setEnabled(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !child; }, 10000));
    // An orderly exit must not be mistaken for a lost companion, which would set a notice.
    EXPECT_FALSE(companion->notice());
}
