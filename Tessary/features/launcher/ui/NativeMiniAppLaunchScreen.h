#pragma once

#include "Tessary/ui/style/Theme.h"
#include "Tessary/features/launcher/LauncherStyle.h"

#include <QPixmap>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

namespace tessary {

class MiniAppIcon;

// The full-window splash a mini app shows while its content loads: the app's icon on the
// background colour, pulsing gently while the window is in front and motion is welcome.
class NativeMiniAppLaunchScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSide = LauncherStyle::launchIconSide;

    explicit NativeMiniAppLaunchScreen(QString appID, QWidget* parent = nullptr);
    ~NativeMiniAppLaunchScreen() override;

    const QString& appID() const { return appID_; }
    // "Opening " and the app's catalogue name, or "Opening app" for an app the catalogue lacks.
    static QString accessibilityLabel(const QString& appID);
    static bool shouldPulse(bool reduceMotion, bool visible, bool windowActive);
    bool isPulsing() const { return pulse_.state() == QAbstractAnimation::Running; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updatePulse();
    void stopPulse();

    QString appID_;
    // Never shown itself: it is drawn scaled and faded into this widget, which stays one element.
    std::unique_ptr<MiniAppIcon> icon_;
    QPixmap iconPixmap_;
    ThemeTraits iconTraits_;
    QVariantAnimation pulse_;
    double phase_ = 0;
};

} // namespace tessary
