// The helper on a real X server with a private accessibility bus: XTest holds the trigger, the
// transcript lands in another program's line edit through AT-SPI's editable text, and the user's
// clipboard is left as it was. Three programs: this test (the application's end of the channel),
// the helper and a small window, the last two being this same binary in another role.
#include "QuibbDictation/controller/DictationController.h"
#include "QuibbDictation/insertion/DesktopInsertionBackends.h"
#include "QuibbDictation/shortcut/X11KeyboardHook.h"
#include "tests/dictationhelper/HelperFakes.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/Wait.h"
#include "tests/support/XvfbDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) would rewrite the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tessary::test {
namespace {

using Op = DictationMessage::Operation;

QString role()
{
    return qEnvironmentVariable("QUIBB_E2E_ROLE");
}

// ---- the window: a line edit and a password field; reports its state on every change ----

// Calls back when the window becomes active or inactive.
class ActivationWatch : public QObject {
public:
    std::function<void()> changed;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange && changed)
            changed();
        return false;
    }
};

TEST(HelperX11EndToEndTest, WindowRole)
{
    if (role() != u"window")
        GTEST_SKIP() << "a role of the end-to-end test";
    QWidget window;
    window.setWindowTitle(QStringLiteral("Practice target"));
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setObjectName(QStringLiteral("field"));
    field->setText(QStringLiteral("Note:"));
    auto* password = new QLineEdit(&window);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(field);
    layout->addWidget(password);
    window.show();
    window.activateWindow();
    field->setFocus();
    field->setCursorPosition(field->text().size());
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier clipboard"));

    // The state goes out on every change of the field or the focus, and on "report". The clipboard
    // is read only on "report": reading it while the helper owns it (as it does around a paste)
    // would make this window wait on the helper while the helper asks this window for its focus.
    QString last;
    bool clipboardRead = false;
    QString clip;
    qsizetype clipSize = 0;
    const auto report = [&] {
        const QString line =
            QStringLiteral("field=%1|clipsize=%2|clip=%3|focus=%4|active=%5")
                .arg(field->text())
                .arg(clipboardRead ? QString::number(clipSize) : QStringLiteral("?"))
                .arg(clipboardRead ? clip.left(40) : QStringLiteral("?"),
                     QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString())
                .arg(window.isActiveWindow());
        if (line != last) {
            last = line;
            std::printf("%s\n", line.toUtf8().constData());
            std::fflush(stdout);
        }
    };
    const auto readClipboard = [&] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        clipSize = data ? data->data(QStringLiteral("application/x-big")).size() : 0;
        clip = QGuiApplication::clipboard()->text();
        clipboardRead = true;
    };
    QObject::connect(field, &QLineEdit::textChanged, report);
    QObject::connect(qApp, &QApplication::focusChanged, report);
    ActivationWatch activation;
    activation.changed = report;
    window.installEventFilter(&activation);
    report();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    bool done = false;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256] = {};
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            done = true;
            return;
        }
        for (const QString& command : QString::fromUtf8(buffer, static_cast<int>(n)).split(u'\n', Qt::SkipEmptyParts)) {
            if (command == u"quit") {
                done = true;
            } else if (command == u"password") {
                password->setFocus();
            } else if (command == u"field") {
                field->setFocus();
            } else if (command == u"big") {
                auto* data = new QMimeData;
                data->setData(QStringLiteral("application/x-big"), QByteArray(9 * 1024 * 1024, 'b'));
                data->setText(QStringLiteral("big clipboard"));
                QGuiApplication::clipboard()->setMimeData(data);
            } else if (command == u"report") {
                readClipboard();
            }
            report();
        }
    });
    waitUntil([&] { return done; }, 120'000);
}

// ---- the helper: the real shortcut, accessibility and clipboard; a recorder that writes bytes ----

