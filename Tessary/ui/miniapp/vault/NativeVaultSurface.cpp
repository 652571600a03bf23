/*
 * Paints the vault card's fill and border through one static function, which paintEvent() calls
 * with the widget's own rectangle, so a card painted in a list row looks the same as a card
 * widget.
 */
#include "Tessary/ui/miniapp/vault/NativeVaultSurface.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

NativeVaultSurface::NativeVaultSurface(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

void NativeVaultSurface::paint(QPainter& painter, const QRectF& rect)
{
    KitPainting::fill(painter, rect, radius, vaultSurfaceColor().current());
    KitPainting::strokeInside(painter, rect, radius, vaultBorderColor().current());
}

void NativeVaultSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

} // namespace tessary
