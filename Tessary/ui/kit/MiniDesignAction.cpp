/*
 * Draws and runs a button bar whose look is worked out afresh on each paint. The static look()
 * turns kind, colour overrides, busy and enabled state into colours and flags, and paintEvent
 * combines them with pressProgress_, a value between 0 and 1 that pressedChanged moves. Layout and
 * painting both measure the title through titleRect, so the wrapping that sets the height is the
 * wrapping drawn. A busy bar keeps its full opacity but turns away presses, keys and clicks, and
 * its spinner is started only while the bar is visible.
 */
#include "Tessary/ui/kit/MiniDesignAction.h"

#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tessary {

namespace {

// The title as a button's text: an ampersand is a character, not the mark of a mnemonic, so the
// accessible name reads it and no shortcut comes of it ("Email & Calendar").
QString buttonText(QString title)
{
    // Only this by-value copy is doubled. title_ keeps its single ampersands, because paintEvent
    // draws it without a mnemonic flag and would show both characters.
    return title.replace(u'&', QStringLiteral("&&"));
}

constexpr int kMinHeight = Metrics::actionMinHeight;
constexpr int kVerticalPadding = Metrics::rowPadding;
constexpr int kHorizontalPadding = Metrics::contentPadding;
constexpr int kActionSpacing = Metrics::itemSpacing;
constexpr double kRadius = Metrics::actionRadius;
constexpr int kTitleFlags = Qt::AlignHCenter | Qt::TextWordWrap;

QFont titleFont()
{
    return MiniDesignText::font(TextStyle::body, QFont::DemiBold);
}
double glyphSide()
{
    return SystemSymbol::side(MiniDesignText::pointSize(TextStyle::body));
}

} // namespace

MiniDesignAction::MiniDesignAction(QString title, std::optional<QString> symbol, MiniDesignActionKind kind, bool busy,
                                   std::optional<DynamicColour> fill, std::optional<DynamicColour> ink,
                                   std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), symbol_(std::move(symbol)), kind_(kind), busy_(busy),
      fill_(std::move(fill)), ink_(std::move(ink)), action_(std::move(action))
{
    setText(buttonText(title_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // The two-argument setSizePolicy above sets a policy without the height-for-width flag, so the
    // flag is added to a copy that is then set again.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    KitFocusRing::ringAround(this, kRadius);
    // The busy test is repeated here because click() called from code does not pass through the
    // mouse and key handlers. An empty std::function would throw when called, hence the second
    // test.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!busy_ && action_)
            action_();
    });
    connect(this, &QAbstractButton::pressed, this, &MiniDesignAction::pressedChanged);
    connect(this, &QAbstractButton::released, this, &MiniDesignAction::pressedChanged);
    connect(&press_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pressProgress_ = v.toDouble();
        update();
    });
    press_.setEasingCurve(QEasingCurve::OutCubic);
    ProgressSpinner::attach(spin_, this);
}

// Gaining or losing a symbol changes the room left for the title and so its wrapping, which is why
// the layout is asked to measure again.
void MiniDesignAction::setSymbol(std::optional<QString> symbol)
{
    if (symbol_ == symbol)
        return;
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

void MiniDesignAction::setTitle(const QString& title)
{
    if (title_ == title)
        return;
    title_ = title;
    setText(buttonText(title_));
    updateGeometry();
    update();
}

// An override wins over the colour of the kind, and fill and ink are overridden independently. For
// example, an enabled, busy destructive action with a symbol and no overrides gets the surface
// fill, red ink, opacity 1, a spinner in place of the symbol, and acceptsTaps false.
MiniDesignActionLook MiniDesignAction::look(MiniDesignActionKind kind, const std::optional<DynamicColour>& fill,
                                            const std::optional<DynamicColour>& ink, bool busy, bool hasSymbol,
                                            bool enabled, const ThemeTraits& traits)
{
    MiniDesignActionLook look;
    const DynamicColour* defaultFill = &Palette::surface();
    const DynamicColour* defaultInk = &Palette::label();
    switch (kind) {
    case MiniDesignActionKind::primary:
        defaultFill = &Palette::accent();
        defaultInk = &Palette::onAccent();
        break;
    case MiniDesignActionKind::secondary: look.border = true; break;
    case MiniDesignActionKind::destructive: defaultInk = &Palette::systemRed(); break;
    }
    look.fill = (fill ? *fill : *defaultFill).resolved(traits);
    look.ink = (ink ? *ink : *defaultInk).resolved(traits);
    look.opacity = enabled ? 1.0 : Metrics::disabledOpacity;
    look.showsSpinner = busy;
    look.showsSymbol = !busy && hasSymbol;
    look.acceptsTaps = enabled && !busy;
    return look;
}

MiniDesignActionLook MiniDesignAction::look() const
{
    return look(kind_, fill_, ink_, busy_, symbol_.has_value(), isEnabled(), Theme::traits());
}

void MiniDesignAction::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    ProgressSpinner::run(spin_, busy_);
}

void MiniDesignAction::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    ProgressSpinner::run(spin_, false);
}

void MiniDesignAction::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    if (busy_)
        setDown(false);
    // A hidden bar only records the flag; showEvent starts the spinner from busy_ later.
    ProgressSpinner::run(spin_, busy_ && isVisible());
    updateGeometry();
    update();
}

double MiniDesignAction::pressOpacity() const
{
    const MiniDesignPressStyle style{Theme::traits().reduceMotion};
    // Blends from 1 towards the pressed value: at progress 0.5 this is 1 + (0.75 - 1) * 0.5 =
    // 0.875.
    return 1.0 + (style.opacity(true) - 1.0) * pressProgress_;
}

