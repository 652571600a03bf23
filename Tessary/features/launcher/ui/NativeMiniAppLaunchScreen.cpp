#include "Tessary/features/launcher/ui/NativeMiniAppLaunchScreen.h"

#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeConnector.h"
#include "Tessary/features/launcher/LauncherStyle.h"

#include <QEvent>
#include <QPainter>

namespace tessary {

namespace {
using LauncherStyle::pulseFade;
using LauncherStyle::pulseGrowth;
using LauncherStyle::pulseMs;
} // namespace

NativeMiniAppLaunchScreen::NativeMiniAppLaunchScreen(QString appID, QWidget* parent)
    : QWidget(parent), appID_(std::move(appID)), icon_(std::make_unique<MiniAppIcon>(appID_, iconSide))
{
    setObjectName(QStringLiteral("mini-app-launch-screen"));
    setAccessibleName(accessibilityLabel(appID_));
    setAttribute(Qt::WA_OpaquePaintEvent);

    pulse_.setStartValue(0.0);
    pulse_.setKeyValueAt(0.5, 1.0);
    pulse_.setEndValue(0.0);
    pulse_.setDuration(pulseMs);
    pulse_.setLoopCount(-1);
    pulse_.setEasingCurve(QEasingCurve::InOutSine);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toDouble();
        // Motion can be switched off while the splash shows.
        if (Theme::traits().reduceMotion)
            updatePulse();
        update();
    });
}

NativeMiniAppLaunchScreen::~NativeMiniAppLaunchScreen() = default;

QString NativeMiniAppLaunchScreen::accessibilityLabel(const QString& appID)
{
    const auto connector = NativeConnector::find(appID);
    return QStringLiteral("Opening ") + (connector ? connector->name : QStringLiteral("app"));
}

bool NativeMiniAppLaunchScreen::shouldPulse(bool reduceMotion, bool visible, bool windowActive)
{
    return !reduceMotion && visible && windowActive;
}

void NativeMiniAppLaunchScreen::updatePulse()
{
    if (shouldPulse(Theme::traits().reduceMotion, isVisible(), isActiveWindow())) {
        if (!isPulsing())
            pulse_.start();
        return;
    }
    stopPulse();
}

void NativeMiniAppLaunchScreen::stopPulse()
{
    if (!isPulsing())
        return;
    pulse_.stop();
    phase_ = 0;
    update();
}

void NativeMiniAppLaunchScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background().current());
    // The tile is rendered once per theme, not on every frame of the pulse.
    if (iconPixmap_.isNull() || iconTraits_ != Theme::traits()) {
        iconTraits_ = Theme::traits();
        iconPixmap_ = icon_->grab();
    }
    const QPixmap& icon = iconPixmap_;
    const double scale = 1.0 + pulseGrowth * phase_;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(1.0 - pulseFade * phase_);
    p.translate(QRectF(rect()).center());
    p.scale(scale, scale);
    p.drawPixmap(QRectF(-iconSide / 2.0, -iconSide / 2.0, iconSide, iconSide), icon, QRectF(icon.rect()));
}

void NativeMiniAppLaunchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updatePulse();
}

void NativeMiniAppLaunchScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window still counts as visible here; hidden is hidden.
    stopPulse();
}

bool NativeMiniAppLaunchScreen::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A window passes its activation on to its children with these, not with ActivationChange.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        updatePulse();
    return handled;
}

void NativeMiniAppLaunchScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
        updatePulse();
        break;
    default:
        break;
    }
}

} // namespace tessary
