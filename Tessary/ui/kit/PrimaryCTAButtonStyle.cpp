/*
 * Sizes and paints a call-to-action push button by hand, with a spinner that takes the title's
 * place while it is busy. A repaint asks look() for the colours and opacity of the current state,
 * and sizeHint and paintEvent share ctaFont so that the measured width fits the drawn title.
 * setBusy creates the spinner on first use, and resizeEvent keeps it centred afterwards.
 */
#include "Tessary/ui/kit/PrimaryCTAButtonStyle.h"
#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace tessary {

PrimaryCTAButtonStyle::Look PrimaryCTAButtonStyle::look(bool enabled, bool pressed, const ThemeTraits& traits)
{
    Look l;
    const QColor accent = Palette::accent().resolved(traits);
    if (enabled) {
        l.text = Qt::black;
        l.fill = Palette::sage();
        l.outline = Qt::transparent;
    } else {
        l.text = accent;
        // The accent is copied before its alpha changes, so the title can take 0.5 and the outline
        // 0.3 of the same colour.
        l.text.setAlphaF(0.5f);
        l.fill = Qt::transparent;
        l.outline = accent;
        l.outline.setAlphaF(0.3f);
    }
    l.opacity = pressed ? 0.85 : 1.0;
    return l;
}

namespace {
QFont ctaFont(QFont base)
{
    base.setPointSize(PrimaryCTAButtonStyle::fontPointSize);
    base.setWeight(QFont::DemiBold);
    return base;
}
} // namespace

PrimaryCTAButton::PrimaryCTAButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    KitFocusRing::ringAround(this, PrimaryCTAButtonStyle::cornerRadius);
}

QSize PrimaryCTAButton::sizeHint() const
{
    const QFontMetrics fm(ctaFont(font()));
    return {fm.horizontalAdvance(text()) + 32, fm.height() + 2 * PrimaryCTAButtonStyle::verticalPadding};
}

void PrimaryCTAButton::paintEvent(QPaintEvent*)
{
    const auto l = PrimaryCTAButtonStyle::look(isEnabled(), isDown(), Theme::traits());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(l.opacity);
    // Half a pixel in on each side keeps the one-pixel outline whole; on the widget's edge its
    // outer half would be clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, PrimaryCTAButtonStyle::cornerRadius, PrimaryCTAButtonStyle::cornerRadius);
    p.fillPath(shape, l.fill);
    p.setPen(QPen(l.outline, 1));
    p.drawPath(shape);
    if (busy_)
        return;
    p.setPen(l.text);
    p.setFont(ctaFont(font()));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void PrimaryCTAButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy && !spinner_) {
        spinner_ = new ProgressSpinner(20, Palette::accent(), this);
        // Clicks over the spinner reach the button, which setBusy leaves enabled.
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (spinner_) {
        // A 20-pixel spinner in a 300 by 50 button lands at (140, 15).
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
        spinner_->setVisible(busy);
    }
    update();
}

void PrimaryCTAButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    if (spinner_)
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

} // namespace tessary
