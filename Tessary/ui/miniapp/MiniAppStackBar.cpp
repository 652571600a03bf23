/*
 * Builds the bar's row: the back button, then a title that takes the remaining width. The widgets
 * belong to the bar, so they are destroyed with it.
 */
#include "Tessary/ui/miniapp/MiniAppStackBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tessary {

MiniAppStackBar::MiniAppStackBar(QWidget* parent)
    : bar(new QWidget(parent)), layout(new QHBoxLayout(bar)),
      back(new QPushButton(QCoreApplication::translate("MiniAppStackBar", "Back"), bar)), title(new QLabel(bar))
{
    layout->setContentsMargins(8, 6, 8, 6);
    back->setFlat(true);
    // Without this QLabel could interpret markup in a title.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(back);
    layout->addWidget(title, 1, Qt::AlignCenter);
}

} // namespace tessary
