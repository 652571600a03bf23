/*
 * Drives the reads of work-tool pages by their visibility and stacks those pages under one bar.
 * Pushing, popping and a page's barChanged all end in syncBar, which derives the bar from the top
 * page and the depth. Pages start and stop their own reads through show and hide events, so
 * switching the current page is enough to move the reading along.
 */
#include "Tessary/features/worktools/ui/WorkToolStack.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/miniapp/MiniAppStackBar.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace tessary {

void WorkToolPage::runKeyed()
{
    // Visibility is tested first, so a hidden page leaves its key unmoved and starts nothing.
    if (isVisible() && task_.moveTo(readKey()))
        read(false, task_.token());
}

CancellationToken WorkToolPage::pageToken(const QString& cursor)
{
    paging_.moveTo(cursor);
    return paging_.token();
}

void WorkToolPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Stopping first makes runKeyed read even when the key is the same as before the page was
    // hidden.
    task_.stop();
    runKeyed();
}

void WorkToolPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    task_.stop();
    paging_.stop();
}

WorkToolStack::WorkToolStack(WorkToolPage* root, QString manageLabel, std::function<QWidget*(QWidget*)> manage,
                             QWidget* parent)
    : QWidget(parent), makeManage_(std::move(manage))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const MiniAppStackBar bar(this);
    back_ = bar.back;
    title_ = bar.title;
    manage_ = new QToolButton(bar.bar);
    manage_->setAutoRaise(true);
    setSymbolIcon(manage_, QStringLiteral("ellipsis.circle"), Palette::label(), 16);
    manage_->setAccessibleName(manageLabel);
    manage_->setToolTip(manageLabel);
    bar.layout->addWidget(manage_);
    layout->addWidget(bar.bar);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);
    connect(back_, &QPushButton::clicked, this, &WorkToolStack::pop);
    connect(manage_, &QToolButton::clicked, this, &WorkToolStack::openConnectionPage);
    root->setParent(pages_);
    pages_->addWidget(root);
    connect(root, &WorkToolPage::barChanged, this, &WorkToolStack::syncBar);
    // Comes last, as it uses the bar's controls and the page stack set up above.
    syncBar();
}

WorkToolStack* WorkToolStack::of(const QWidget* widget)
{
    // The search starts at the parent, so a stack passed in finds the one around it, not itself.
    for (QObject* o = widget ? widget->parent() : nullptr; o; o = o->parent())
        if (auto* stack = qobject_cast<WorkToolStack*>(o))
            return stack;
    return nullptr;
}

void WorkToolStack::push(QWidget* page)
{
    if (!page)
        return;
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    if (auto* p = qobject_cast<WorkToolPage*>(page))
        connect(p, &WorkToolPage::barChanged, this, &WorkToolStack::syncBar);
    syncBar();
}

void WorkToolStack::pop()
{
    // The first screen is never popped.
    if (pages_->count() < 2)
        return;
    if (auto* p = qobject_cast<WorkToolPage*>(top()); p && !p->allowsBack())
        return;
    QWidget* page = top();
    pages_->removeWidget(page);
    // Removal leaves the page a child of the stacked widget, so it must be hidden and deleted
    // here. Hiding also stops a work-tool page's reads, and the deferred deletion lets a pop that
    // began in the page's own code return first.
    page->hide();
    page->deleteLater();
    // The page below is the last one: of three pages two remain, and index 1 is shown.
    pages_->setCurrentIndex(pages_->count() - 1);
    syncBar();
}

QWidget* WorkToolStack::top() const
{
    return pages_->currentWidget();
}

int WorkToolStack::depth() const
{
    return pages_->count();
}

QString WorkToolStack::title() const
{
    return title_->text();
}

void WorkToolStack::openConnectionPage()
{
    if (makeManage_)
        push(makeManage_(pages_));
}

void WorkToolStack::syncBar()
{
    auto* page = qobject_cast<WorkToolPage*>(top());
    title_->setText(page ? page->title() : QString());
    // A page that is no WorkToolPage has an empty title and can always be left. At depth 2 with a
    // page that forbids leaving, neither the back control nor the manage button shows.
    back_->setVisible(depth() > 1 && (!page || page->allowsBack()));
    manage_->setVisible(depth() == 1);
}

void WorkToolStack::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again after the mini app was put away: the first screen refreshes once.
    if (std::exchange(wasHidden_, false))
        if (auto* root = qobject_cast<WorkToolPage*>(pages_->widget(0)))
            root->refresh();
}

void WorkToolStack::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, such as a minimised window, and cause no
    // refresh on return.
    if (!event->spontaneous())
        wasHidden_ = true;
}

} // namespace tessary
