// Tessary: the main application.
#include "Tessary/app/TessaryApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Console lines read as they are written; QT_MESSAGE_PATTERN still overrides this.
    qSetMessagePattern(QStringLiteral("%{message}"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    QApplication::setOrganizationDomain(QStringLiteral("tessaryhq.com"));

    tessary::TessaryApp tessary;
    tessary.show();
    return app.exec();
}
