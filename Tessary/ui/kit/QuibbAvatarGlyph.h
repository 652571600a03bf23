#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace tessary {

// A stand-in drawing of the assistant's avatar until the animated character lands:
// a soft blob in the avatar's colour that breathes while moving.
class QuibbAvatarGlyph : public QWidget {
    Q_OBJECT
public:
    explicit QuibbAvatarGlyph(QColor color, double scale, QWidget* parent = nullptr);

    void setColor(QColor color);
    void setScale(double scale);
    void setMoving(bool moving);
    bool moving() const { return moving_; }
    // True while frames are being drawn: moving and on screen.
    bool animating() const { return timer_.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncTimer();

    QColor color_;
    bool moving_ = false;
    double scale_;
    QTimer timer_;
    QElapsedTimer clock_;
};

} // namespace tessary
