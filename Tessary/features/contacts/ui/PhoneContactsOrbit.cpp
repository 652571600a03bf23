/*
 * Paints the animated onboarding picture and drives it from its own paints. A paint computes the
 * frame for the present phase, draws the tile and then the bubbles, and finally arms a single-shot
 * timer whose timeout asks for the next paint. Hiding the widget stops the timer, and the paint
 * after it is shown again restarts it.
 */
#include "Tessary/features/contacts/ui/PhoneContactsOrbit.h"

#include "Tessary/features/contacts/PhoneContactsPresentation.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tessary {

PhoneContactsOrbit::PhoneContactsOrbit(QWidget* parent) : QWidget(parent)
{
    clock_.start();
    phase_ = [this] { return double(clock_.elapsed()) / 1000.0; };
    // A single shot ties the pace to the painting: a slow paint delays the next frame instead of
    // letting timeouts pile up.
    tick_.setSingleShot(true);
    tick_.setInterval(frameIntervalMs);
    connect(&tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // The page gives it 260 points; the bubbles' rings and their bobbing reach past that, unclipped.
    setMinimumHeight(300);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool PhoneContactsOrbit::reduceMotion()
{
    return Theme::traits().reduceMotion;
}

void PhoneContactsOrbit::setSyncing(bool syncing)
{
    if (syncing_ == syncing)
        return;
    syncing_ = syncing;
    update();
}

void PhoneContactsOrbit::hideEvent(QHideEvent* event)
{
    tick_.stop();
    QWidget::hideEvent(event);
}

void PhoneContactsOrbit::changeEvent(QEvent* event)
{
    // With reduced motion no timer runs, so this update is also what restarts the animation when
    // the setting is turned off. When it is turned on, the paint draws the still frame and arms
    // nothing.
    QWidget::changeEvent(event);
    // The desktop's motion setting arrives with the theme's traits.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

void PhoneContactsOrbit::paintEvent(QPaintEvent*)
{
    const bool still = reduceMotion();
    const auto frame = PhoneContactsPresentation::orbitFrame(still ? 0 : phase_(), syncing_, still);
    ++frames_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    QPainterPath tile;
    tile.addRoundedRect(QRectF(centre.x() - 38, centre.y() - 38, 76, 76), 25, 25);
    p.fillPath(tile, Palette::accent().current());
    SystemSymbol::paint(p, QRectF(centre.x() - 16, centre.y() - 16, 32, 32), QStringLiteral("sparkle"),
                        Palette::elevatedSurface().current(), 24);
    const QFont letterFont = MiniDesignText::font(TextStyle::body, QFont::DemiBold);
    const auto& bubbles = PhoneContactsPresentation::orbitBubbles();
    for (size_t i = 0; i < bubbles.size(); ++i) {
        // 27 is half of 54, which puts the bubble's middle on the frame's centre.
        const QRectF box(centre + frame.centres[i] - QPointF(27, 27), QSizeF(54, 54));
        QColor fill = bubbles[i].colour;
        fill.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        // The opaque disc goes first, since the tint above it is only 14 percent opaque and would
        // let whatever lies beneath show through.
        p.setBrush(Palette::background().current());
        p.drawEllipse(box);
        p.setBrush(fill);
        p.drawEllipse(box);
        p.setPen(bubbles[i].colour);
        p.setFont(letterFont);
        p.drawText(box, Qt::AlignCenter, QString::fromLatin1(bubbles[i].letter));
        // The ring in the background colour is drawn last, over the bubble's edge, to set it off
        // from what it overlaps.
        p.setPen(QPen(Palette::background().current(), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
    }
    if (!still)
        tick_.start();
}

} // namespace tessary
