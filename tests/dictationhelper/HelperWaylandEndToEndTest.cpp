// The helper's insertion under a Wayland compositor (a headless weston, no X server anywhere): a
// GTK field of another program takes the dictated words through AT-SPI's editable text, found
// through the session's focus events, with no clipboard and no synthetic keys; with no shortcut
// portal, the helper's toggle dictates into it.
#include "QuibbDictation/controller/DictationController.h"
#include "QuibbDictation/insertion/DesktopInsertionBackends.h"
#include "QuibbDictation/shortcut/PortalShortcutHook.h"
#include "tests/dictationhelper/HelperFakes.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/RunTask.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// Owns the compositor, the GTK program and the runtime folder where they meet. startCompositor()
// must succeed before startField(), because the field connects to the socket that weston creates
// in that folder.
class WaylandSession {
public:
    // Stops the client before the compositor it is connected to. Each gets five seconds to leave
    // by itself; kill() returns at once, so the second wait is what sees the process end before
    // its QProcess is destroyed.
    ~WaylandSession()
    {
        if (field.state() != QProcess::NotRunning) {
            field.write("quit\n");
            field.closeWriteChannel();
            if (!field.waitForFinished(5000))
                field.kill();
            field.waitForFinished(5000);
        }
        if (weston.state() != QProcess::NotRunning) {
            weston.terminate();
            if (!weston.waitForFinished(5000))
                weston.kill();
            weston.waitForFinished(5000);
        }
    }

