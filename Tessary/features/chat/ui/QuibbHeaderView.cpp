/*
 * Lays out the avatar, name and status by hand and keeps them in step with the fields, the motion
 * setting, the window's activity and the startup cover. The setters store a value and call
 * apply(), which pushes the whole state into the child widgets, places them and emits the height
 * to lay out for. Reporting is a separate step, taken after apply() when the displayed state may
 * have changed and when the widget is shown. Sizes come from font metrics and the avatar's slot,
 * not from a layout.
 */
#include "Tessary/features/chat/ui/QuibbHeaderView.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "QuibbCharacter/QuibbAvatarView.h"
#include "Tessary/ui/style/Palette.h"

#include <QResizeEvent>

namespace tessary {

namespace {

constexpr int slotWidth = 104;
constexpr int slotHeight = 64;
constexpr int textSide = 11;
constexpr int textTop = 4;
constexpr int textBottom = 7;
constexpr int textSpacing = 4;

QFont nameFont()
{
    QFont font = MiniDesignText::systemFont(20, QFont::Normal);
    font.setFamilies({QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    return font;
}

} // namespace

// The initialisers depend on member order: reporter_ and avatar_ read fields_, which is declared
// before them, because the parameter has already been moved from.
QuibbHeaderView::QuibbHeaderView(Fields fields, Capture capture, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), capture_(std::move(capture)), reporter_(fields_.tracksDisplay),
      avatar_(new QuibbAvatarView(QuibbAvatarReaction::blink, false, false, fields_.color, 1.0, false, this)),
      spinner_(new ProgressSpinner(24, Palette::secondaryText(), this)),
      name_(new MiniDesignLabel(QString(), nameFont(), Palette::primaryText(), this)),
      status_(
          new MiniDesignLabel(QString(), MiniDesignText::systemFont(11, QFont::Normal), Palette::secondaryText(), this))
{
    setObjectName(QStringLiteral("quibb-activity-header"));
    status_->setObjectName(QStringLiteral("quibb-activity-status"));
    name_->setWordWrap(false);
    status_->setWordWrap(false);
    name_->setAlignment(Qt::AlignHCenter);
    status_->setAlignment(Qt::AlignHCenter);
    // The avatar is decoration; the header speaks as one element with its name and status.
    avatar_->setAccessibleName(QString());
    // Clicks on the children fall through to the header itself.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    status_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    apply();
}

double QuibbHeaderView::spacing() const
{
    return display().prop() == u"none" ? -16 : -8;
}

// Triples the slot just when voice mode is on and the appearance is known: 312 by 192 instead of
// 104 by 64. At a width of 400 the large slot starts at x = 44; at 300 it starts at -6, so it
// stays centred and overhangs both sides.
QRect QuibbHeaderView::avatarSlot() const
{
    const double scale = fields_.voiceMode && fields_.appearanceKnown ? 3 : 1;
    const int w = int(slotWidth * scale);
    const int h = int(slotHeight * scale);
    return QRect((width() - w) / 2, 0, w, h);
}

// Counts the status line just when there is a label, unlike steadyHeight(). The spacing is
// negative, so it takes height away.
QSize QuibbHeaderView::sizeHint() const
{
    const QRect slot = avatarSlot();
    const int nameHeight = QFontMetrics(name_->font()).height();
    const int statusHeight =
        fields_.activity.label.isEmpty() ? 0 : textSpacing + QFontMetrics(status_->font()).height();
    const int textHeight = textTop + nameHeight + statusHeight + textBottom;
    return QSize(std::max(slot.width(), 160), slot.height() + int(spacing()) + textHeight);
}

void QuibbHeaderView::setFields(const Fields& fields)
{
    if (fields == fields_)
        return;
    const QuibbHeaderDisplay before = display();
    fields_ = fields;
    apply();
    // display() is built from the activity and the motion setting, so a new name or colour redraws
    // the header without a report.
    if (!(display() == before))
        report();
}

void QuibbHeaderView::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    apply();
    report();
}

// Becoming inactive stops the avatar through apply() but sends no report; becoming active again
// asks the reporter once more.
void QuibbHeaderView::setSceneActive(bool active)
{
    if (active == sceneActive_)
        return;
    sceneActive_ = active;
    apply();
    if (active)
        report();
}

void QuibbHeaderView::setEntranceVisible(bool visible)
{
    entranceVisible_ = visible;
    apply();
}

// Safe to repeat, as it sets everything from the current state. place() has to follow the setters
// because it centres the avatar by its current size.
void QuibbHeaderView::apply()
{
    const QuibbHeaderDisplay d = display();
    avatar_->setColor(fields_.color);
    avatar_->setScale(fields_.voiceMode ? 3 : 1);
    avatar_->setReaction(d.reaction());
    avatar_->setReconnecting(d.prop() == u"pause");
    avatar_->setConnecting(fields_.connecting);
    avatar_->setMoving(avatarAnimates());
    const bool known = fields_.appearanceKnown;
    // The avatar and spinner are never shown together, and both are hidden while the entrance is
    // on screen.
    avatar_->setVisible(known && !entranceVisible_);
    spinner_->setVisible(!known && !entranceVisible_);
    name_->setText(known ? fields_.name : QStringLiteral(" "));
    status_->setText(fields_.activity.label);
    // Hidden while the appearance loads, but the lines keep their place.
    name_->setColour(Palette::primaryText(), known && !entranceVisible_ ? 1.0 : 0.0);
    status_->setColour(Palette::secondaryText(), known && !entranceVisible_ ? 1.0 : 0.0);
    status_->setVisible(!fields_.activity.label.isEmpty());
    setAccessibleName(fields_.activity.label.isEmpty() ? fields_.name
                                                       : fields_.name + QStringLiteral(", ") + fields_.activity.label);
    status_->setAccessibleName(fields_.activity.label);
    updateGeometry();
    place();
    // Emitted on each apply(), even if the height is the same. The first one comes from the
    // constructor, before anyone can connect, so an owner has to read steadyHeight() for the
    // starting value.
    emit heightChanged(steadyHeight());
}

// The 8 taken off here must match the spacing for a prop in spacing(). Without a prop the text
// sits 8 higher, so this height still covers it.
int QuibbHeaderView::steadyHeight() const
{
    // The tallest this header gets at its scale: a status line under the name and the closer spacing of a
    // held prop. The page below is laid out for it, so the status coming and going moves nothing.
    const QRect slot = avatarSlot();
    const int nameHeight = QFontMetrics(name_->font()).height();
    const int statusHeight = textSpacing + QFontMetrics(status_->font()).height();
    return slot.height() - 8 + textTop + nameHeight + statusHeight + textBottom;
}

// Without a prop or voice mode the name starts at 64 - 16 + 4 = 52; with a prop it starts at 60.
// The 1 is added because QRect::bottom() is the last row inside the rectangle.
void QuibbHeaderView::place()
{
    const QRect slot = avatarSlot();
    avatar_->move(slot.center() - QPoint(avatar_->width() / 2, avatar_->height() / 2));
    // The spinner uses the unscaled slot, which is also what avatarSlot() returns while the
    // appearance is unknown.
    const QRect placeholder(QPoint((width() - slotWidth) / 2, 0), QSize(slotWidth, slotHeight));
    spinner_->setGeometry(QRect(placeholder.center() - QPoint(12, 12), QSize(24, 24)));
    int y = slot.bottom() + 1 + int(spacing()) + textTop;
    const int nameHeight = QFontMetrics(name_->font()).height();
    // Clamped because a header narrower than the two 11-pixel margins would give a negative width.
    name_->setGeometry(textSide, y, std::max(0, width() - 2 * textSide), nameHeight);
    y += nameHeight + textSpacing;
    status_->setGeometry(textSide, y, std::max(0, width() - 2 * textSide), QFontMetrics(status_->font()).height());
    // The avatar is drawn above the text it overlaps.
    avatar_->raise();
}

// Changes made while hidden are skipped; showEvent() then reports whichever state is current. The
// reporter decides whether there is something to send.
void QuibbHeaderView::report()
{
    if (!isVisible())
        return;
    if (const auto properties = reporter_.report(display(), sceneActive_); properties && capture_)
        capture_(AnalyticsEventName::quibb_header_status_displayed, *properties);
}

void QuibbHeaderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    report();
}

void QuibbHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void QuibbHeaderView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // covered_ is the opposite of isEnabled(), so equal values mean it is out of date. When the
    // chat is disabled, covered_ is false and so is isEnabled(): covered_ turns true and apply()
    // stops the avatar.
    if (event->type() == QEvent::EnabledChange && covered_ == isEnabled()) {
        covered_ = !isEnabled();
        apply();
    }
}

} // namespace tessary
