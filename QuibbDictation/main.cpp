// QuibbDictation: the system-wide dictation helper, a tray program started by the application.
#include "QuibbDictation/controller/DictationController.h"
#include "QuibbDictation/insertion/DesktopInsertionBackends.h"
#include "QuibbDictation/insertion/RemoteDesktopKeyboard.h"
#include "QuibbDictation/platform/SessionWatch.h"
#include "QuibbDictation/shortcut/PortalShortcutHook.h"
#include "QuibbDictation/shortcut/X11KeyboardHook.h"
#include "Tessary/platform/TrustedCertificates.h"
#include "Tessary/ui/kit/KitStyle.h"
#include "TessaryCore/base/InstallLayout.h"
#include "TessaryCore/base/ProgramOptions.h"
#include "TessaryCore/base/ProgramStart.h"
#include "Tessary/ui/style/ThemeTraitsSource.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>
#include <cstdio>

// Runs in one of two modes. With --toggle it is a short-lived client that passes the request to
// the running helper and exits with its answer; otherwise it builds the helper's environment,
// starts the controller and stays in the event loop.
int main(int argc, char** argv)
{
    const QStringList arguments = tessary::ProgramStart::begin(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption toggle(QStringLiteral("toggle"),
                                    QStringLiteral("Starts or stops hands-free dictation in the running helper "
                                                   "(for a keyboard shortcut of the desktop)."));
    parser.addOption(toggle);
    if (const auto answered = tessary::ProgramOptions::answerHelpOrVersion(
            parser, arguments, QStringLiteral("quibb-dictation"),
            QStringLiteral("Quibb Dictation: system-wide dictation, started by Tessary.")))
        return *answered;
    if (parser.isSet(toggle)) {
        // Sending the toggle needs no windows, so the lighter application object is enough and no
        // display is required.
        QCoreApplication app(argc, argv);
        const auto answer =
            tessary::DictationController::sendToggle(tessary::DictationSocket::path(), std::chrono::seconds(2));
        if (!answer)
            std::fputs("Quibb Dictation is not running.\n", stderr);
        // The running helper's answer becomes the exit status; no answer within two seconds gives
        // 1.
        return answer.value_or(1);
    }
    // The helper exposes its own windows to the accessibility bus like any program.
    QApplication app(argc, argv);
    // Its windows look like the application's: the same kit draws their buttons, fields and menus.
    QApplication::setStyle(new tessary::KitStyle);
    // These names must be set before `defaults` is built below, because a QSettings made without
    // arguments takes its storage location from them.
    QApplication::setApplicationName(QStringLiteral("QuibbDictation"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    QApplication::setOrganizationDomain(QStringLiteral("tessaryhq.com"));
    // A tray program has to live on with no window open; without this, closing the setup window
    // could end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // The browser window trusts the same extra authorities as the application.
    if (!tessary::TrustedCertificates::installFromEnvironment())
        std::fputs("Quibb Dictation: TESSARY_CA_CERTIFICATES names no readable PEM certificate.\n", stderr);
    // Reduced motion, as the desktop asks for it.
    tessary::ThemeTraitsSource appearance;
    appearance.start();

    // Declared before the controller, so it is destroyed after it: the environment, the portal
    // shortcut's callback and the typing backend all hold its address.
    QSettings defaults;
    tessary::HelperEnvironment env;
    env.socketPath = tessary::DictationSocket::path();
    env.expectedPeer = tessary::InstallLayout::program(QStringLiteral("Tessary"));
    env.recordingFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    env.defaults = &defaults;
    // X11 lets the helper watch the trigger itself; elsewhere the desktop's portal binds it, where it has one.
    if (tessary::X11KeyboardHook::available() || !tessary::PortalShortcutHook::available())
        env.keyboard = std::make_shared<tessary::X11KeyboardHook>();
    else
        env.keyboard = std::make_shared<tessary::PortalShortcutHook>(QDBusConnection::sessionBus(), [&defaults] {
            // Read from the settings at each call, so a changed trigger is picked up the next time
            // the hook asks. A missing or unknown value falls back to globe.
            return tessary::DictationTrigger::fromRawValue(defaults.value(QStringLiteral("trigger")).toString())
                .value_or(tessary::DictationTrigger::globe);
        });
    env.accessibility = std::make_shared<tessary::AtspiAccessibility>();
    env.paste = std::make_shared<tessary::QtPaste>();
    // Wayland has no XTest: the desktop's RemoteDesktop keyboard types where it offers one.
    if (!tessary::X11KeyboardHook::available())
        env.typing = std::make_shared<tessary::RemoteDesktopKeyboard>(QDBusConnection::sessionBus(), &defaults);
    // This recorder serves only the availability question, and the callback keeps it alive. Takes
    // get a new recorder each from makeRecorder.
    auto microphone = std::make_shared<tessary::GstTakeRecorder>();
    env.microphoneAvailable = [microphone] { return microphone->microphoneAvailable(); };
    env.makeRecorder = [] { return std::make_unique<tessary::GstTakeRecorder>(); };
    env.requestTrust = [] { tessary::AtspiAccessibility::requestTrust(); };
    env.launch = [](const QString& program, const QStringList& arguments) {
        QProcess::startDetached(program, arguments);
    };
    env.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // SIGTERM asks the process to end and lets it clean up first, unlike SIGKILL.
    env.terminate = [](qint64 pid) { ::kill(static_cast<pid_t>(pid), SIGTERM); };
    env.executableOf = [](qint64 pid) -> std::optional<QString> {
        // /proc/<pid>/exe links to the program a process runs. Resolving it gives an empty path
        // when the process is gone or the link cannot be followed, which is reported as nullopt.
        const QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
        if (target.isEmpty())
            return std::nullopt;
        return target;
    };
    env.quit = [] { QCoreApplication::quit(); };

    // The environment is moved from here, so `env` must not be used after this line.
    tessary::DictationController controller(std::move(env));
    if (!controller.start()) {
        std::fputs("Quibb Dictation is already running, or its socket cannot be made.\n", stderr);
        return 1;
    }
    // Made only once the controller has started, and destroyed before it, so the signal connected
    // below has a live receiver for as long as it can be sent.
    tessary::SessionWatch session;
    QObject::connect(&session, &tessary::SessionWatch::suspending, &controller, &tessary::DictationController::sleep);
    // Runs when the event loop is ending, while the controller and the application still exist, so
    // a take in progress is cancelled before destructors begin.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller, [&controller] { controller.cancel(true); });
    return app.exec();
}
