#include "Tessary/ui/kit/KitStyle.h"

#include "Tessary/ui/kit/BoxedFieldLook.h"
#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/KitFieldControl.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WheelPassThrough.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <optional>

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
    const int start =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - thumb, bar.upsideDown);
    return horizontal ? QRect(groove.x() + start, groove.y(), thumb, groove.height())
                      : QRect(groove.x(), groove.y() + start, groove.width(), thumb);
}

// From a framed field's edge to its text: a boxed field's own margin inside its outline.
int fieldInset(const QWidget* field)
{
    const std::optional<BoxedFieldLook> boxed = BoxedFieldLook::of(field);
    return boxed ? boxed->horizontalPadding + 1 : KitStyle::fieldPadding;
}

// Whether a control drawn from this option shows the focus ring: a widget as the kit follows its focus;
// without one, as the option says.
bool focusShown(const QStyleOption& option, const QWidget* widget)
{
    if (widget)
        return KitFocusRing::shows(widget);
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

constexpr int menuItemHeight = 30;
constexpr int menuPadding = 6;
constexpr int menuIconSide = 16;

QColor dimmed(QColor colour, bool enabled)
{
    if (!enabled)
        colour.setAlphaF(colour.alphaF() * Metrics::disabledOpacity);
    return colour;
}

// The kit's button look for a push button's state: a default button prominent, a flat one bare
// until pointed at, any other on the surface with a hairline.
struct ButtonLook {
    std::optional<QColor> fill;
    std::optional<QColor> outline;
    QColor ink;
};

ButtonLook buttonLook(const QStyleOptionButton& button)
{
    const bool enabled = button.state & QStyle::State_Enabled;
    const bool down = button.state & (QStyle::State_Sunken | QStyle::State_On);
    const bool hovered = button.state & QStyle::State_MouseOver;
    ButtonLook look;
    if (button.features & QStyleOptionButton::Flat) {
        if (enabled && (down || hovered))
            look.fill = Palette::softFill().current();
        look.ink = dimmed(Palette::label().current(), enabled);
    } else if (button.features & QStyleOptionButton::DefaultButton) {
        look.fill = dimmed(Palette::accent().current(), enabled);
        look.ink = dimmed(Palette::onAccent().current(), enabled);
    } else {
        look.fill = (enabled && down) ? Palette::softFill().current() : Palette::surface().current();
        look.outline = dimmed(Palette::controlOutline().current(), enabled);
        look.ink = dimmed(Palette::label().current(), enabled);
    }
    if (down && look.fill && !(button.features & QStyleOptionButton::Flat))
        look.fill = look.fill->darker(108);
    return look;
}

void fillRounded(QPainter* painter, const QRectF& box, double radius, const std::optional<QColor>& fill,
                 const std::optional<QColor>& outline)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(outline ? QPen(*outline, 1) : QPen(Qt::NoPen));
    painter->setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

// A framed field's box: one rounded outline over its fill.
void drawFieldPanel(QPainter* painter, const QRectF& rect, const QColor& fill, const QColor& outline, double radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(outline, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

// The column of a picker's or a spin box's chevrons, in the framed field's look (KitFieldControl).
constexpr int fieldChevronWidth = 16;
constexpr double fieldRadius = 10;

// A picker's or a spin box's box: the framed text field's, the accent's outline while it has the focus.
void drawFieldControlPanel(QPainter* painter, const QStyleOption& option, const QWidget* widget)
{
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool focused = option.state & QStyle::State_HasFocus;
    const QColor outline = focused ? Palette::accent().current() : Palette::controlOutline().current();
    drawFieldPanel(painter, option.rect, option.palette.base().color(), dimmed(outline, enabled), fieldRadius);
    if (focusShown(option, widget))
        KitFocusRing::paint(*painter, option.rect, fieldRadius);
}

QRect fieldControlRect(QStyle::ComplexControl control, const QStyleOptionComplex& option, QStyle::SubControl subControl)
{
    const QRect r = option.rect;
    const int inset = KitStyle::fieldPadding;
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(&option);
    const bool chevrons = control == QStyle::CC_ComboBox || !spin || spin->buttonSymbols != QAbstractSpinBox::NoButtons;
    const QRect column(r.right() - inset - fieldChevronWidth + 1, r.top() + 3, fieldChevronWidth, r.height() - 6);
    const int textRight = chevrons ? column.left() - 4 : r.right() - inset;
    const QRect text(QPoint(r.left() + inset, r.top() + 1), QPoint(textRight, r.bottom() - 1));
    QRect out;
    if (control == QStyle::CC_ComboBox) {
        switch (subControl) {
        case QStyle::SC_ComboBoxFrame:
        case QStyle::SC_ComboBoxListBoxPopup: out = r; break;
        case QStyle::SC_ComboBoxEditField: out = text; break;
        case QStyle::SC_ComboBoxArrow: out = column; break;
        default: break;
        }
    } else {
        const int half = column.height() / 2;
        switch (subControl) {
        case QStyle::SC_SpinBoxFrame: out = r; break;
        case QStyle::SC_SpinBoxEditField: out = text; break;
        case QStyle::SC_SpinBoxUp:
            out = chevrons ? QRect(column.left(), column.top(), column.width(), half) : QRect();
            break;
        case QStyle::SC_SpinBoxDown:
            out =
                chevrons ? QRect(column.left(), column.top() + half, column.width(), column.height() - half) : QRect();
            break;
        default: break;
        }
    }
    return QStyle::visualRect(option.direction, r, out);
}

// Around a switch's track, for its focus ring.
constexpr int switchRingRoom = 3;

// A check box as the kit's switch: a track in the accent when on, a white knob at its end, the focus ring
// round the track.
void drawSwitch(QPainter* painter, const QStyleOption& option, const QWidget* widget)
{
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool on = option.state & QStyle::State_On;
    const bool partly = option.state & QStyle::State_NoChange;
    const QSizeF size(KitStyle::switchSize);
    const QRectF track(QPointF(option.rect.x() + switchRingRoom, option.rect.center().y() - size.height() / 2 + 0.5),
                       size);
    const double radius = track.height() / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(
        dimmed(on || partly ? Palette::accent().current() : Palette::controlOutline().current(), enabled));
    painter->drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    const double x = on ? track.right() - 2 - knob : partly ? track.center().x() - knob / 2 : track.left() + 2;
    painter->setBrush(dimmed(QColor(Qt::white), enabled));
    painter->drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    painter->restore();
    if (focusShown(option, widget))
        KitFocusRing::paint(*painter, track.adjusted(-switchRingRoom, -switchRingRoom, switchRingRoom, switchRingRoom),
                            radius + switchRingRoom);
}

void drawMenuItem(QPainter* painter, const QStyleOptionMenuItem& item)
{
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = item.rect.center().y();
        painter->fillRect(QRect(item.rect.left() + menuPadding, y, item.rect.width() - 2 * menuPadding, 1),
                          Palette::separator().current());
        return;
    }
    const bool enabled = item.state & QStyle::State_Enabled;
    const bool selected = enabled && (item.state & QStyle::State_Selected);
    if (selected)
        fillRounded(painter, QRectF(item.rect).adjusted(2, 1, -2, -1), 7, Palette::softFill().current(), std::nullopt);
    const QColor ink = dimmed(Palette::label().current(), enabled);
    QRect text = item.rect.adjusted(menuPadding + 4, 0, -(menuPadding + 4), 0);
    if (item.maxIconWidth > 0 || item.checkType != QStyleOptionMenuItem::NotCheckable) {
        const QRect mark(text.left(), item.rect.center().y() - menuIconSide / 2, menuIconSide, menuIconSide);
        if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked)
            SystemSymbol::paint(*painter, mark, QStringLiteral("checkmark"), ink, SystemSymbol::points(menuIconSide));
        else if (!item.icon.isNull())
            item.icon.paint(painter, mark, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        text.setLeft(mark.right() + 9);
    }
    QString label = item.text;
    QString shortcut;
    if (const qsizetype tab = label.indexOf(u'\t'); tab >= 0) {
        shortcut = label.mid(tab + 1);
        label.truncate(tab);
    }
    painter->save();
    painter->setFont(item.font);
    painter->setPen(ink);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic | Qt::TextSingleLine, label);
    if (!shortcut.isEmpty()) {
        painter->setPen(dimmed(Palette::secondaryLabel().current(), enabled));
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, shortcut);
    }
    painter->restore();
    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        const QRect arrow(item.rect.right() - menuPadding - 12, item.rect.center().y() - 6, 12, 12);
        SystemSymbol::paint(*painter, arrow, QStringLiteral("chevron.right"), ink, SystemSymbol::points(12));
    }
}

} // namespace

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return scrollBarExtent;
    case PM_ScrollBarSliderMin: return sliderMinimum;
    // The bar lies over the view's edge: a page keeps its width, and its column its place, as the bar comes.
    case PM_ScrollView_ScrollBarOverlap: return scrollBarExtent;
    case PM_IndicatorWidth: return switchSize.width() + 2 * switchRingRoom;
    case PM_IndicatorHeight: return switchSize.height() + 2 * switchRingRoom;
    case PM_CheckBoxLabelSpacing: return 10;
    case PM_MenuPanelWidth: return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin: return menuPadding - 1;
    case PM_SubMenuOverlap: return 0;
    // The focus ring round a button stands off its edge.
    case PM_FocusFrameHMargin:
    case PM_FocusFrameVMargin: return KitFocusRing::room;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    // A click on the track moves the thumb there, as the desktop's own bars do.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return true;
    if (hint == SH_ScrollBar_ContextMenu)
        return false;
    // Over the page, so no neighbour covers the ring round a button; a ring with round corners is not cut
    // to a rectangular band.
    if (hint == SH_FocusFrame_AboveWidget)
        return true;
    if (hint == SH_FocusFrame_Mask)
        return false;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                               const QWidget* widget) const
{
    if ((control == CC_ComboBox || control == CC_SpinBox) && option && KitFieldControl::isOne(widget))
        return fieldControlRect(control, *option, subControl);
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
    // A button that opens its menu on a click is its own symbol: the platform's small arrow in the corner
    // only marks a menu hidden behind a long press or a split part.
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    const auto* toolButton = qobject_cast<const QToolButton*>(widget);
    if (control == CC_ToolButton && tool && (tool->features & QStyleOptionToolButton::HasMenu)
        && !(tool->subControls & SC_ToolButtonMenu) && toolButton
        && toolButton->popupMode() == QToolButton::InstantPopup) {
        QStyleOptionToolButton bare = *tool;
        bare.features &= ~QStyleOptionToolButton::HasMenu;
        QProxyStyle::drawComplexControl(control, &bare, painter, widget);
        return;
    }
    if ((control == CC_ComboBox || control == CC_SpinBox) && option && KitFieldControl::isOne(widget)) {
        drawFieldControlPanel(painter, *option, widget);
        const bool enabled = option->state & State_Enabled;
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        const auto chevron = [&](SubControl part, const char* name, bool can) {
            const QRect box = subControlRect(control, option, part, widget);
            if (!box.isEmpty())
                SystemSymbol::paint(*painter, box, QString::fromLatin1(name),
                                    dimmed(Palette::secondaryLabel().current(), enabled && can),
                                    SystemSymbol::points(control == CC_ComboBox ? 12 : 10));
        };
        if (control == CC_ComboBox)
            chevron(SC_ComboBoxArrow, "chevron.down", true);
        else if (spin) {
            chevron(SC_SpinBoxUp, "chevron.up", spin->stepEnabled & QAbstractSpinBox::StepUpEnabled);
            chevron(SC_SpinBoxDown, "chevron.down", spin->stepEnabled & QAbstractSpinBox::StepDownEnabled);
        }
        return;
    }
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return; // nothing to scroll: no thumb at all
    const bool active =
        (bar->state & State_MouseOver) || (bar->activeSubControls & SC_ScrollBarSlider) || (bar->state & State_Sunken);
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
            // A boxed field keeps the outline its owner chose; any other takes the accent's with the focus.
            const std::optional<BoxedFieldLook> boxed = BoxedFieldLook::of(widget);
            const bool focused = option->state & State_HasFocus;
            const QColor outline = boxed     ? boxed->outline.current()
                                   : focused ? Palette::accent().current()
                                             : Palette::controlOutline().current();
            const double radius = boxed ? boxed->radius : fieldRadius;
            drawFieldPanel(painter, option->rect, option->palette.base().color(), outline, radius);
            if (focusShown(*option, widget))
                KitFocusRing::paint(*painter, option->rect, radius);
            return;
        }
    }
    if (element == PE_FrameLineEdit)
        return; // drawn with the panel above
    if (element == PE_IndicatorCheckBox && option) {
        drawSwitch(painter, *option, widget);
        return;
    }
    if (element == PE_PanelButtonTool && option) {
        // A tool button is a bare symbol until it is pointed at, pressed or on.
        const bool enabled = option->state & State_Enabled;
        if (enabled && (option->state & (State_MouseOver | State_Sunken | State_On)))
            fillRounded(painter, option->rect, 8, Palette::softFill().current(), std::nullopt);
        return;
    }
    if ((element == PE_PanelMenu || element == PE_FrameMenu) && option) {
        // Square: a menu is a window of its own, and without a compositor its corners could not be clear.
        painter->save();
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, Palette::elevatedSurface().current());
        painter->setPen(Palette::border().current());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton*>(widget))
        return; // the kit's ring goes round buttons and switches (KitFocusRing)
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    if (element == CE_PushButtonBevel) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const ButtonLook look = buttonLook(*button);
            const double radius = std::min(option->rect.height() / 2.0, 12.0);
            fillRounded(painter, option->rect, radius, look.fill, look.outline);
            return;
        }
    }
    if (element == CE_PushButtonLabel) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton inked = *button;
            const QColor ink = buttonLook(*button).ink;
            inked.palette.setColor(QPalette::ButtonText, ink);
            inked.palette.setColor(QPalette::Disabled, QPalette::ButtonText, ink);
            QProxyStyle::drawControl(element, &inked, painter, widget);
            return;
        }
    }
    if (element == CE_ComboBoxLabel && KitFieldControl::isOne(widget)) {
        if (const auto* picker = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            // The choice, or the hint while there is none, as a text field writes its text.
            const QRect text = subControlRect(CC_ComboBox, picker, SC_ComboBoxEditField, widget);
            const auto* box = qobject_cast<const QComboBox*>(widget);
            const bool hint = box && box->currentIndex() < 0;
            const QColor ink = hint ? picker->palette.placeholderText().color() : picker->palette.text().color();
            painter->save();
            painter->setPen(dimmed(ink, picker->state & State_Enabled));
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              painter->fontMetrics().elidedText(picker->currentText, Qt::ElideRight, text.width()));
            painter->restore();
            return;
        }
    }
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            drawMenuItem(painter, *item);
            return;
        }
    }
    if (element == CE_MenuEmptyArea || element == CE_MenuHMargin || element == CE_MenuVMargin)
        return; // the panel is drawn whole
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const
{
    if (type == CT_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return {size.width(), 2 * menuPadding + 1};
            const QFontMetrics metrics(item->font);
            // The shortcut's column is added by the menu itself.
            const QString label = item->text.left(item->text.indexOf(u'\t')).remove(u'&');
            int width = metrics.horizontalAdvance(label) + 2 * (menuPadding + 4) + 16;
            if (item->maxIconWidth > 0 || item->checkType != QStyleOptionMenuItem::NotCheckable)
                width += menuIconSide + 9;
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
                width += 16;
            return {std::max(width, 160), std::max(menuItemHeight, metrics.height() + 10)};
        }
    }
    // A picker or a spin box in the field's look: its text inside the field's padding and chevrons.
    if ((type == CT_ComboBox || type == CT_SpinBox) && KitFieldControl::isOne(widget))
        return {size.width() + 2 * fieldPadding + fieldChevronWidth + 4, std::max(size.height() + 12, fieldHeight)};
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Buttons take the kit's height at least, so they are easy to hit.
    if (type == CT_PushButton)
        result.setHeight(std::max(result.height(), 32));
    if (type == CT_LineEdit) {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && frame->lineWidth > 0)
            result = QSize(result.width() + 2 * fieldInset(widget), std::max(result.height(), fieldHeight));
    }
    return result;
}

