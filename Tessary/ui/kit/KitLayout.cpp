#include "Tessary/ui/kit/KitLayout.h"

#include <QBoxLayout>
#include <QWidget>

namespace tessary {

void emptyLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            emptyLayout(inner);
        }
        delete item; // a nested layout is its own item
    }
}

QVBoxLayout* flatColumn(QWidget* owner, int spacing)
{
    return paddedColumn(owner, {}, spacing);
}

QHBoxLayout* flatRow(QWidget* owner, int spacing)
{
    return paddedRow(owner, {}, spacing);
}

QVBoxLayout* paddedColumn(QWidget* owner, const QMargins& margins, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* paddedRow(QWidget* owner, const QMargins& margins, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace tessary
