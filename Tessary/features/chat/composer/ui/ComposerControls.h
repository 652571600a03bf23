#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace tessary {

// ComposerCircle: a symbol in a 44-point circle on the surface colour with a hairline outline.
class ComposerCircleButton : public QAbstractButton {
    Q_OBJECT
public:
    ComposerCircleButton(QString symbol, double points, bool bold, const QString& accessibleName,
                         QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setDimmed(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString symbol_;
    double points_;
    bool bold_;
    double opacity_ = 1.0;
};

// ComposerRetry: a subheadline label in a canvas-coloured capsule, at least 44 points high.
class ComposerRetryButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComposerRetryButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The send button: an arrow on the accent disc while sending is possible, a spinner while busy.
class ComposerSendButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComposerSendButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // `ready` picks the accent colours; `busy` shows the spinner.
    void setLook(bool ready, bool busy);
    bool busy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool ready_ = false;
    bool busy_ = false;
    QVariantAnimation spin_;
};

} // namespace tessary
