/*
 * Declares the cover widget. Callers give it a presentation, an avatar colour and the scene's
 * activity, and the rest follows from the presentation's signals. The opacity accessors report the
 * values of the moment, running fades included.
 */
#pragma once

#include "Tessary/app/QuibbStartupPresentation.h"

#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractAnimation;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QVariantAnimation;

namespace tessary {

class ProgressSpinner;
class QuibbAvatarView;

// Draws the startup cover over the window's root screen.
class StartupCoverView : public QWidget {
    Q_OBJECT
public:
    static constexpr int crossFadeMs = 200;

    StartupCoverView(QuibbStartupPresentation* presentation, std::function<void()> signOut, QWidget* parent);

    void setAvatarColor(QColor color);
    void setSceneActive(bool active);

    qreal avatarOpacity() const;
    qreal progressOpacity() const;
    ProgressSpinner* progressIndicator() const { return progress_; }
    qreal backgroundOpacity() const { return backgroundOpacity_; }
    // The fades in flight, so a caller can run them to their end.
    QList<QAbstractAnimation*> runningFades() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void layoutFrame();
    void fade(QVariantAnimation* animation, qreal to, int ms, QEasingCurve::Type curve);

    // Borrowed and used without a null check, so it must be valid at construction and outlive the
    // view's use of it.
    QuibbStartupPresentation* presentation_;
    std::function<void()> signOut_;
    QuibbAvatarView* avatar_ = nullptr;
    ProgressSpinner* progress_ = nullptr;
    QWidget* hint_ = nullptr;
    QTimer frameTimer_;
    QElapsedTimer started_;
    bool sceneActive_ = true;
    QGraphicsOpacityEffect* avatarEffect_ = nullptr;
    QGraphicsOpacityEffect* progressEffect_ = nullptr;
    QPropertyAnimation* avatarFade_ = nullptr;
    QPropertyAnimation* progressFade_ = nullptr;
    QVariantAnimation* backgroundFade_ = nullptr;
    // From 1, an opaque cover, to 0, no background; written by fade() and by the steps of
    // backgroundFade_.
    qreal backgroundOpacity_ = 1;
    // The avatar and docking states that sync() saw last; a difference from the presentation is
    // what starts a fade.
    bool showedAvatar_ = false;
    bool wasDocking_ = false;
};

} // namespace tessary
