// The floor a Qt Widgets program starts from on this machine: one label in a 960×720 window.
// Built beside the benchmarks for the start-up probe to compare against; never shipped.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Hello"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(960, 720);
    label.show();
    return app.exec();
}
