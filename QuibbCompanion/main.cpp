// QuibbCompanion: the assistant floating on the desktop, run by the application's companion plug-in.
#include "QuibbCompanion/runtime/FennickRuntime.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The panel floats above other windows and on every workspace, which Wayland leaves to the
    // compositor: under Wayland it runs on X11 through XWayland. Without one it cannot start, and the
    // application hears that it stopped.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariable("QT_QPA_PLATFORM") != u"offscreen")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    QApplication::setApplicationName(QStringLiteral("QuibbCompanion"));
    QApplication::setDesktopFileName(QStringLiteral("com.tessaryhq.Tessary"));
    QApplication app(argc, argv);
    return tessary::FennickRuntime::run();
}
