#include "Tessary/ui/kit/KitLayout.h"

#include <QBoxLayout>
#include <QWidget>

namespace tessary {

namespace {

bool holds(const QLayout* layout, const QWidget* focus)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QWidget* widget = item->widget(); widget && (widget == focus || widget->isAncestorOf(focus)))
            return true;
        if (const QLayout* inner = item->layout(); inner && holds(inner, focus))
            return true;
    }
    return false;
}

} // namespace

void emptyLayout(QLayout* layout)
{
    // A control emptied away with the keyboard hands it to what holds the layout: left to itself it would
    // pass it to the next control down the page, and a scrolled page would move to that one.
    if (QWidget* owner = layout->parentWidget(); owner && owner->isVisible() && owner->isEnabled()) {
        if (const QWidget* focus = owner->window()->focusWidget(); focus && holds(layout, focus))
            owner->setFocus(Qt::OtherFocusReason);
    }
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
