/*
 * Keeps Return and Enter from pressing a button unasked, by clearing the default buttons on show
 * and swallowing the keys that reach the sheet.
 */
#include "Tessary/features/money/ui/MoneySheet.h"

#include <QKeyEvent>
#include <QPushButton>

namespace tessary {

MoneySheet::MoneySheet(QWidget* parent, bool returnPressesNothing, QSize most)
    : KitSheet(parent, most), returnPressesNothing_(returnPressesNothing)
{
}

void MoneySheet::showEvent(QShowEvent* event)
{
    // Done at each show, before the base class handles it, so buttons added after construction are
    // covered too.
    if (returnPressesNothing_)
        for (QPushButton* button : findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    KitSheet::showEvent(event);
}

void MoneySheet::keyPressEvent(QKeyEvent* event)
{
    if (returnPressesNothing_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    KitSheet::keyPressEvent(event);
}

} // namespace tessary
