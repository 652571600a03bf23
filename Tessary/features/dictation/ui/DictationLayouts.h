#pragma once

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"

#include <QAbstractButton>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace tessary {

// A screen that is one page of `layout` filling it, titled `title`.
inline MiniAppDetailPage* fillWithPage(QWidget* screen, const QString& title, MiniDesignPageLayout layout)
{
    screen->setWindowTitle(title);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new MiniAppDetailPage(layout, screen);
    column->addWidget(page);
    return page;
}

// Asks before a destructive step: `run` follows only the action's own button; `slot` holds the
// question while it shows, and a second ask while it does is ignored.
inline void confirmDestructive(QWidget* owner, QPointer<KitAlert>& slot, const QString& title, const QString& action,
                               std::function<void()> run)
{
    if (slot)
        return;
    auto* alert = new KitAlert(title, QString(), owner);
    slot = alert;
    QAbstractButton* go = alert->addButton(action, KitAlert::Role::destructive);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    // The slot lives in `owner`, which this connection does not outlive.
    QObject::connect(alert, &QDialog::finished, owner, [&slot, alert, go, run = std::move(run)] {
        const bool chosen = alert->clickedButton() == go;
        slot = nullptr;
        alert->deleteLater();
        if (chosen)
            run();
    });
    alert->open();
}

} // namespace tessary
