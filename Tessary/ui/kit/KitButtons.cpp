#include "Tessary/ui/kit/KitButtons.h"

#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"

#include <QPainter>

namespace tessary {

namespace {
}

KitSymbolButton::KitSymbolButton(QString symbol, TextStyle style, DynamicColour colour, int side, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), style_(style), colour_(std::move(colour)), side_(side)
{
    setFixedSize(side_, side_);
    setCursor(Qt::PointingHandCursor);
}

void KitSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity((isEnabled() ? 1.0 : Metrics::disabledOpacity) * (isDown() ? 0.6 : 1.0));
    SystemSymbol::paint(p, rect(), symbol_, colour_.current(), MiniDesignText::pointSize(style_));
}

KitTextButton::KitTextButton(const QString& title, const QFont& font, int minimumHeight, int minimumWidth,
                             QWidget* parent)
    : QAbstractButton(parent), minimumHeight_(minimumHeight), minimumWidth_(minimumWidth)
{
    setText(title);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize KitTextButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(std::max(minimumWidth_, fm.horizontalAdvance(text()) + 2), std::max(minimumHeight_, fm.height()));
}

void KitTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity((isEnabled() ? 1.0 : Metrics::disabledOpacity) * (isDown() ? 0.6 : 1.0));
    p.setPen(Palette::kitInk().current());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tessary