TEST(HelperX11EndToEndTest, HelperRole)
{
    if (role() != u"helper")
        GTEST_SKIP() << "a role of the end-to-end test";
    QSettings settings(qEnvironmentVariable("QUIBB_E2E_SETTINGS"), QSettings::IniFormat);
    HelperEnvironment env;
    env.socketPath = qEnvironmentVariable("QUIBB_E2E_SOCKET");
    env.expectedPeer = QCoreApplication::applicationFilePath();
    env.recordingFolder = qEnvironmentVariable("QUIBB_E2E_RUN");
    env.defaults = &settings;
    env.keyboard = std::make_shared<X11KeyboardHook>();
    env.accessibility = std::make_shared<AtspiAccessibility>();
    env.paste = std::make_shared<QtPaste>();
    env.microphoneAvailable = [] { return true; };
    env.makeRecorder = [] { return std::make_unique<FakeRecorder>(QByteArray(2000, 'a')); };
    env.executableOf = [](qint64) { return std::optional<QString>(); };
    bool quit = false;
    env.quit = [&] { quit = true; };
    env.showSurfaces = false;
    AtspiAccessibility::requestTrust();
    DictationController controller(env);
    ASSERT_TRUE(controller.start());
    waitUntil([&] { return quit; }, 120'000);
}

// ---- the application's end: drives the keys and checks what the window shows ----

class X11Session {
public:
    ~X11Session()
    {
        for (QProcess* p : {&window, &helper}) {
            if (p->state() != QProcess::NotRunning) {
                p->write("quit\n");
                p->closeWriteChannel();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
        if (display)
            XCloseDisplay(display);
        xvfb.stop();
    }

    bool startServer()
    {
        // The window and the helper share an accessibility bus that no other test's programs use,
        // its socket in a runtime folder of its own.
        QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
        busEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), busRuntime.path());
        bus.daemon.setProcessEnvironment(busEnv);
        bus.start();
        if (bus.address.isEmpty())
            return false;
        const std::optional<QString> started = xvfb.start(QSize(1280, 800));
        if (!started)
            return false;
        name = *started;
        display = XOpenDisplay(name.toLocal8Bit().constData());
        return display != nullptr;
    }

    void startRole(QProcess& process, const QString& roleName, const QProcessEnvironment& extra)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIBB_E2E_ROLE"), roleName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), name);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // libxcb's own reads past a string's end trip the sanitizer's strndup check; not our code.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":intercept_strndup=0"));
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=HelperX11EndToEndTest.")
                       + (roleName == u"window" ? "WindowRole" : "HelperRole")});
    }

    // The window's latest state line.
    QString state()
    {
        const QStringList lines = QString::fromUtf8(window.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
            if (line.startsWith(u"field="))
                latest = line;
        return latest;
    }
    bool waitForState(const QString& part, int ms = 30'000)
    {
        return waitUntil([&] { return state().contains(part); }, ms);
    }

    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
        XFlush(display);
    }

    QTemporaryDir busRuntime;
    PrivateSessionBus bus;
    QString name;
    XvfbServer xvfb;
    QProcess window;
    QProcess helper;
    Display* display = nullptr;
    QString latest;
};

bool canRunX11Session()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
           && QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher"))
           && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// The window and the helper (Right Alt as the trigger unless told) on a fresh server, the application's end
