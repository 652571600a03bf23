#pragma once

#include "QuibbCharacter/QuibbFrameTimer.h"
#include "TessaryCore/conversation/QuibbAvatarReaction.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <span>
#include <utility>

class QPainter;

namespace tessary {

// The pictures the avatar's props are drawn from, by name ("QuibbLaptop", "QuibbPen", …).
class QuibbAvatarArt {
public:
    virtual ~QuibbAvatarArt() = default;
    // The picture's own size; empty when there is none.
    virtual QSizeF size(const QString& name) const = 0;
    virtual void draw(QPainter& painter, const QString& name, const QRectF& target) const = 0;

    // The character's own artwork, drawn as vectors.
    static const QuibbAvatarArt& builtIn();
};

// What the avatar shows, apart from time.
struct QuibbAvatarPose {
    QuibbAvatarReaction reaction = QuibbAvatarReaction::blink;
    bool reconnecting = false; // with `still` only: holds a pause sign
    QColor color; // body, arms and hands
    bool connecting = false; // a slow bob on top of everything else
};

// The assistant's avatar: a soft blob with eyes and a mouth that holds a prop and moves with what the
// assistant does. Every frame is a function of the time since the reaction began. While it moves it
// redraws only as its pose changes (at most 30 frames a second; a face that only blinks wakes for its
// blinks), and only while it is on screen and its window is exposed: hidden or covered, nothing runs.
class QuibbAvatarView : public QWidget {
    Q_OBJECT
public:
    QuibbAvatarView(QuibbAvatarReaction reaction, bool reconnecting, bool moving, QColor color, double scale,
                    bool connecting, QWidget* parent = nullptr);

    void setReaction(QuibbAvatarReaction reaction); // restarts every cycle from its beginning
    void setReconnecting(bool reconnecting);
    void setMoving(bool moving);
    void setColor(QColor color);
    void setScale(double scale);
    void setConnecting(bool connecting);

    const QuibbAvatarPose& pose() const { return pose_; }
    QuibbAvatarReaction reaction() const { return pose_.reaction; }
    bool moving() const { return moving_; }
    double scale() const { return scale_; }
    // Seconds of the current reaction drawn now: 0 while still.
    double time() const;
    // True while frames follow each other (not just the wait for the next blink).
    bool animating() const { return frames_->active() && frames_->interval() <= frameMs; }
    // Whether anything is scheduled: a frame or the next blink.
    bool scheduled() const { return frames_->active(); }
    QSize sizeHint() const override;

    static constexpr int frameMs = 1000 / 30;
    static constexpr double designWidth = 104;
    static constexpr double designHeight = 64;
    static constexpr QRgb ink = 0xFF173B20; // sRGB (0.09, 0.231, 0.125)

    // One keyframe table: (phase, value) pairs, phases rising from 0 to 1.
    using Keyframes = std::span<const std::pair<double, double>>;
    static double keyframe(double t, double period, Keyframes values);
    // The oscillator: 0 at t = 0, 1 at half the period, 0 again at the period.
    static double swing(double t, double period);
    // The eyes' half-height at `t`: 3 when open, closing to 12% over 0.22 s every 5.5 s.
    static double eyeHalfHeight(double t);
    // Seconds from `t` to the next moment the pose changes. Frames follow each other while a prop or
    // the bob moves; otherwise the next wake is the blink.
    static double nextChange(QuibbAvatarReaction reaction, bool connecting, double t);
    // What of the character a draw paints: all of it, all but the eyes, or the eyes alone.
    enum class Layers { all, withoutEyes, eyes };
    // Draws the character at `t` seconds into a canvas `width` points wide whose top left is the
    // painter's origin.
    static void draw(QPainter& painter, double width, const QuibbAvatarPose& pose, double t,
                     const QuibbAvatarArt& art = QuibbAvatarArt::builtIn(), Layers layers = Layers::all);
    // Whether a frame of this pose differs from the next only by its eyes (a face that only blinks).
    static bool onlyEyesMove(const QuibbAvatarPose& pose);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restart();
    const QImage& still(double width);

    QuibbAvatarPose pose_;
    bool moving_;
    double scale_;
    QElapsedTimer started_;
    QuibbFrameTimer* frames_;
    // The face that only blinks, drawn without its eyes once per pose, size and pixel ratio: a blink
    // frame then paints one image and two small eyes, which the painter does on the window's thread
    // alone (a shape this size filled on every frame is split across Qt's pool threads).
    QImage still_;
    QuibbAvatarPose stillPose_;
};

} // namespace tessary
