#include "Tessary/ui/kit/MiniDesignEditorPage.h"

#include "Tessary/ui/kit/MiniDesignEditing.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

MiniDesignEditorPage::MiniDesignEditorPage(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), canvas_(new WatercolorCanvas(false, this)), scroll_(new QScrollArea(this))
{
    setMiniDesignEditing(this, true);
    // The form's own background stays clear so the canvas shows through.
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);

    // The form's margins stand inside the form width, around the content.
    auto* padded = new QWidget;
    auto* margins = new QVBoxLayout(padded);
    margins->setContentsMargins(20, 20, 20, 20);
    margins->addWidget(content_);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    // Rows keep their natural height; the page scrolls when they outgrow it.
    column->addWidget(readableWidth(padded, MiniDesignPageLayout::form), 0, Qt::AlignTop);
    scroll_->setWidget(form);
    form->setAutoFillBackground(false); // the scroll area turns it on
    canvas_->lower();
}

void MiniDesignEditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    canvas_->setGeometry(rect());
    scroll_->setGeometry(rect());
}

} // namespace tessary