// connected and the shortcut ready.
class HelperX11Session : public ::testing::Test {
protected:
    // `layout`: the keyboard layout set before either program starts; empty: the server's own.
    void open(const QString& layout = {}, const QString& trigger = QStringLiteral("rightOption"))
    {
        ASSERT_TRUE(x.startServer());
        if (!layout.isEmpty()) {
            QProcess setLayout;
            setLayout.start(QStringLiteral("setxkbmap"),
                            {QStringLiteral("-display"), x.name, QStringLiteral("-layout"), layout});
            ASSERT_TRUE(setLayout.waitForFinished(30'000) && setLayout.exitCode() == 0);
        }
        QSettings settings(temp.filePath(QStringLiteral("helper.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("trigger"), trigger);
        settings.setValue(QStringLiteral("dictationSetupComplete"), true);
        settings.sync();
        QDir().mkpath(temp.filePath(QStringLiteral("run")));
        x.startRole(x.window, QStringLiteral("window"), {});
        ASSERT_TRUE(x.waitForState(QStringLiteral("focus=field|active=1")))
            << x.state().toStdString() << x.window.readAllStandardError().toStdString();
        QProcessEnvironment helperEnv;
        const QString socket = temp.filePath(QStringLiteral("d.sock"));
        helperEnv.insert(QStringLiteral("QUIBB_E2E_SOCKET"), socket);
        helperEnv.insert(QStringLiteral("QUIBB_E2E_SETTINGS"), settings.fileName());
        helperEnv.insert(QStringLiteral("QUIBB_E2E_RUN"), temp.filePath(QStringLiteral("run")));
        x.startRole(x.helper, QStringLiteral("helper"), helperEnv);
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }, 30'000))
            << x.helper.readAllStandardError().toStdString();
        app = std::make_unique<AppEnd>(socket, &owner);
        DictationMessage connect;
        connect.operation = Op::connect;
        connect.allowed = true;
        bool connected = false;
        app->channel->send(connect, [&](const DictationMessage&) { connected = true; });
        ASSERT_TRUE(waitUntil([&] { return connected; }, 30'000));
        ASSERT_TRUE(app->snapshot);
        ASSERT_TRUE(app->snapshot->accessibility) << "the private accessibility bus answers";
        ASSERT_EQ(app->snapshot->shortcut, DictationPermissionSnapshot::Shortcut::ready);
    }

    QTemporaryDir temp;
    X11Session x;
    QObject owner;
    std::unique_ptr<AppEnd> app;
};

TEST_F(HelperX11Session, RightAltDictatesIntoTheFocusedFieldAndTheClipboardComesBack)
{
    if (!role().isEmpty())
        GTEST_SKIP();
    if (!canRunX11Session())
        GTEST_SKIP() << "needs Xvfb, at-spi2-core and a session bus";
    open();
    if (HasFatalFailure())
        return;

    // Hold right Alt, speak, release: the transcript lands after "Note:", the clipboard is the user's again.
    x.window.write("report\n");
    ASSERT_TRUE(x.waitForState(QStringLiteral("clip=earlier clipboard|"))) << x.state().toStdString();
    x.key(XK_Alt_R, true);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.contains(QStringLiteral("recording_started")); }, 30'000))
        << app->metrics.join(u',').toStdString() << "\n"
        << x.helper.readAllStandardError().toStdString();
    x.key(XK_Alt_R, false);
    ASSERT_TRUE(x.waitForState(QStringLiteral("field=Note: hello from Quibb|")))
        << x.state().toStdString() << "\n"
        << app->metrics.join(u',').toStdString() << "\n"
        << x.helper.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return app->metrics.contains(QStringLiteral("insertion_paste_verified")); }, 30'000))
        << app->metrics.join(u',').toStdString() << "\n"
        << x.helper.readAllStandardError().toStdString();
    x.window.write("report\n");
    EXPECT_TRUE(x.waitForState(QStringLiteral("field=Note: hello from Quibb|clipsize=0|clip=earlier clipboard|")))
        << x.state().toStdString();

    // A password field: no take starts.
    x.window.write("password\n");
    ASSERT_TRUE(x.waitForState(QStringLiteral("focus=password")));
    const int begins = app->begins;
    x.key(XK_Alt_R, true);
    x.key(XK_Alt_R, false);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.count(QStringLiteral("failed")) == 1; }, 30'000));
    EXPECT_EQ(app->begins, begins);

    // A 9 MiB clipboard: the field takes the words through its editable text, the clipboard is never touched.
    x.window.write("field\n");
    x.window.write("big\n");
    x.window.write("report\n");
    ASSERT_TRUE(x.waitForState(QStringLiteral("focus=field")));
    ASSERT_TRUE(x.waitForState(QStringLiteral("clipsize=9437184")));
    x.key(XK_Alt_R, true);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.count(QStringLiteral("recording_started")) == 2; }, 30'000));
    x.key(XK_Alt_R, false);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.count(QStringLiteral("insertion_paste_verified")) == 2; }, 30'000))
        << app->metrics.join(u',').toStdString();
    x.window.write("report\n");
    EXPECT_TRUE(x.waitForState(
        QStringLiteral("field=Note: hello from Quibb hello from Quibb|clipsize=9437184|clip=big clipboard|")))
        << x.state().toStdString();
}

// Only the trigger's key is grabbed, and its press goes on to the focused window: on a layout where
// Right Alt is AltGr it still types, and a character typed with it cancels the take it began; held
// alone it still dictates.
TEST_F(HelperX11Session, OnAnAltGrLayoutRightAltStillTypesAndStillDictates)
{
    if (!role().isEmpty())
        GTEST_SKIP();
    if (!canRunX11Session() || QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        GTEST_SKIP() << "needs Xvfb, setxkbmap, at-spi2-core and a session bus";
    open(QStringLiteral("de"));
    if (HasFatalFailure())
        return;

    constexpr unsigned rightAlt = 108; // <RALT> of the evdev key codes, AltGr in the German layout
    const auto press = [&](unsigned code, bool down) {
        XTestFakeKeyEvent(x.display, code, down ? True : False, CurrentTime);
        XFlush(x.display);
    };
    press(rightAlt, true);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.contains(QStringLiteral("recording_started")); }, 30'000))
        << app->metrics.join(u',').toStdString() << "\n"
        << x.helper.readAllStandardError().toStdString();
    x.key(XK_q, true);
    x.key(XK_q, false);
    press(rightAlt, false);
    ASSERT_TRUE(x.waitForState(QStringLiteral("field=Note:@|"))) << x.state().toStdString();
    ASSERT_TRUE(waitUntil([&] { return app->metrics.contains(QStringLiteral("cancelled")); }, 30'000))
        << app->metrics.join(u',').toStdString();

    press(rightAlt, true);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.count(QStringLiteral("recording_started")) == 2; }, 30'000));
    press(rightAlt, false);
    EXPECT_TRUE(x.waitForState(QStringLiteral("field=Note:@ hello from Quibb|")))
        << x.state().toStdString() << "\n"
        << app->metrics.join(u',').toStdString();
}

// The Menu key, the globe key's stand-in, is dictation's alone: the focused field never sees it, so
// no context menu takes the focus, and the words land there.
TEST_F(HelperX11Session, TheMenuKeyDictatesAndNoApplicationSeesIt)
{
    if (!role().isEmpty())
        GTEST_SKIP();
    if (!canRunX11Session())
        GTEST_SKIP() << "needs Xvfb, at-spi2-core and a session bus";
    open({}, QStringLiteral("globe"));
    if (HasFatalFailure())
        return;
    x.key(XK_Menu, true);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.contains(QStringLiteral("recording_started")); }, 30'000))
        << app->metrics.join(u',').toStdString() << "\n"
        << x.helper.readAllStandardError().toStdString();
    x.key(XK_Menu, false);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.contains(QStringLiteral("insertion_paste_verified")); }, 30'000))
        << app->metrics.join(u',').toStdString() << "\n"
        << x.state().toStdString();
    EXPECT_TRUE(x.waitForState(QStringLiteral("field=Note: hello from Quibb|"))) << x.state().toStdString();
    EXPECT_TRUE(x.state().endsWith(QStringLiteral("focus=field|active=1"))) << x.state().toStdString();

    // A key typed while it is held cancels the take, and is kept too.
    x.key(XK_Menu, true);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.count(QStringLiteral("recording_started")) == 2; }, 30'000));
    x.key(XK_x, true);
    x.key(XK_x, false);
    x.key(XK_Menu, false);
    ASSERT_TRUE(waitUntil([&] { return app->metrics.contains(QStringLiteral("cancelled")); }, 30'000))
        << app->metrics.join(u',').toStdString();
    x.window.write("report\n");
    EXPECT_TRUE(x.waitForState(QStringLiteral("field=Note: hello from Quibb|clipsize="))) << x.state().toStdString();
}

} // namespace
} // namespace tessary::test