QRect KitStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    // The text of a framed field keeps clear of its rounded outline.
    if (element == SE_LineEditContents) {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && frame->lineWidth > 0) {
            const int inset = fieldInset(widget);
            return option->rect.adjusted(inset, 1, -inset, -1);
        }
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QIcon KitStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        return SystemSymbol::icon(QStringLiteral("chevron.right"), Palette::label().current(),
                                  SystemSymbol::points(menuIconSide));
    case SP_ToolBarVerticalExtensionButton:
        return SystemSymbol::icon(QStringLiteral("chevron.down"), Palette::label().current(),
                                  SystemSymbol::points(menuIconSide));
    default: return QProxyStyle::standardIcon(icon, option, widget);
    }
}

void KitStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The thumb brightens under the pointer; so do buttons and switches.
    if (qobject_cast<QScrollBar*>(widget) || qobject_cast<QAbstractButton*>(widget))
        widget->setAttribute(Qt::WA_Hover);
    // The focus ring, unless the control draws its own: fields in the kit's look draw it with their box and
    // switches round their track; text areas and pages that scroll have it inside their edge; any other
    // button or picker has it round it.
    if (!KitFocusRing::followed(widget)) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
            || qobject_cast<QCheckBox*>(widget) || KitFieldControl::isOne(widget))
            KitFocusRing::follow(widget);
        else if (qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)
                 || qobject_cast<QScrollArea*>(widget))
            KitFocusRing::ringOver(widget);
        else if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget)
                 || qobject_cast<QComboBox*>(widget))
            KitFocusRing::ringAround(widget, 12);
        else if (qobject_cast<QAbstractButton*>(widget))
            KitFocusRing::ringAround(widget, KitFocusRing::byShape);
    }
    if (qobject_cast<QMenu*>(widget))
        widget->setFont(MiniDesignText::font(TextStyle::subheadline));
    // Pickers and spin boxes sit in pages that scroll: a wheel passing over one scrolls the page and
    // changes nothing until the field has the focus.
    if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
        passWheelUnlessFocused(widget);
}

} // namespace tessary
