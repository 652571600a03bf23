// Tessary: the main application.
#include "Tessary/shell/TessaryApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    QApplication::setOrganizationDomain(QStringLiteral("tessaryhq.com"));

    // Built after the names are set, so its constructor can already read them, and destroyed
    // before `app`, which was declared first.
    tessary::TessaryApp tessary;
    tessary.show();
    return app.exec();
}
