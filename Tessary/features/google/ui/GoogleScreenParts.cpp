/*
 * Supplies parts shared by the Google screens: the foreground signal, a page with a bar item, and
 * list styling. State changes reach announce, which emits activated on entry into the active
 * state, and onForeground turns that into an action for a visible screen. The application object
 * must exist before the first call of shared(), whose constructor connects to it.
 */
#include "Tessary/features/google/ui/GoogleScreenParts.h"

#include "Tessary/ui/kit/MiniDesignPageLayout.h"

#include <QAbstractScrollArea>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessary {

ApplicationForeground::ApplicationForeground() : state_(QGuiApplication::applicationState())
{
    followApplication(true);
}

void ApplicationForeground::followApplication(bool follow)
{
    // Disconnecting first keeps a second call with true from connecting twice and announcing one
    // change twice.
    disconnect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ApplicationForeground::announce);
    if (follow)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ApplicationForeground::announce);
}

ApplicationForeground& ApplicationForeground::shared()
{
    static ApplicationForeground* foreground = new ApplicationForeground;
    return *foreground;
}

void ApplicationForeground::announce(Qt::ApplicationState state)
{
    // Inactive to active emits; active to active does not, so a repeated state triggers no action.
    const bool entered = state == Qt::ApplicationActive && state_ != Qt::ApplicationActive;
    state_ = state;
    if (entered)
        emit activated();
}

GoogleReadPage::GoogleReadPage(MiniAppRead* read, QString title, QWidget* parent)
    : MiniAppPage(read, parent), title_(std::move(title))
{
}

void GoogleReadPage::setBarItem(QWidget* item)
{
    barItem_ = item;
    if (item)
        item->setParent(this);
    emit barChanged();
}

void onForeground(QWidget* screen, std::function<void()> action)
{
    QObject::connect(&ApplicationForeground::shared(), &ApplicationForeground::activated, screen,
                     [screen, action = std::move(action)] {
                         // A hidden screen misses the action; it is not kept for later.
                         if (screen->isVisible())
                             action();
                     });
}

QVBoxLayout* listColumnLayout(QWidget* page)
{
    QVBoxLayout* layout = pageColumn(page, MiniDesignPageLayout::list);
    layout->setContentsMargins(24, 8, 24, 0);
    return layout;
}

void onPage(QAbstractScrollArea* list)
{
    list->setFrameShape(QFrame::NoFrame);
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
}

bool atEnd(const QScrollBar* bar)
{
    // Also true when the whole list fits, since value and maximum are then equal.
    return bar->value() == bar->maximum();
}

} // namespace tessary