double MiniDesignAction::pressScale() const
{
    const MiniDesignPressStyle style{Theme::traits().reduceMotion};
    // With reduced motion the pressed scale is 1, so the result stays 1 whatever the progress.
    return 1.0 + (style.scale(true) - 1.0) * pressProgress_;
}

// Each animation starts from the progress currently drawn, so a release halfway through a press
// turns back without a jump: let go at 0.4, it runs from 0.4 to 0. Reduced motion has a duration
// of 0 and sets the end value directly.
void MiniDesignAction::pressedChanged()
{
    const MiniDesignPressStyle style{Theme::traits().reduceMotion};
    const double target = isDown() ? 1.0 : 0.0;
    press_.stop();
    if (style.animationMs() == 0) {
        pressProgress_ = target;
        update();
        return;
    }
    press_.setDuration(style.animationMs());
    press_.setStartValue(pressProgress_);
    press_.setEndValue(target);
    press_.start();
}

// Centres glyph, gap and title as one group but returns the title's part only. With a width of
// 300, a lead of 24 and text 100 wide, the group takes 124 and the title starts at (300 - 124) / 2
// + 24 = 112, leaving 88 free on either side.
QRectF MiniDesignAction::titleRect(int width, int height) const
{
    const bool lead = busy_ || symbol_.has_value();
    const double leadWidth = lead ? glyphSide() + kActionSpacing : 0;
    // Very narrow widths would make this negative; here and in the measuring rectangle it is held
    // to at least 1.
    const double available = std::max(1, width - 2 * kHorizontalPadding) - leadWidth;
    const QFontMetricsF fm(titleFont());
    const QRectF text = fm.boundingRect(QRectF(0, 0, std::max(1.0, available), 1e6), kTitleFlags, title_);
    const double rowWidth = leadWidth + text.width();
    const double x = (width - rowWidth) / 2 + leadWidth;
    return QRectF(x, (height - text.height()) / 2, text.width(), text.height());
}

int MiniDesignAction::heightForWidth(int width) const
{
    // The height of 0 only affects the vertical position, which is not read here.
    const double text = titleRect(width, 0).height();
    const double row = std::max(text, (busy_ || symbol_) ? glyphSide() : 0.0);
    return std::max(kMinHeight, int(std::ceil(row)) + 2 * kVerticalPadding);
}

QSize MiniDesignAction::sizeHint() const
{
    const QFontMetrics fm(titleFont());
    const int lead = (busy_ || symbol_) ? int(glyphSide()) + kActionSpacing : 0;
    // The extra 1 makes up for the fraction that int(glyphSide()) cuts off.
    const int width = fm.horizontalAdvance(title_) + lead + 2 * kHorizontalPadding + 1;
    return QSize(width, heightForWidth(width));
}

QSize MiniDesignAction::minimumSizeHint() const
{
    // The width leaves out the title, so a layout may squeeze the bar below its hint and let the
    // text wrap.
    return QSize(2 * kHorizontalPadding, kMinHeight);
}

void MiniDesignAction::paintEvent(QPaintEvent*)
{
    const MiniDesignActionLook l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(l.opacity * pressOpacity());
    const QPointF centre = QRectF(rect()).center();
    const double scale = pressScale();
    // Moving the centre to the origin and back makes the bar shrink evenly: at 0.985 a bar 200
    // wide draws in by 1.5 on each side.
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);

    const QRectF bar = rect();
    // A dimmed action still hides what the page paints behind it (its decoration): it fades towards the
    // page's colour, never towards the wash under it.
    if (p.opacity() < 1.0) {
        p.save();
        // Full opacity is needed for the page colour to cover what lies beneath; restore() then
        // brings the dimmed opacity back for the bar itself.
        p.setOpacity(1.0);
        KitPainting::fill(p, bar, kRadius, Palette::background().current());
        p.restore();
    }
    KitPainting::fill(p, bar, kRadius, l.fill);
    if (l.border)
        KitPainting::strokeInside(p, bar, kRadius, Palette::border().current());

    const QRectF text = titleRect(width(), height());
    const double side = glyphSide();
    // Sits in the lead that titleRect reserved to the left of the text, so the gap and side here
    // must match the ones used there.
    const QRectF glyph(text.left() - kActionSpacing - side, bar.center().y() - side / 2, side, side);
    if (l.showsSpinner)
        ProgressSpinner::paint(p, glyph, l.ink, spin_.currentValue().toDouble());
    else if (l.showsSymbol)
        SystemSymbol::paint(p, glyph, *symbol_, l.ink, MiniDesignText::pointSize(TextStyle::body), true);
    p.setFont(titleFont());
    p.setPen(l.ink);
    p.drawText(text, kTitleFlags, title_);
}

void MiniDesignAction::mousePressEvent(QMouseEvent* event)
{
    // Busy blocks taps without dimming the bar.
    if (busy_) {
        // An ignored press is passed on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void MiniDesignAction::keyPressEvent(QKeyEvent* event)
{
    // Keeps the space bar from pressing a busy action, which still holds keyboard focus.
    if (busy_) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Presses in the cut-off corners miss. The shape is the unscaled one, so the target does not
// shrink with the press feedback.
bool MiniDesignAction::hitButton(const QPoint& pos) const
{
    return KitPainting::continuousRect(rect(), kRadius).contains(pos);
}

void MiniDesignAction::changeEvent(QEvent* event)
{
    // look() takes its opacity from isEnabled(), so the bar has to be drawn again.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace tessary
