#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace tessary {

// Wakes a widget for its next frame, and only while a frame would show: the widget shown, its window
// exposed, and something moving. The next frame is asked for once the last one has been painted, so a
// covered or minimised window paints nothing and its frames stop until it is shown again.
class QuibbFrameTimer : public QObject {
    Q_OBJECT
public:
    // `nextFrame`: seconds from now to the next frame that would differ; none while nothing moves.
    QuibbFrameTimer(QWidget* widget, std::function<std::optional<double>()> nextFrame);

    // Asks again when the next frame comes (after a change of what moves).
    void schedule();
    // After a paint: asks for the next frame unless one is already waiting.
    void painted();
    bool active() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    std::function<std::optional<double>()> nextFrame_;
    QTimer timer_{this};
    QPointer<QWindow> window_;
};

} // namespace tessary
