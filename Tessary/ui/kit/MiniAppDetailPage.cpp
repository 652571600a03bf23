/*
 * Lays a scrolling column over a background canvas, and wraps rows so that they act as buttons.
 * The canvas belongs to no layout, so resizeEvent() sizes it by hand, while outer_ stacks the
 * scroll area and a bar added later. A row button paints just its wash and focus ring; the row,
 * being a child widget, then draws itself on top.
 */
#include "Tessary/ui/kit/MiniAppDetailPage.h"

#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

MiniAppDetailPage::MiniAppDetailPage(MiniDesignPageLayout layout, QWidget* parent)
    : QWidget(parent), canvas_(new WatercolorCanvas(false, this)), scroll_(new QScrollArea(this))
{
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);

    // The padding stands inside the kind's width.
    auto* content = new QWidget;
    column_ = paddedColumn(content, {24, 24, 24, 24}, 28);
    auto* form = new QWidget;
    auto* padding = flatColumn(form, 0);
    padding->addWidget(readableWidth(content, layout), 0, Qt::AlignTop);
    // The stretch takes the height left over, so short content stays at the top.
    padding->addStretch(1);
    scroll_->setWidget(form);
    // Has to follow setWidget(), which turns the widget's background fill on; a filled form would
    // hide the canvas.
    form->setAutoFillBackground(false);

    outer_ = flatColumn(this, 0);
    outer_->addWidget(scroll_, 1);
    canvas_->lower();
}

void MiniAppDetailPage::setBottomBar(QWidget* bar)
{
    // The scroll area holds the layout's one stretch, so the bar keeps its own height and the
    // content scrolls in the rest.
    bar->setParent(this);
    outer_->addWidget(bar);
}

void MiniAppDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    canvas_->setGeometry(rect());
}

KitRowButton::KitRowButton(QWidget* row, QWidget* parent) : QAbstractButton(parent), row_(row)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt send the hover events that event() turns into repaints.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    KitFocusRing::follow(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    row_->setParent(this);
    // The button takes the clicks; the row only shows.
    row_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(row_);
}

// The layout's margins count too: a row 40 high gives a button 44 high.
QSize KitRowButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize KitRowButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

bool KitRowButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void KitRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // isDown() is also true while the Space key holds the button, so the wash answers the keyboard
    // without a hover.
    if (isDown() || underMouse()) {
        QColor wash = Palette::primaryText().current();
        wash.setAlphaF(isDown() ? 0.10 : 0.05);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, wash);
    }
    KitFocusRing::paintIfShown(painter, this, rect(), 10);
}

QWidget* kitDivider(QWidget* parent)
{
    // Painted, so the line takes the separator of the appearance it is drawn in.
    auto* line = new KitPanel(Palette::separator(), 0, false, parent);
    line->setFixedHeight(1);
    return line;
}

} // namespace tessary
