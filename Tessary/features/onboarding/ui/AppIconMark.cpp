/*
 * Paints a square tile with a diagonal sage gradient and one centred serif letter, at a size fixed
 * in the constructor.
 */
#include "Tessary/features/onboarding/ui/AppIconMark.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace tessary {

AppIconMark::AppIconMark(int side, double cornerRadius, QWidget* parent)
    : QWidget(parent), side_(side), radius_(cornerRadius)
{
    setFixedSize(side, side);
}

void AppIconMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = rect();
    QLinearGradient wash(tile.topLeft(), tile.bottomRight());
    wash.setColorAt(0, Palette::sage());
    wash.setColorAt(1, Palette::sage().darker(125));
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawPath(KitPainting::continuousRect(tile, radius_));
    // The letter grows with the tile: a side of 40 gives a size of 22.
    QFont initial = MiniDesignText::systemFont(side_ * 0.55, QFont::DemiBold);
    initial.setFamilies({QStringLiteral("serif")});
    initial.setStyleHint(QFont::Serif);
    painter.setFont(initial);
    // The tile was filled with no pen; text is drawn with the pen, so without this the letter
    // would not appear.
    painter.setPen(QColor(0x18, 0x2F, 0x3A));
    painter.drawText(tile, Qt::AlignCenter, QStringLiteral("Q"));
}

} // namespace tessary
