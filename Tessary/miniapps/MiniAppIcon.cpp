/*
 * Paints a square icon for an identifier: a filled tile, then a connector's symbol or a letter
 * over it. Measures are shares of `side_`, so a side of 40 gives 9 for the tile and 20 for the
 * symbol or letter.
 */
#include "Tessary/miniapps/MiniAppIcon.h"

#include "Tessary/designkit/KitPainting.h"
#include "Tessary/designkit/MiniDesign.h"
#include "Tessary/designkit/MiniDesignText.h"
#include "Tessary/designkit/SystemSymbol.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QPainter>

namespace tessary {

MiniAppIcon::MiniAppIcon(QString id, int side, std::optional<QString> provider, QWidget* parent)
    : QWidget(parent), id_(std::move(id)), side_(side), provider_(std::move(provider))
{
    setFixedSize(side_, side_);
    setAccessibleName(QString());
}

void MiniAppIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    KitPainting::fill(p, rect(), side_ * 0.225, MiniDesign::softFillColour().current());
    const QColor ink = MiniDesign::colour().current();
    if (const auto connector = NativeConnector::find(id_); connector && !connector->symbol.isEmpty()) {
        SystemSymbol::paint(p, rect(), connector->symbol, ink, side_ * 0.5);
        // Leaving here keeps the letter from being drawn over the symbol.
        return;
    }
    // Unknown apps show the first letter of their identifier.
    p.setPen(ink);
    p.setFont(MiniDesignText::systemFont(side_ * 0.5, QFont::DemiBold));
    // An empty identifier yields no letter, leaving the bare tile.
    p.drawText(rect(), Qt::AlignCenter, id_.left(1).toUpper());
}

} // namespace tessary
