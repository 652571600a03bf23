/*
 * Draws the composer's three kinds of button by hand, taking the enabled and pressed states from
 * QAbstractButton. Colours are read from the palette during each paint, so a repaint is enough to
 * pick up new ones. The send button also owns an animation, which its setter and its show and hide
 * events together keep running only while it is busy and visible.
 */
#include "Tessary/features/chat/composer/ui/ComposerControls.h"

#include "Tessary/features/chat/composer/ComposerStyle.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace tessary {

ComposerCircleButton::ComposerCircleButton(QString symbol, double points, bool bold, const QString& accessibleName,
                                           QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), points_(points), bold_(bold)
{
    setFixedSize(ComposerStyle::control, ComposerStyle::control);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, but a click does not take the focus away from the text field.
    setFocusPolicy(Qt::TabFocus);
}

QSize ComposerCircleButton::sizeHint() const
{
    return QSize(ComposerStyle::control, ComposerStyle::control);
}

void ComposerCircleButton::setDimmed(double opacity)
{
    opacity_ = opacity;
    update();
}

// Limits clicks to the circle. In a 44-point button the point (3, 3) is about 27 from the centre,
// beyond the radius of 22, so the corners do not react.
bool ComposerCircleButton::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const double radius = width() / 2.0;
    return QLineF(centre, pos).length() <= radius;
}

void ComposerCircleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The three factors multiply: an enabled button dimmed to 0.45 and held down is drawn at 0.27.
    p.setOpacity(opacity_ * (isEnabled() ? 1.0 : Metrics::disabledOpacity) * (isDown() ? 0.6 : 1.0));
    // Half of the 0.5-point outline falls outside the ellipse, so this inset keeps the whole line
    // inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setBrush(Palette::surface().current());
    p.setPen(QPen(Palette::separator().current(), 0.5));
    p.drawEllipse(disc);
    SystemSymbol::paint(p, rect(), symbol_, Palette::primaryText().current(), points_, bold_);
}

ComposerRetryButton::ComposerRetryButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(MiniDesignText::font(TextStyle::subheadline));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ComposerRetryButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The minimum height wins for small fonts: a font 20 high needs 40 and gets 44, one 30 high
    // gets 50.
    return QSize(fm.horizontalAdvance(text()) + 2 * ComposerStyle::retryPaddingH,
                 std::max(ComposerStyle::control, fm.height() + 2 * ComposerStyle::retryPaddingV));
}

void ComposerRetryButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity((isEnabled() ? 1.0 : Metrics::disabledOpacity) * (isDown() ? 0.6 : 1.0));
    // A radius of half the height rounds the ends fully, whatever the font size.
    KitPainting::fill(p, rect(), height() / 2.0, Palette::canvas().current());
    p.setPen(Palette::primaryText().current());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

ComposerSendButton::ComposerSendButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(ComposerStyle::control, ComposerStyle::control);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ProgressSpinner::attach(spin_, this);
}

QSize ComposerSendButton::sizeHint() const
{
    return QSize(ComposerStyle::control, ComposerStyle::control);
}

void ComposerSendButton::setLook(bool ready, bool busy)
{
    // An unchanged look returns early, so repeated updates neither touch the running spinner nor
    // repaint.
    if (ready_ == ready && busy_ == busy)
        return;
    ready_ = ready;
    busy_ = busy;
    // A hidden button only remembers busy_; showEvent starts the spinner from it later.
    ProgressSpinner::run(spin_, busy_ && isVisible());
    update();
}

void ComposerSendButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    ProgressSpinner::run(spin_, busy_);
}

void ComposerSendButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // Stops the animation but leaves busy_ set, so the spinner resumes when the button is shown
    // again.
    ProgressSpinner::run(spin_, false);
}

void ComposerSendButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Gives (44 - 40) / 2 = 2 points on each side: the disc is smaller than the area that takes
    // clicks.
    const double inset = (ComposerStyle::control - ComposerStyle::sendDisc) / 2.0;
    const QRectF disc = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QColor fill = ready_ ? Palette::accent().current() : Palette::canvas().current();
    const QColor ink = ready_ ? Palette::elevatedSurface().current() : Palette::tertiaryText().current();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    // The spinner gets the middle 20 points of the disc. Readiness and busyness are independent,
    // so a button that is busy but not ready spins in the muted ink.
    if (busy_)
        ProgressSpinner::paint(p, disc.adjusted(10, 10, -10, -10), ink, spin_.currentValue().toDouble());
    else
        SystemSymbol::paint(p, disc, QStringLiteral("arrow.up"), ink, 17, true);
}

} // namespace tessary
