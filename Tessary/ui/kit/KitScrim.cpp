#include "Tessary/ui/kit/KitScrim.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace tessary {

KitScrim::KitScrim(QWidget* dialog) : QObject(dialog), dialog_(dialog)
{
    dialog->installEventFilter(this);
}

bool KitScrim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != dialog_)
        return false;
    if (event->type() == QEvent::Show) {
        QWidget* behind = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr;
        if (behind && !scrim_) {
            auto* scrim = new QWidget(behind);
            scrim->setObjectName(QStringLiteral("alert-scrim"));
            scrim->setAttribute(Qt::WA_StyledBackground);
            QPalette palette = scrim->palette();
            palette.setColor(QPalette::Window, QColor(0, 0, 0, 96));
            scrim->setPalette(palette);
            scrim->setAutoFillBackground(true);
            scrim->setGeometry(behind->rect());
            scrim->show();
            scrim->raise();
            scrim_ = scrim;
        }
    } else if (event->type() == QEvent::Hide) {
        if (scrim_)
            scrim_->deleteLater();
        scrim_ = nullptr;
    }
    return false;
}

} // namespace tessary
