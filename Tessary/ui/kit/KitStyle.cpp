#include "Tessary/ui/kit/KitStyle.h"

#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>

namespace tessary {

namespace {

// The thumb's place along the bar: its length follows the visible share, its start the value.
QRect sliderRect(const QStyleOptionSlider& bar)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const QRect groove = bar.rect;
    const int length = horizontal ? groove.width() : groove.height();
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int thumb = length;
    if (range > 0)
        thumb = int(std::clamp<qint64>(qint64(length) * bar.pageStep / (range + bar.pageStep),
                                       std::min(KitStyle::sliderMinimum, length), length));
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - thumb,
                                                      bar.upsideDown);
    return horizontal ? QRect(groove.x() + start, groove.y(), thumb, groove.height())
                      : QRect(groove.x(), groove.y() + start, groove.width(), thumb);
}

} // namespace

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return scrollBarExtent;
    case PM_ScrollBarSliderMin: return sliderMinimum;
    case PM_ScrollView_ScrollBarOverlap: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    // A click on the track moves the thumb there, as the desktop's own bars do.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return true;
    if (hint == SH_ScrollBar_ContextMenu)
        return false;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                               const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect groove = bar->rect;
    const QRect thumb = sliderRect(*bar);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    switch (subControl) {
    case SC_ScrollBarGroove: return groove;
    case SC_ScrollBarSlider: return thumb;
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(groove.topLeft(), QPoint(thumb.left() - 1, groove.bottom()))
                          : QRect(groove.topLeft(), QPoint(groove.right(), thumb.top() - 1));
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(QPoint(thumb.right() + 1, groove.top()), groove.bottomRight())
                          : QRect(QPoint(groove.left(), thumb.bottom() + 1), groove.bottomRight());
    default: return {}; // no arrows, no first and last buttons
    }
}

QStyle::SubControl KitStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                   const QPoint& position, const QWidget* widget) const
{
    if (control != CC_ScrollBar || !qstyleoption_cast<const QStyleOptionSlider*>(option))
        return QProxyStyle::hitTestComplexControl(control, option, position, widget);
    for (const SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage})
        if (subControlRect(control, option, part, widget).contains(position))
            return part;
    return SC_None;
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return; // nothing to scroll: no thumb at all
    const bool active = (bar->state & State_MouseOver) || (bar->activeSubControls & SC_ScrollBarSlider)
                        || (bar->state & State_Sunken);
    QColor ink = Palette::secondaryText().current();
    ink.setAlphaF(active ? 0.62 : 0.38);
    const QRectF thumb = QRectF(sliderRect(*bar)).adjusted(3, 3, -3, -3);
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // A framed text field: one rounded outline over the surface, the accent's while it has the focus.
    if (element == PE_PanelLineEdit && option) {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && frame->lineWidth > 0) {
            const bool focused = option->state & State_HasFocus;
            const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(focused ? Palette::accent().current() : Palette::controlOutline().current(), 1));
            painter->setBrush(option->palette.base());
            painter->drawRoundedRect(box, 10, 10);
            painter->restore();
            return;
        }
    }
    if (element == PE_FrameLineEdit)
        return; // drawn with the panel above
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The thumb brightens under the pointer.
    if (qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

} // namespace tessary
