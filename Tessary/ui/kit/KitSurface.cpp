/*
 * Hands each paint event to the stored callback with a fresh painter, the chosen hints and the
 * whole rectangle.
 */
#include "Tessary/ui/kit/KitSurface.h"

namespace tessary {

KitSurface::KitSurface(Paint paint, QWidget* parent, QPainter::RenderHints hints)
    : QWidget(parent), paint_(std::move(paint)), hints_(hints)
{
}

void KitSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(hints_);
    paint_(painter, rect());
}

} // namespace tessary
