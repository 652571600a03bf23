/*
 * Stacks a scroll area over a fixed bar, each wrapped to the form width, and paints the
 * watercolour canvas behind both.
 */
#include "Tessary/features/onboarding/ui/OnboardingScrollLayout.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/onboarding/OnboardingStyle.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

OnboardingScrollLayout::OnboardingScrollLayout(QWidget* content, QWidget* bottomBar, QWidget* parent)
    : QWidget(parent), bar_(bottomBar)
{
    auto* layout = paddedColumn(this, {0, 0, 0, OnboardingStyle::barBottomSpace}, 0);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the page grow to the viewport's height, which gives the stretches in short content room
    // to work.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas shows through: the viewport and the page it scrolls draw no background of their own.
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(readableWidth(content, MiniDesignPageLayout::form));
    // Must follow setWidget, which turns the page's background filling on; set earlier, it would
    // be undone and the canvas covered.
    scroll_->widget()->setAutoFillBackground(false);
    // Only the scroll area stretches, so the bar keeps its own height.
    layout->addWidget(scroll_, 1);
    layout->addWidget(readableWidth(bottomBar, MiniDesignPageLayout::form));
}

void OnboardingScrollLayout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

} // namespace tessary
