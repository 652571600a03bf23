/*
 * Declares the cover widget that follows a startup presentation. State changes run through sync()
 * and positions through layoutFrame(), which the frame timer calls repeatedly while the cover
 * animates.
 */
#pragma once

#include "Tessary/shell/QuibbStartupPresentation.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tessary {

class QuibbAvatarGlyph;

// Draws the startup cover over the window's root screen.
class StartupCoverView : public QWidget {
    Q_OBJECT
public:
    StartupCoverView(QuibbStartupPresentation* presentation, std::function<void()> signOut, QWidget* parent);

    void setAvatarColor(QColor color);
    void setSceneActive(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void layoutFrame();

    // Not owned and used without a null check, so it has to outlive the view.
    QuibbStartupPresentation* presentation_;
    std::function<void()> signOut_;
    QuibbAvatarGlyph* avatar_ = nullptr;
    QLabel* progress_ = nullptr;
    QWidget* hint_ = nullptr;
    // Runs only while the cover is visible, the scene is active and motion is not reduced.
    QTimer frameTimer_;
    QElapsedTimer started_;
    bool sceneActive_ = true;
};

} // namespace tessary
