#pragma once

#include "TessaryCore/conversation/QuibbAvatarReaction.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace tessary {

// A stand-in drawing of the assistant's avatar until the animated character lands: a soft blob in
// the avatar's colour with two eyes. It redraws only while its pose changes: a reaction with motion
// (or the connecting bob) runs at most 30 frames a second; a still face wakes only for its blinks.
class QuibbAvatarGlyph : public QWidget {
    Q_OBJECT
public:
    explicit QuibbAvatarGlyph(QColor color, double scale, QWidget* parent = nullptr);

    void setColor(QColor color);
    void setScale(double scale);
    void setMoving(bool moving);
    // A new reaction starts its motion and its blink cycle from the beginning.
    void setReaction(QuibbAvatarReaction reaction);
    void setConnecting(bool connecting);
    bool moving() const { return moving_; }
    QuibbAvatarReaction reaction() const { return reaction_; }
    // True while frames are drawn one after another (not just the wait for the next blink).
    bool animating() const { return timer_.isActive() && timer_.interval() <= frameMs; }
    // Whether anything is scheduled: a frame or the next blink.
    bool scheduled() const { return timer_.isActive(); }
    QSize sizeHint() const override;

    static constexpr int frameMs = 1000 / 30;
    // Seconds from `t` (seconds since the motion started) to the next moment the pose changes;
    // none when it never does. Frames follow each other while it moves; a still face waits for its blink.
    static std::optional<double> nextChange(QuibbAvatarReaction reaction, bool connecting, double t);
    // The eyes' half-height at `t` in units of a fully open eye (1): the blink of 0.22 s every 5.5 s.
    static double eyeOpening(double t);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restart();
    void schedule();
    double elapsed() const;
    const QImage& body(const QRectF& r);

    QColor color_;
    bool moving_ = false;
    bool connecting_ = false;
    QuibbAvatarReaction reaction_ = QuibbAvatarReaction::blink;
    double scale_;
    QTimer timer_{this};
    QElapsedTimer clock_;
    QImage body_;
    QColor bodyColor_;
};

} // namespace tessary
