/*
 * Hands a view's size and paint requests for a row to the two functions given at construction;
 * both must be set, as calling an empty std::function throws.
 */
#include "Tessary/ui/kit/KitRowPainter.h"

namespace tessary {

KitRowPainter::KitRowPainter(Size size, Paint paint, QObject* parent, QPainter::RenderHints hints)
    : QStyledItemDelegate(parent), size_(std::move(size)), paint_(std::move(paint)), hints_(hints)
{
}

void KitRowPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHints(hints_);
    paint_(painter, option, index);
    painter->restore();
}

QSize KitRowPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return size_(option, index);
}

} // namespace tessary
