/*
 * Paints two fixed-size marks straight from MiniAppIconArt on each paint event, keeping no picture
 * of its own.
 */
#include "Tessary/features/connections/ui/ConnectionLogo.h"

#include "Tessary/ui/kit/MiniAppIconArt.h"

#include <QPainter>

namespace tessary {

ConnectionLogo::ConnectionLogo(QString icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon))
{
    setFixedSize(side, side);
    setAccessibleName(QString());
    // The artwork source may be absent. When there is one, its change signal schedules a repaint.
    if (MiniAppArtworkSource* source = MiniAppIconArt::source())
        connect(source, &MiniAppArtworkSource::changed, this, qOverload<>(&QWidget::update));
}

QRectF ConnectionLogo::artRect() const
{
    // With a side of 44, the mark's 36 points starting at 4 end at 40, which leaves 4 on the far
    // edges too, so it sits centred.
    return icon_ == u"quibb" ? QRectF(4, 4, 36, 36) : QRectF(0, 0, side, side);
}

void ConnectionLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (icon_ == u"quibb")
        MiniAppIconArt::paintAppMark(painter, artRect());
    else
        MiniAppIconArt::paint(painter, artRect(), icon_, icon_, MiniAppIconArt::source(), Theme::traits());
}

CustomMCPGlyph::CustomMCPGlyph(int side, QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAccessibleName(QString());
}

void CustomMCPGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    MiniAppIconArt::paintCustomMCP(painter, QRectF(rect()), Theme::traits());
}

} // namespace tessary
