#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace tessary {

// A still drawing of a phone whose lower half holds a keyboard, with an arrow pointing right
// beside the home bar: swiping back to the previous app. Always 180 × 340 points.
class SwipeBackIllustration : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize naturalSize{180, 340};

    explicit SwipeBackIllustration(QWidget* parent = nullptr);
    // Draws the illustration into `box`'s top-left 180 × 340 points.
    static void paint(QPainter& painter, QPointF origin, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A circle that slides right along the bottom edge and fades, again and again, with an arrow at
// the end of its path. It moves only while on screen, in the active window, with motion allowed.
class BottomEdgeSwipeCue : public QWidget {
    Q_OBJECT
public:
    // The animated value: 0 at the start of the path, 1 at its end; opacity 0 to 1.
    struct GestureFrame {
        double progress = 0;
        double opacity = 0;
        bool operator==(const GestureFrame&) const = default;
    };
    static constexpr double cycleSeconds = 2.6;
    enum class Circle { animated, still, hidden };

    BottomEdgeSwipeCue(double travel, double diameter, DynamicColour tint, QWidget* parent = nullptr);

    // The two tracks at `seconds` since the animation started; they repeat every cycle.
    static GestureFrame frame(double seconds);
    static Circle circle(bool reduceMotion, bool sceneActive);
    // Horizontal offsets from the cue's centre.
    double circleOffset(double progress) const { return (progress - 0.5) * travel_; }
    double arrowOffset() const { return travel_ * 0.5 + diameter_ * 0.5 + 12; }
    double arrowPoints() const { return diameter_ * 0.6; }

    bool animating() const { return timer_.isActive(); }
    Circle currentCircle() const;
    // The frame drawn now.
    GestureFrame currentFrame() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void sync();
    bool sceneActive() const;

    double travel_;
    double diameter_;
    DynamicColour tint_;
    QTimer timer_;
    QElapsedTimer started_;
};

} // namespace tessary