    bool startCompositor()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.filePath(QStringLiteral("config")));
        // Without these two, weston gets no reference to the desktop the tests may be running on.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        weston.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"),
                                                QStringLiteral("--socket=") + socket, QStringLiteral("--idle-time=0")});
        // A started process is not listening yet, so the socket file is the sign of readiness.
        return weston.waitForStarted(5000)
               && waitUntil([&] { return QFileInfo::exists(runtime.filePath(socket)); }, 20'000);
    }

    void startField()
    {
        // Read at the time of the call, so the field inherits the private bus address only if the
        // test has already put it into DBUS_SESSION_BUS_ADDRESS.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        // Allows GTK no other backend, so the field cannot fall back to X.
        env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        env.remove(QStringLiteral("DISPLAY"));
        // When set, this variable turns off GTK's accessibility bridge, and the field would never
        // appear on the bus.
        env.remove(QStringLiteral("NO_AT_BRIDGE"));
        // The sanitizers' runtime is no part of the fixture program.
        env.remove(QStringLiteral("LD_PRELOAD"));
        field.setProcessEnvironment(env);
        field.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TESSARY_GTK_FIELD)});
    }

    // Reading drains the pipe, so `latest` keeps the last state for calls that find no new output.
    QString state()
    {
        for (const QString& line : QString::fromUtf8(field.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            if (line.startsWith(u"field="))
                latest = line;
        return latest;
    }
    // Compares the whole line, text and focus together. A state already replaced by a newer one in
    // the same read is passed over, so wait for states that last.
    bool waitForState(const QString& line, int ms = 30'000)
    {
        return waitUntil([&] { return state() == line; }, ms);
    }

    QTemporaryDir runtime;
    const QString socket = QStringLiteral("tessary-wayland");
    QProcess weston;
    QProcess field;
    QString latest;
};

// Asks the same interpreter that startField() runs. A missing module or GTK version raises an
// exception in Python, which gives a non-zero exit code.
bool gtkAvailable()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")});
    return probe.waitForFinished(10'000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

TEST(HelperWaylandEndToEndTest, DictatedWordsReachAGtkFieldThroughAtspiAndTheToggleDictatesThere)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() || !gtkAvailable()
        || !QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher"))
        || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs weston, GTK 3 for Python, at-spi2-core and a session bus";

    // This process and the field meet on a bus of their own (nothing here has used the session bus yet).
    // Its accessibility bus keeps its socket in a runtime folder of its own, not in the shared home.
    QTemporaryDir busRuntime;
    QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
    busEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), busRuntime.path());
    PrivateSessionBus bus;
    bus.daemon.setProcessEnvironment(busEnv);
    bus.start();
    ASSERT_FALSE(bus.address.isEmpty());
    // Must come before the first use of the session bus in this process, since Qt keeps that
    // connection once it is made. Programs started later inherit the address too.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
    AtspiAccessibility::requestTrust();
    auto accessibility = std::make_shared<AtspiAccessibility>();
    // The registry answers (it starts on demand) before the field asks it which events to send.
    ASSERT_TRUE(waitUntil([&] { return accessibility->trusted(); }, 30'000));
    // Declared after the bus and therefore destroyed first: the field quits while its bus still
    // runs.
    WaylandSession session;
    ASSERT_TRUE(session.startCompositor()) << session.weston.readAll().toStdString();
    session.startField();
    ASSERT_TRUE(session.waitForState(QStringLiteral("field=Note:|focus=1")))
        << session.state().toStdString() << session.field.readAllStandardError().toStdString();

    // The focus event names the field; the helper reads it like any focused element.
    std::optional<FocusedInsertion> captured;
    // Focus arrives as an event, so both steps are retried until they succeed together. The
    // process id check keeps an element of another program from being captured.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto focus = accessibility->focus();
            if (!focus || focus->pid != session.field.processId())
                return false;
            captured = FocusedInsertion::capture(accessibility, std::make_shared<QtPaste>());
            return captured.has_value();
        },
        30'000))
        << "the GTK field never showed as focused on the accessibility bus: "
        << session.field.readAllStandardError().toStdString();
    EXPECT_EQ(captured->value, QStringLiteral("Note:"));
    // "Note:" has five characters, so 5 is the position after the last one, where the words are to
    // go.
    EXPECT_EQ(captured->selection.location, 5);
    EXPECT_TRUE(accessibility->editable(captured->element));

    auto insertion = std::make_shared<FocusedInsertion>(*captured);
    const DictationMetric result = runTask(insertion->insert(
        QStringLiteral(" hello from Quibb"), [] { return true; }, [] {}));
    EXPECT_EQ(result, DictationMetric::insertionPasteVerified);
    // Read from the field's own output, a check that does not depend on the accessibility bus used
    // for the insertion.
    ASSERT_TRUE(session.waitForState(QStringLiteral("field=Note: hello from Quibb|focus=1")))
        << session.state().toStdString();

    // With no shortcut portal (GNOME 43) the helper reports the shortcut unavailable, and its toggle,
    // bound to a key of the desktop, dictates hands-free into the same field.
    const QString python = realPython();
    // The checks of the direct insertion above have run by now; only the part with the toggle is
    // left out.
    if (python.isEmpty())
        GTEST_SKIP() << "needs another program to play `quibb-dictation --toggle`";
    QTemporaryDir helperFolder;
    QSettings settings(helperFolder.filePath(QStringLiteral("helper.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("dictationSetupComplete"), true);
    HelperEnvironment env;
    env.socketPath = helperFolder.filePath(QStringLiteral("d.sock"));
    // The application's end lives in this same process, so the expected peer is the test binary
    // itself, while the toggle comes from the Python interpreter named next.
    env.expectedPeer = QCoreApplication::applicationFilePath();
    env.commandPeer = python;
    env.recordingFolder = helperFolder.path();
    // Only a pointer is handed over; `settings` is declared before the controller and so outlives
    // it.
    env.defaults = &settings;
    env.keyboard = std::make_shared<PortalShortcutHook>(QDBusConnection::sessionBus());
    env.accessibility = accessibility;
    env.paste = std::make_shared<QtPaste>();
    env.microphoneAvailable = [] { return true; };
    // The content of the recording has no influence on the words: AppEnd answers every
    // transcription with the same text.
    env.makeRecorder = [] { return std::make_unique<FakeRecorder>(QByteArray(2000, 'a')); };
    env.executableOf = [](qint64) { return std::optional<QString>(); };
    env.showSurfaces = false;
    DictationController controller(env);
    // Has to come before AppEnd, which connects to the helper's socket as soon as it is
    // constructed.
    ASSERT_TRUE(controller.start());
    QObject owner;
    AppEnd app(env.socketPath, &owner);
    DictationMessage connect;
    connect.operation = DictationMessage::Operation::connect;
    connect.allowed = true;
    bool connected = false;
    app.channel->send(connect, [&](const DictationMessage&) { connected = true; });
    // Helper and application share this thread, so the reply can arrive only while the wait lets
    // events run.
    ASSERT_TRUE(waitUntil([&] { return connected; }, 30'000));
    // The snapshot must be there once connect is answered; stopping here also protects the
    // dereference below.
    ASSERT_TRUE(app.snapshot);
    EXPECT_EQ(app.snapshot->shortcut, DictationPermissionSnapshot::Shortcut::failed);

    EXPECT_TRUE(
        askAsAnotherProgram(python, env.socketPath, DictationMessage::Operation::toggle).startsWith("answered"));
    // The same operation both starts and ends a take, so the second toggle is held back until
    // recording is reported.
    ASSERT_TRUE(waitUntil([&] { return app.metrics.contains(QStringLiteral("recording_started")); }, 30'000))
        << app.metrics.join(u',').toStdString();
    askAsAnotherProgram(python, env.socketPath, DictationMessage::Operation::toggle);
    // The direct insertion earlier did not go through this channel, so this metric can only come
    // from the toggled take.
    ASSERT_TRUE(waitUntil([&] { return app.metrics.contains(QStringLiteral("insertion_paste_verified")); }, 30'000))
        << app.metrics.join(u',').toStdString();
    // The second transcript follows the first, each bringing its own leading space, and focus=1
    // requires that the field still has the focus.
    EXPECT_TRUE(session.waitForState(QStringLiteral("field=Note: hello from Quibb hello from Quibb|focus=1")))
        << session.state().toStdString();
}

} // namespace
} // namespace tessary::test
