/*
 * Draws the whole screen in paintEvent from the time elapsed since construction: frame() turns
 * seconds into scale, opacity and offset, and the timer merely asks for repaints. Show, hide,
 * activation and theme events all lead to updatePulse(), which alone starts and stops that timer.
 * The visible name and tint are looked up again at each paint, so a catalogue installed late shows
 * at the next one, while the accessible name is fixed in the constructor.
 */
#include "Tessary/features/launcher/ui/NativeMiniAppLaunchScreen.h"

#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace tessary {

namespace {

NativeMiniAppLaunchScreen::Catalogue& catalogue()
{
    // Created on first use and shared by all launch screens; it stays empty until setCatalogue()
    // is called.
    static NativeMiniAppLaunchScreen::Catalogue installed;
    return installed;
}

std::optional<ConnectorPresentation> presentationOf(const QString& id)
{
    // Calling an empty std::function throws, so a catalogue not yet installed reads as having no
    // entry.
    return catalogue() ? catalogue()(id) : std::nullopt;
}

std::optional<QString> providerIcon(const QString& id)
{
    const auto connector = NativeConnector::find(id);
    const auto service = connector ? connector->service() : std::nullopt;
    return service ? std::optional<QString>(service->icon) : std::nullopt;
}

} // namespace

void NativeMiniAppLaunchScreen::setCatalogue(Catalogue installed)
{
    catalogue() = std::move(installed);
}

// Members are initialised in declaration order, so appID_ is ready when icon_ is built from it.
// The parameter itself has been moved from by then and must not be used.
NativeMiniAppLaunchScreen::NativeMiniAppLaunchScreen(QString appID, QWidget* parent)
    : QWidget(parent), appID_(std::move(appID)),
      icon_(std::make_unique<MiniAppIcon>(appID_, iconSide, providerIcon(appID_)))
{
    setObjectName(QStringLiteral("mini-app-launch-screen"));
    setAccessibleName(accessibilityLabel(appID_));
    // The clock runs from construction, not from the first show: a screen first shown after 0.6
    // seconds has its entrance behind it.
    started_.start();
    frames_.setInterval(frameMs);
    frames_.setTimerType(Qt::CoarseTimer);
    connect(&frames_, &QTimer::timeout, this, [this] {
        // Motion can be switched off while the screen shows.
        if (Theme::traits().reduceMotion)
            updatePulse();
        update();
    });
}

NativeMiniAppLaunchScreen::~NativeMiniAppLaunchScreen() = default;

QString NativeMiniAppLaunchScreen::name(const QString& appID)
{
    if (const auto presentation = presentationOf(appID))
        return presentation->name;
    if (const auto connector = NativeConnector::find(appID))
        return connector->name;
    return QStringLiteral("App");
}

QString NativeMiniAppLaunchScreen::accessibilityLabel(const QString& appID)
{
    return QStringLiteral("Opening ") + name(appID);
}

QColor NativeMiniAppLaunchScreen::tint(const std::optional<ConnectorPresentation>& presentation,
                                       const ThemeTraits& traits)
{
    const QColor ink = Palette::kitInk().resolved(traits);
    if (!presentation)
        return ink;
    const ConnectorPresentation::Palette& palette = traits.dark ? presentation->dark : presentation->light;
    if (palette.launch_tint)
        return colorFromHex(*palette.launch_tint);
    // Only the six-digit form, in either case, is recognised as white; a short "#FFF" would be
    // used as the tint.
    if (!palette.background.empty() && palette.background.back().toUpper() != u"#FFFFFF")
        return colorFromHex(palette.background.back());
    return ink;
}

bool NativeMiniAppLaunchScreen::shouldPulse(bool reduceMotion, bool visible, bool windowActive)
{
    return !reduceMotion && visible && windowActive;
}

NativeMiniAppLaunchScreen::Frame NativeMiniAppLaunchScreen::frame(double t, bool reduceMotion)
{
    // The resting look: full size, opaque, in place, with even dots. With reduced motion it is
    // returned for any time.
    Frame f{1, 1, 0, {0.4, 0.4, 0.4}};
    if (reduceMotion)
        return f;
    // The entrance: 0.6 seconds, easing out.
    const double progress = std::clamp(t / 0.6, 0.0, 1.0);
    // Halfway through, at 0.3 seconds, progress is 0.5 and eased 0.75, so the icon is at scale
    // 0.985 and three quarters opaque.
    const double eased = 1 - (1 - progress) * (1 - progress);
    // Rises from 0 to 1 and back every 4.6 seconds. It starts at 0, so the float joins the
    // entrance without a jump; at 2.3 seconds the icon sits 2 points above its place.
    const double pulse = (1 - std::cos(2 * std::numbers::pi * t / 4.6)) / 2;
    f.iconScale = 0.94 + 0.06 * eased;
    f.iconOpacity = eased;
    f.iconDrop = 8 * (1 - eased) - 2 * pulse;
    // Each dot swings between 0.23 and 0.51 over 2.4 seconds, and trails the one before it by 0.6
    // radians, about 0.23 seconds.
    for (int i = 0; i < 3; ++i)
        f.dotOpacity[i] = 0.23 + 0.14 * (1 + std::sin(2 * std::numbers::pi * t / 2.4 - 0.6 * i));
    return f;
}

