/*
 * Chooses one page from the link's route at construction, then ties a cancellable status read to
 * the view's visibility. Showing starts a read, hiding or destruction cancels it, and a new
 * session restarts it while the view is visible.
 */
#include "Tessary/features/connections/ui/NativeConnectionSetupView.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

NativeConnectionSetupView::NativeConnectionSetupView(NativeSetupLink link,
                                                     std::function<void(CancellationToken)> readStatuses, Pages pages,
                                                     QWidget* parent)
    : QWidget(parent), link_(std::move(link)), readStatuses_(std::move(readStatuses)),
      route_(NativeConnectionSetupRoute::of(link_))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty factory leaves page_ null, just as Kind::none does, and the layout then gets only a
    // stretch.
    switch (route_.kind) {
    case NativeConnectionSetupRoute::Kind::sms: page_ = pages.sms ? pages.sms(this) : nullptr; break;
    case NativeConnectionSetupRoute::Kind::mailbox: page_ = pages.mailbox ? pages.mailbox(this) : nullptr; break;
    case NativeConnectionSetupRoute::Kind::service:
        page_ = pages.connection ? pages.connection(*route_.service, this) : nullptr;
        break;
    case NativeConnectionSetupRoute::Kind::none: break;
    }
    if (page_)
        layout->addWidget(page_);
    else
        layout->addStretch();
}

NativeConnectionSetupView::~NativeConnectionSetupView()
{
    running_.cancel();
}

void NativeConnectionSetupView::sessionChanged()
{
    if (isVisible())
        refresh();
}

void NativeConnectionSetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They neither start a read here nor cancel one in hideEvent().
    if (!event->spontaneous())
        refresh();
}

void NativeConnectionSetupView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        running_.cancel();
}

void NativeConnectionSetupView::refresh()
{
    // One refresh at a time: a newer session's replaces the one under way.
    running_.cancel();
    // The old token has just been cancelled, so the next read needs a fresh one.
    running_ = CancellationToken();
    ++refreshes_;
    if (readStatuses_)
        readStatuses_(running_);
}

} // namespace tessary
