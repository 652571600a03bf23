// Tessary: the main application.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    QApplication::setOrganizationDomain(QStringLiteral("tessaryhq.com"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tessary"));
    window.resize(960, 720);
    window.show();
    return app.exec();
}
