// tessary-share: shares files, links and text from other programs into one Quibb chat turn.
#include "Tessary/platform/TrustedCertificates.h"
#include "Tessary/state/QuibbWidgetSession.h"
#include "Tessary/ui/style/ThemeTraitsSource.h"
#include "TessaryShare/ShareCommandLine.h"
#include "TessaryShare/sheet/ShareViewController.h"

#include <QApplication>

#include <cstdio>

#include <unistd.h>

// Parses the arguments, then runs the share sheet until it reports an outcome. The exit status is
// 0 for a sent message, 1 for any other outcome and 2 for arguments that can't be used.
int main(int argc, char** argv)
{
    // Created before the arguments are read, because Qt takes its own options out of the list
    // first.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary-share"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    QApplication::setDesktopFileName(QStringLiteral("com.tessaryhq.Tessary.Share"));
    // A failure is only reported; the program carries on.
    if (!tessary::TrustedCertificates::installFromEnvironment())
        std::fputs("tessary-share: TESSARY_CA_CERTIFICATES names no readable PEM certificate.\n", stderr);

    const tessary::ShareCommandLine line =
        tessary::ShareCommandLine::parse(QApplication::arguments(), ::isatty(STDIN_FILENO) != 0);
    if (line.help || line.error) {
        if (line.error)
            std::fprintf(stderr, "tessary-share: %s\n", line.error->toLocal8Bit().constData());
        // Requested help is regular output, while after an error the usage goes to stderr with the
        // message.
        std::fputs(tessary::ShareCommandLine::usage().toLocal8Bit().constData(), line.help ? stdout : stderr);
        return line.help ? 0 : 2;
    }

    auto* traits = new tessary::ThemeTraitsSource(QDBusConnection::sessionBus(), &app);
    traits->start();
    // Declared after the application, so it is destroyed before it.
    tessary::ShareViewController controller({.loadSession = [] { return tessary::QuibbWidgetSession::load(); },
                                             .transport = {},
                                             .origin = tessary::APIOrigin::application()});
    QObject::connect(&controller, &tessary::ShareViewController::finished, &app,
                     [](tessary::ShareViewController::Outcome outcome) {
                         QApplication::exit(outcome == tessary::ShareViewController::Outcome::sent ? 0 : 1);
                     });
    if (!line.readsStandardInput) {
        controller.start(line.attachments);
    } else {
        // The controller is a parameter, not a capture: the closure dies at the end of this
        // statement, but the coroutine's frame keeps its parameters while it waits for input.
        [](tessary::ShareViewController* controller) -> QCoro::Task<> {
            auto reading = tessary::ShareCommandLine::readStandardInput();
            const QString text = co_await std::move(reading);
            controller->start({tessary::ShareAttachment::ofText(text)});
        }(&controller);
    }
    return QApplication::exec();
}
