/*
 * Paints a panel from back to front: the fill, the border, then the focus ring, each only when it
 * applies.
 */
#include "Tessary/ui/kit/KitPanel.h"

#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>

namespace tessary {

KitPanel::KitPanel(std::optional<DynamicColour> fill, double radius, bool border, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), radius_(radius), border_(border)
{
}

void KitPanel::setFill(std::optional<DynamicColour> fill, double opacity)
{
    // The opacity is replaced along with the fill: a call that names none sets it back to 1.0.
    fill_ = std::move(fill);
    opacity_ = opacity;
    update();
}

void KitPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is resolved at each paint and not stored.
    if (fill_)
        KitPainting::fill(p, rect(), radius_, KitPainting::faded(fill_->current(), opacity_));
    if (border_)
        KitPainting::strokeInside(p, rect(), radius_, Palette::border().current());
    // The box of a field inside it marks the field's focus.
    if (KitFocusRing::showsInside(this))
        KitFocusRing::paint(p, rect(), radius_);
}

} // namespace tessary