void NativeMiniAppLaunchScreen::updatePulse()
{
    if (shouldPulse(Theme::traits().reduceMotion, isVisible(), isActiveWindow())) {
        if (!frames_.isActive())
            frames_.start();
        return;
    }
    if (frames_.isActive()) {
        frames_.stop();
        // One last repaint after the timer stops. It settles the picture into the resting frame
        // under reduced motion; otherwise the picture holds at the current time. The clock runs
        // on, so a restart resumes at the elapsed time and does not replay the entrance.
        update();
    }
}

void NativeMiniAppLaunchScreen::paintEvent(QPaintEvent*)
{
    const ThemeTraits traits = Theme::traits();
    const double w = width();
    const double h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tinted = tint(presentationOf(appID_), traits);
    // The background is painted here, not by a child: a child would cover everything painted below.
    WatercolorCanvas::paint(p, rect(), false, traits);

    // The glow of the tint behind everything.
    QRadialGradient glow(QPointF(w / 2, h / 2), 240);
    QColor inner = tinted;
    inner.setAlphaF(traits.dark ? 0.08 : 0.045);
    QColor outer = tinted;
    outer.setAlphaF(0);
    glow.setColorAt(0, inner);
    glow.setColorAt(1, outer);
    p.fillRect(rect(), glow);

    const Frame f = frame(started_.elapsed() / 1000.0, traits.reduceMotion);
    // The tile is rendered once per theme, not on every frame.
    if (iconPixmap_.isNull() || iconTraits_ != traits) {
        iconTraits_ = traits;
        iconPixmap_ = icon_->grab();
    }
    const QFont nameFont = MiniDesignText::font(TextStyle::title2, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    const double nameHeight = nameMetrics.height();
    // Icon, gap, name, gap and dots, centred at 44% of the height. With a name 26 high the group
    // is 164, so in a height of 800 it starts at 270.
    const double groupHeight = iconSide + 28 + nameHeight + 23 + 3;
    const double top = 0.44 * h - groupHeight / 2;

    // The artwork, with its shadow of the tint.
    p.save();
    // The origin moves to the icon's centre, so scaling grows it evenly on all sides and the
    // rectangles below start at minus half its side. The drop applies only within this save and
    // restore; the name and dots stay still.
    p.translate(w / 2, top + iconSide / 2.0 + f.iconDrop);
    p.scale(f.iconScale, f.iconScale);
    p.setOpacity(f.iconOpacity);
    QColor shadow = tinted;
    shadow.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(QRectF(-iconSide / 2.0, -iconSide / 2.0 + 8, iconSide, iconSide), 20, 20);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(-iconSide / 2.0, -iconSide / 2.0, iconSide, iconSide), iconPixmap_, QRectF(iconPixmap_.rect()));
    p.restore();

    // The name, as given: never looked up for translation.
    QFont spaced = nameFont;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    p.setFont(spaced);
    p.setPen(Palette::primaryText().resolved(traits));
    // Clamped because a widget narrower than the two 24 point margins would give a negative width.
    const QRectF nameRect(24, top + iconSide + 28, std::max(0.0, w - 48), nameHeight);
    p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetricsF(spaced).elidedText(name(appID_), Qt::ElideRight, nameRect.width()));

    // Three dots, 5 points apart.
    const double dotsTop = nameRect.bottom() + 23;
    const QColor dotColour = Palette::secondaryText().resolved(traits);
    for (int i = 0; i < 3; ++i) {
        QColor dot = dotColour;
        dot.setAlphaF(f.dotOpacity[i]);
        p.setBrush(dot);
        p.drawEllipse(QRectF(w / 2 - 5.5 - 3 + i * 8, dotsTop, 3, 3));
    }

    // The footer.
    QFont footer = MiniDesignText::systemFont(10, QFont::Normal);
    footer.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    p.setFont(footer);
    QColor footerColour = dotColour;
    footerColour.setAlphaF(0.65);
    p.setPen(footerColour);
    p.drawText(QRectF(0, 0, w, h - 30), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("with quibb"));
}

void NativeMiniAppLaunchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updatePulse();
}

void NativeMiniAppLaunchScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updatePulse();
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
    // These events can come with changed theme traits; updatePulse() reads them afresh, so the
    // timer follows a new reduced-motion setting.
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange: updatePulse(); break;
    default: break;
    }
}

} // namespace tessary
