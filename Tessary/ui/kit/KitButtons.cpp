/*
 * Draws the kit's buttons by hand and gives each its focus ring as it is constructed. Painting
 * asks the stored colours for their current value, so a new appearance needs only a repaint, and
 * it dims a disabled or pressed button through the painter's opacity. The setters store a value
 * and ask for a repaint, and for a new layout too where the size hint depends on it. A text
 * button's size hint and its painting count the same symbol side and gap; change them together, or
 * the words no longer fit.
 */
#include "Tessary/ui/kit/KitButtons.h"

#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"

#include <QPainter>

#include <cmath>

namespace tessary {

namespace {

// Between a text button's symbol and its text.
constexpr int symbolGap = 6;

} // namespace

KitSymbolButton::KitSymbolButton(QString symbol, TextStyle style, DynamicColour colour, int side, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), style_(style), colour_(std::move(colour)), side_(side)
{
    setFixedSize(side_, side_);
    setCursor(Qt::PointingHandCursor);
    KitFocusRing::ringAround(this, KitFocusRing::roundEnds);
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
    // The minimum size hint is the size hint as well, so a layout neither stretches the button nor
    // squeezes its words.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Round its words: the kit's text buttons have no shape of their own.
    KitFocusRing::ringAround(this, 8);
}

KitTextButton* kitBackButton(const QString& to, QWidget* parent, std::optional<DynamicColour> ink)
{
    auto* back = new KitTextButton(to, MiniDesignText::font(TextStyle::body), Metrics::barItemHeight, 0, parent);
    back->setSymbol(QStringLiteral("chevron.left"));
    back->setInk(ink.value_or(Palette::kitInk()));
    // Must be set before kitBackTo(), which compares the words with this name: "Back" leaves the
    // description empty, "Library" becomes the description.
    back->setAccessibleName(QStringLiteral("Back"));
    kitBackTo(back, to);
    return back;
}

void kitBackTo(KitTextButton* back, const QString& to)
{
    back->setText(to);
    back->setAccessibleDescription(to == back->accessibleName() ? QString() : to);
}

void KitTextButton::setInk(DynamicColour ink, std::optional<DynamicColour> disabled)
{
    // A call without `disabled` also drops the colour an earlier call gave, and the disabled
    // button is dimmed again.
    ink_ = std::move(ink);
    disabledInk_ = std::move(disabled);
    update();
}

void KitTextButton::setSymbol(std::optional<QString> symbol, double points)
{
    symbol_ = std::move(symbol);
    symbolPoints_ = points;
    updateGeometry();
    update();
}

void KitTextButton::setPadding(QMargins padding)
{
    padding_ = padding;
    updateGeometry();
    update();
}

void KitTextButton::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QSize KitTextButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // Rounded up, so that a fractional side still has room: a side of 17.2 counts as 18, and 24
    // with the gap.
    const int symbol = symbol_ ? int(std::ceil(SystemSymbol::side(symbolPoints_))) + symbolGap : 0;
    const QSize text(fm.horizontalAdvance(this->text()) + 2 + symbol, fm.height());
    // The minimums hold for the whole button, padding included: text 20 high with 8 above and
    // below needs 36, so a minimum of 44 wins.
    return QSize(std::max(minimumWidth_, text.width() + padding_.left() + padding_.right()),
                 std::max(minimumHeight_, text.height() + padding_.top() + padding_.bottom()));
}

void KitTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A disabled colour of its own already tells the state, so it is painted without the disabled
    // dimming.
    const bool ownDisabledInk = !isEnabled() && disabledInk_;
    p.setOpacity((isEnabled() || ownDisabledInk ? 1.0 : Metrics::disabledOpacity) * (isDown() ? 0.6 : 1.0));
    const DynamicColour& ink = ownDisabledInk ? *disabledInk_ : ink_ ? *ink_ : Palette::kitInk();
    QRect box = rect().marginsRemoved(padding_);
    if (symbol_) {
        const double side = SystemSymbol::side(symbolPoints_);
        const QFontMetrics fm(font());
        // Symbol, gap and words are placed as one block: 15 + 6 + 39 is 60, which centred in a box
        // 100 wide starts at 20, with the words at 41.
        const double used = side + symbolGap + fm.horizontalAdvance(text());
        double left = box.left();
        if (alignment_ & Qt::AlignHCenter)
            left += (box.width() - used) / 2;
        else if (alignment_ & Qt::AlignRight)
            left = box.right() - used;
        SystemSymbol::paint(p, QRectF(left, box.center().y() - side / 2, side, side), *symbol_, ink.current(),
                            symbolPoints_);
        box.setLeft(int(std::ceil(left + side + symbolGap)));
        // In a box too narrow for the symbol and gap, the left edge has passed the right one; this
        // keeps the rectangle from turning inside out.
        box.setRight(std::max(box.left(), box.right()));
    }
    p.setPen(ink.current());
    p.setFont(font());
    // With a symbol, the left edge already holds the horizontal alignment; applying it again would
    // move the words away from the symbol.
    p.drawText(box, int(symbol_ ? (alignment_ & Qt::AlignVertical_Mask) | Qt::AlignLeft : alignment_), text());
}

KitDisclosureButton::KitDisclosureButton(const QString& title, QWidget* parent)
    : KitTextButton(title, MiniDesignText::font(TextStyle::subheadline), 44, 0, parent)
{
    setCheckable(true);
    setAccessibleName(title);
    const auto face = [this](bool open) {
        setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 12);
    };
    // toggled() comes only with a change, so the closed chevron has to be set once by hand.
    face(false);
    connect(this, &QAbstractButton::toggled, this, face);
}

KitDiscButton::KitDiscButton(QString symbol, int pointSize, QWidget* parent)
    : QAbstractButton(parent), pointSize_(pointSize)
{
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    // Goes through setFace() so that the "symbol" property is there from the start.
    setFace(symbol, Palette::canvas(), Palette::primaryText());
    KitFocusRing::ringAround(this, KitFocusRing::roundEnds);
}

void KitDiscButton::setFace(const QString& symbol, DynamicColour fill, DynamicColour ink)
{
    symbol_ = symbol;
    fill_ = std::move(fill);
    ink_ = std::move(ink);
    setProperty("symbol", symbol);
    update();
}

void KitDiscButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity((isEnabled() ? 1.0 : Metrics::disabledOpacity) * (isDown() ? 0.7 : 1.0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.current());
    p.drawEllipse(QRectF(rect()));
    SystemSymbol::paint(p, rect(), symbol_, ink_.current(), pointSize_);
}

} // namespace tessary
