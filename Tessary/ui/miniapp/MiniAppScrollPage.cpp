/*
 * Wraps a detail page so that it fills the whole widget, and forwards content, scroll area and
 * bottom bar access to it. Callers fill column(), and call clearContent before filling it again.
 */
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QLayoutItem>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessary {

MiniAppScrollPage::MiniAppScrollPage(MiniDesignPageLayout layout, MiniAppRead* read, QWidget* parent)
    : MiniAppPage(read, parent), page_(new MiniAppDetailPage(layout, this))
{
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(page_);
    makeSeeThrough(page_->scrollArea());
}

QVBoxLayout* MiniAppScrollPage::column() const
{
    return page_->column();
}

QScrollArea* MiniAppScrollPage::scrollArea() const
{
    return page_->scrollArea();
}

void MiniAppScrollPage::setBottomBar(QWidget* bar)
{
    page_->setBottomBar(bar);
}

void MiniAppScrollPage::clearContent()
{
    emptyLayout(page_->column());
    // The scroll bar would otherwise keep its old position, and content rebuilt straight away
    // could open partway down.
    page_->scrollArea()->verticalScrollBar()->setValue(0);
}

} // namespace tessary
