/*
 * Draws a call control as a filled disc with a symbol and a caption below. The constructor and
 * setFace() store the face, colours() picks its three colours from the state, and paintEvent()
 * draws from these, so a change of state only needs a repaint.
 */
#include "Tessary/features/voice/ui/ConversationCallButton.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"

#include <QEvent>
#include <QPainter>

namespace tessary {

namespace {
constexpr int circle = 80;
constexpr int gap = 10;

struct Colours {
    QColor icon;
    QColor fill;
    QColor border;
};

// `end` is tested first, so a selected end button stays red. Selection inverts the contrast: white
// on dark themes, the label colour on light ones.
Colours colours(bool end, bool selected, bool dark)
{
    const QColor primary = Palette::label().current();
    const auto white = [](double a) { return QColor::fromRgbF(1, 1, 1, a); };
    const auto black = [](double a) { return QColor::fromRgbF(0, 0, 0, a); };
    if (end)
        return {Qt::white, QColor(0xFF, 0x3B, 0x30), dark ? white(0.15) : black(0.06)};
    if (selected)
        return dark ? Colours{Qt::black, Qt::white, white(0.24)} : Colours{Qt::white, primary, black(0.06)};
    return dark ? Colours{Qt::white, white(0.14), white(0.24)} : Colours{primary, black(0.06), black(0.06)};
}
} // namespace

ConversationCallButton::ConversationCallButton(QString title, QString symbol, bool end, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), end_(end)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFont(MiniDesignText::font(TextStyle::body));
}

void ConversationCallButton::setFace(const QString& title, const QString& symbol, bool selected)
{
    setText(title);
    symbol_ = symbol;
    selected_ = selected;
    update();
}

QSize ConversationCallButton::sizeHint() const
{
    // Leaves 8 points on either side of the circle: 80 + 16 = 96 wide. With a caption font 20
    // high, the height is 80 + 10 + 20 = 110.
    return QSize(circle + 16, circle + gap + fontMetrics().height());
}

void ConversationCallButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // The opacity depends on the enabled state, so the button is painted again.
    if (event->type() == QEvent::EnabledChange)
        update();
}

void ConversationCallButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled control is drawn at 45 % opacity.
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    const Colours c = colours(end_, selected_, Theme::traits().dark);
    const QRectF disc((width() - circle) / 2.0, 0, circle, circle);
    p.setPen(Qt::NoPen);
    p.setBrush(c.fill);
    p.drawEllipse(disc);
    p.setPen(QPen(c.border, 1));
    p.setBrush(Qt::NoBrush);
    // Half a point inwards on each side keeps the 1-point border, which is centred on its path,
    // within the 80-point disc.
    p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    SystemSymbol::paint(p, disc, symbol_, c.icon, 28, true);
    p.setPen(Palette::primaryText().current());
    p.setFont(font());
    const QRectF caption(0, circle + gap, width(), height() - circle - gap);
    // A title wider than the button is cut with an ellipsis rather than spilling over.
    p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
}

} // namespace tessary
