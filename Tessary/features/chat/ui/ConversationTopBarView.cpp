/*
 * Places a centred header button and two round buttons along the top of the chat and masks the
 * widget down to them. setPresentation stores the bar's state, updates the controls and ends in
 * place(), which computes the positions and the mask; a resize or a change of the header's height
 * runs place() again. Clicks go to the owner's callbacks, each of which may be empty.
 */
#include "Tessary/features/chat/ui/ConversationTopBarView.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>

namespace tessary {

namespace {

constexpr int controlSide = 44;

// The header as one tap target.
class HeaderButton : public QAbstractButton {
public:
    explicit HeaderButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // Draws nothing itself: the header view becomes its child and paints the visible content.
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

ConversationHeaderControl::ConversationHeaderControl(Glyph glyph, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph)
{
    setFixedSize(controlSide, controlSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ConversationHeaderControl::setSymbol(const QString& symbol)
{
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    update();
}

// Only the circle of radius 22 takes clicks, not the corners of the 44 by 44 square. The centre is
// (22, 22), so (7, 7) gives 225 + 225 = 450, within 484, and hits; (6, 6) gives 512 and misses.
bool ConversationHeaderControl::hitButton(const QPoint& pos) const
{
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= 22.0 * 22.0;
}

void ConversationHeaderControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.42);
    // The pen is 0.5 wide and centred on the outline, so an inset of half that keeps the whole
    // line inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setBrush(Palette::surface().current());
    p.setPen(QPen(Palette::separator().current(), 0.5));
    p.drawEllipse(circle);
    const QColor ink = Palette::primaryText().current();
    if (glyph_ == Glyph::navigation) {
        // Two short capsules, one above the other.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const QPointF c = circle.center();
        p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 3.5, 20, 2), 1, 1);
        p.drawRoundedRect(QRectF(c.x() - 10, c.y() + 1.5, 20, 2), 1, 1);
    } else {
        SystemSymbol::paint(p, circle, symbol_, ink, 19);
    }
}

ConversationTopBarView::ConversationTopBarView(QuibbHeaderView* header, Actions actions, QWidget* parent)
    : QWidget(parent), header_(header), headerButton_(new HeaderButton(this)),
      navigation_(new ConversationHeaderControl(ConversationHeaderControl::Glyph::navigation, this)),
      trailing_(new ConversationHeaderControl(ConversationHeaderControl::Glyph::symbol, this)),
      actions_(std::move(actions))
{
    header_->setParent(headerButton_);
    // Mouse events skip the header and reach the button around it, which makes the whole header
    // one tap target.
    header_->setAttribute(Qt::WA_TransparentForMouseEvents);
    navigation_->setObjectName(QStringLiteral("open-chats"));
    navigation_->setAccessibleName(tr("Open navigation"));
    // The member is declared as a plain QWidget, so the cast is needed to reach clicked; it holds
    // because the constructor puts a HeaderButton there.
    connect(static_cast<QAbstractButton*>(headerButton_), &QAbstractButton::clicked, this, [this] {
        if (actions_.toggleLaunchpad)
            actions_.toggleLaunchpad();
    });
    connect(navigation_, &QAbstractButton::clicked, this, [this] {
        if (actions_.openChats)
            actions_.openChats();
    });
    connect(trailing_, &QAbstractButton::clicked, this, [this] {
        if (actions_.trailing)
            actions_.trailing();
    });
    connect(header_, &QuibbHeaderView::heightChanged, this, [this] { place(); });
}

void ConversationTopBarView::setPresentation(const ConversationTopBar& bar, double contentWidth)
{
    // The chat sets its bar on every change of its state; an unchanged bar moves and repaints nothing.
    if (bar == bar_ && contentWidth == contentWidth_ && headerButton_->accessibleName() == header_->accessibleName())
        return;
    bar_ = bar;
    contentWidth_ = contentWidth;
    headerButton_->setVisible(bar.showsControls);
    // The button takes over the header's accessible name, which can change while the bar stays
    // equal; that is why the early return compares it too.
    headerButton_->setAccessibleName(header_->accessibleName());
    headerButton_->setAccessibleDescription(bar.headerHint);
    navigation_->setVisible(bar.showsControls && bar.showsNavigation);
    navigation_->setEnabled(bar.navigationEnabled);
    trailing_->setVisible(bar.showsControls);
    trailing_->setSymbol(bar.trailingSymbol);
    trailing_->setAccessibleName(bar.trailingLabel);
    trailing_->setObjectName(bar.trailingIdentifier);
    trailing_->setToolTip(bar.trailingLabel);
    trailing_->setEnabled(bar.trailingEnabled);
    // Must follow the setVisible calls, since the mask is built from the controls that aren't
    // hidden.
    place();
}

void ConversationTopBarView::place()
{
    const double side = ConversationTopBar::sidePadding(width(), contentWidth_);
    const int headerWidth = int(std::min<double>(ConversationTopBar::headerMaxWidth(contentWidth_), width()));
    const int headerHeight = header_->sizeHint().height();
    headerButton_->setGeometry((width() - headerWidth) / 2, 4, headerWidth, headerHeight);
    header_->setGeometry(0, 0, headerWidth, headerHeight);
    // Centres the round buttons on the header, counting at most 64 of its height and never going
    // above y = 4. A height of 100 counts as 64 and gives 4 + 10 = 14; a height of 30 gives a
    // negative offset, clamped to 0, so y is 4.
    const int y = 4 + std::max(0, (std::min(headerHeight, 64) - controlSide) / 2);
    navigation_->move(int(side), y);
    trailing_->move(int(width() - side - controlSide), y);
    // Only the controls take clicks; the rest of the bar lets them through to the chat below.
    QRegion region;
    for (QWidget* control : {headerButton_, static_cast<QWidget*>(navigation_), static_cast<QWidget*>(trailing_)}) {
        // isHidden looks at the control's own state; isVisible would also be false while the bar
        // itself isn't on screen, and the control would drop out of the mask.
        if (!control->isHidden())
            region += control->geometry();
    }
    // A new mask repaints the whole bar: set only when the controls moved.
    const QRegion mask = region.isEmpty() ? QRegion(0, 0, 1, 1) : region;
    if (mask != this->mask())
        setMask(mask);
}

void ConversationTopBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace tessary
