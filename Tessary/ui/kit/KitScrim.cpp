#include "Tessary/ui/kit/KitScrim.h"

#include "Tessary/ui/style/Metrics.h"

#include <QCoreApplication>
#include <QDialog>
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
    // The dimming covers the window behind at whatever size it takes meanwhile.
    if (scrim_ && watched == scrim_->parentWidget() && event->type() == QEvent::Resize) {
        scrim_->setGeometry(scrim_->parentWidget()->rect());
        return false;
    }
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
            behind->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Hide) {
        if (scrim_) {
            scrim_->parentWidget()->removeEventFilter(this);
            scrim_->hide();
            scrim_->deleteLater();
        }
        scrim_ = nullptr;
    }
    return false;
}

bool isInsideSheet(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return qobject_cast<const QDialog*>(window) && window->parentWidget();
}

KitSheetFit::KitSheetFit(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

std::optional<QSize> KitSheetFit::room(const QWidget* dialog)
{
    const QWidget* behind = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!behind || !behind->isVisible())
        return std::nullopt;
    return QSize(std::max(160, behind->width() - 2 * Metrics::sheetInset),
                 std::max(120, behind->height() - 2 * Metrics::sheetInset));
}

void KitSheetFit::fit(QDialog* dialog)
{
    const auto space = room(dialog);
    if (!space)
        return;
    const QSize now = dialog->size();
    const QSize fitted(std::min(now.width(), space->width()), std::min(now.height(), space->height()));
    if (fitted != now)
        dialog->resize(fitted);
}

bool KitSheetFit::eventFilter(QObject* watched, QEvent* event)
{
    // Before the dialog's own show handling, which centres it over its window at the size it has.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow())
            fit(dialog);
    }
    return false;
}

} // namespace tessary
