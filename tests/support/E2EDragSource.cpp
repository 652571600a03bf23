// A small window at the top right for roads that drag a file onto something: pressing it and moving starts a drag of the
// file given on the command line, as a file manager would. A press also makes it the active window.
#include <QApplication>
#include <QScreen>
#include <QDrag>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(QUrl file) : QLabel(QStringLiteral("Drag me")), file_(std::move(file))
    {
        setAlignment(Qt::AlignCenter);
        setAccessibleName(QStringLiteral("Drag me"));
        setFixedSize(200, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        origin_ = event->position().toPoint();
        activateWindow();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || (event->position().toPoint() - origin_).manhattanLength() < 6)
            return;
        auto* data = new QMimeData;
        data->setUrls({file_});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QUrl file_;
    QPoint origin_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("e2e-drag-source"));
    if (argc < 2)
        return 2;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Drag source"));
    window.setCentralWidget(new DragSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]))));
    // Top right, clear of the application's window, which opens at the top left.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.right() - 220, screen.top() + 20);
    window.show();
    return QApplication::exec();
}
