// Tessary: the main application.
#include "Tessary/app/IncomingLinks.h"
#include "Tessary/app/TessaryApp.h"
#include "Tessary/platform/InstanceChannel.h"
#include "Tessary/platform/TrustedCertificates.h"
#include "Tessary/ui/kit/KitStyle.h"
#include "TessaryCore/base/PreviewCopies.h"
#include "TessaryCore/base/ProgramOptions.h"
#include "TessaryCore/base/ProgramStart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

#include <malloc.h>

int main(int argc, char** argv)
{
    const QStringList arguments = tessary::ProgramStart::begin(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("A tessaryhq:// link to open."),
                                 QStringLiteral("[link]"));
    if (const auto answered = tessary::ProgramOptions::answerHelpOrVersion(
            parser, arguments, QStringLiteral("Tessary"), QStringLiteral("Chat with Quibb, your assistant.")))
        return *answered;
    const std::optional<QUrl> link = tessary::IncomingLinks::fromArguments(arguments);

    // One instance per user: a later launch hands its link to the running one and ends, without a window.
    tessary::InstanceChannel instance(tessary::InstanceChannel::runtimeFolder(), QStringLiteral("tessary"));
    if (instance.claim() == tessary::InstanceChannel::Claim::running) {
        if (tessary::IncomingLinks::handOver(instance, link))
            return 0;
        std::fputs("Tessary is already running but did not answer.\n", stderr);
        return 1;
    }

    // File dialogs are the desktop's own, through its portal where one runs; everything else still comes
    // from the desktop's usual theme, which the portal theme falls back to. A theme the user chose stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
    QApplication app(argc, argv);
    QApplication::setStyle(new tessary::KitStyle);
    // Qt's painter splits large antialiased fills across the shared pool; those threads come for a burst
    // of painting and leave soon after it, not 30 s later, so a window at rest keeps none.
    QThreadPool::globalInstance()->setExpiryTimeout(2000);
    // A session without a language (the C locale) names days with digits: US English reads better.
    if (QLocale().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    QApplication::setOrganizationDomain(QStringLiteral("tessaryhq.com"));
    // The desktop entry's name: on Wayland the window's app id, which ties it to its entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("com.tessaryhq.Tessary"));
    if (!tessary::TrustedCertificates::installFromEnvironment())
        std::fputs("Tessary: TESSARY_CA_CERTIFICATES names no readable PEM certificate.\n", stderr);

    // The only instance now: preview copies of a run that was killed are no one's any more.
    tessary::PreviewCopies::shared().removeLeftovers();
    tessary::TessaryApp tessary;
    instance.listen();
    tessary::IncomingLinks::receive(instance, tessary);
    tessary.show();
    if (link)
        tessary.openURL(*link);
    // Building and fading in the first screen frees much of what it allocated, scattered through the
    // heap, where the allocator keeps it; once that screen has settled the pages go back to the system.
    QTimer::singleShot(std::chrono::seconds(3), [] { malloc_trim(0); });
    return app.exec();
}
