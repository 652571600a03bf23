#pragma once

#include <QLayout>
#include <QWidget>

namespace tessary {

// Empties a layout that is rebuilt from state: its widgets leave the tree at once, so nothing
// finds them again, and are deleted once the event that rebuilt it has finished with them.
inline void emptyLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace tessary
