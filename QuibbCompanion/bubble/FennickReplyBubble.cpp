/*
 * Shows one reply at a time in a floating panel beside a companion widget and hides it after a
 * fixed time. show() fills the shared model, builds the panel on first use, places it and starts
 * the expire() coroutine; dismiss() cancels that wait. Changes of text or placement reach the view
 * through the model's changed() signal. The view keeps no geometry: lines() feeds card(), card()
 * feeds shape(), and painting and the window mask both work from these.
 */
#include "QuibbCompanion/bubble/FennickReplyBubble.h"

#include "QuibbCompanion/platform/DesktopFloatingWindow.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/base/TextCount.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {

constexpr double padding = 8;
constexpr double inset = 14;
constexpr QSizeF tail{20, 9};

QFont bubbleFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

} // namespace

void ReplyPresentation::setText(const QString& text)
{
    // Unchanged text emits nothing, which spares the view a new mask and a repaint.
    if (text == text_)
        return;
    text_ = text;
    emit changed();
}

void ReplyPresentation::setPlacement(bool below, double tailOffset)
{
    if (below == below_ && tailOffset == tailOffset_)
        return;
    below_ = below;
    tailOffset_ = tailOffset;
    emit changed();
}

ReplyBubbleView::ReplyBubbleView(ReplyPresentation* model, QWidget* parent) : QAbstractButton(parent), model_(model)
{
    setFixedSize(frameSize);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(QStringLiteral("Open chat"));
    connect(model_, &ReplyPresentation::changed, this, [this] {
        setText(model_->text());
        setAccessibleName(model_->text());
        // Without a compositor the window itself takes the bubble's shape.
        if (!DesktopFloatingWindow::translucent() && window() != this)
            window()->setMask(QRegion(shape().toFillPolygon().toPolygon()));
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (open_)
            open_();
    });
}

QStringList ReplyBubbleView::lines() const
{
    const QFont font = bubbleFont();
    const QFontMetricsF metrics(font);
    // 300 - 2 * 8 - 2 * 14 leaves 256 for the text, the same width paintEvent() gives each line.
    const double width = frameSize.width() - 2 * padding - 2 * inset;
    QTextLayout layout(model_->text(), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With three lines out, the fourth takes everything still left, not just what the layout
        // would fit on it. simplified() turns line breaks in that rest into spaces, so it can be
        // drawn as one line.
        if (out.size() == maximumLines - 1) {
            // The rest goes on the last line, cut with an ellipsis where it overflows.
            const QString rest = model_->text().mid(line.textStart()).simplified();
            out.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        out.append(model_->text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

QRectF ReplyBubbleView::card() const
{
    const double lineHeight = QFontMetricsF(bubbleFont()).lineSpacing();
    // At least one line is counted, so the card keeps a height even if lines() gives nothing.
    const double height = std::max<qsizetype>(1, lines().size()) * lineHeight + 2 * inset;
    const double width = frameSize.width() - 2 * padding;
    // The card hugs the side that faces the companion; the tail overlaps it by a point.
    const double y =
        model_->below() ? padding + tail.height() - 1 : frameSize.height() - padding - tail.height() + 1 - height;
    return QRectF(padding, y, width, height);
}

QPainterPath ReplyBubbleView::shape() const
{
    const QRectF box = card();
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    // The tail starts at 150 - 10 = 140 when centred. At the widest offset, 120, it spans 260 to
    // 280, still within the card's 8 to 292.
    const double tailX = frameSize.width() / 2.0 - tail.width() / 2 + model_->tailOffset();
    QPainterPath point;
    // The tail's base lies one point inside the card, so the two outlines overlap and united()
    // merges them into one without a seam.
    const double y = model_->below() ? box.top() + 1 : box.bottom() - 1;
    const double tip = model_->below() ? y - tail.height() : y + tail.height();
    point.moveTo(tailX, y);
    point.lineTo(tailX + tail.width() / 2, tip);
    point.lineTo(tailX + tail.width(), y);
    point.closeSubpath();
    return shape.united(point);
}

void ReplyBubbleView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = card();
    const QColor fill = Theme::traits().dark ? QColor(40, 48, 52, 235) : QColor(255, 255, 255, 235);
    const QColor ink = Palette::primaryText().current();
    p.fillPath(shape(), fill);
    QColor border = ink;
    border.setAlphaF(0.1f);
    // A 1-wide pen is centred on its path: half a point inwards, with the radius reduced to match,
    // keeps the stroke inside the card.
    QPainterPath edge;
    edge.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 17.5, 17.5);
    p.strokePath(edge, QPen(border, 1));

    p.setPen(ink);
    p.setFont(bubbleFont());
    const double lineHeight = QFontMetricsF(bubbleFont()).lineSpacing();
    double y = box.top() + inset;
    for (const QString& line : lines()) {
        p.drawText(QRectF(box.left() + inset, y, box.width() - 2 * inset, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   line);
        y += lineHeight;
    }
}

FennickReplyBubble::FennickReplyBubble(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) { }

FennickReplyBubble::~FennickReplyBubble()
{
    // The wait is cancelled before anything goes away. The panel has no parent, so it is deleted
    // here, and its view goes with it while model_, which the view points to, still exists.
    if (expiry_)
        expiry_->cancel();
    delete panel_;
}

FennickReplyBubble::Placement FennickReplyBubble::place(const QRect& visible, const QRect& anchor, const QSize& bubble)
{
    Placement out;
    // No room above the companion: the bubble goes under it, its tail on top.
    out.below = anchor.top() - bubble.height() < visible.top();
    // Example: a free area of 1920x1080 at (0, 0), a companion of 100x100 at (1800, 900) and a
    // bubble of 300x156. There is room above, so y = 900 - 156 = 744. x = 1800 + 50 - 150 = 1700
    // is pulled back to 1920 - 300 = 1620. The bubble's centre is then 1770 and the companion's
    // 1850, so the tail moves 80 to the right.
    int x = anchor.left() + anchor.width() / 2 - bubble.width() / 2;
    x = std::max(x, visible.left());
    x = std::min(x, visible.left() + visible.width() - bubble.width());
    int y = out.below ? anchor.top() + anchor.height() : anchor.top() - bubble.height();
    y = std::max(y, visible.top());
    y = std::min(y, visible.top() + visible.height() - bubble.height());
    out.origin = QPoint(x, y);
    const double anchorCentre = anchor.left() + anchor.width() / 2.0;
    const double bubbleCentre = x + bubble.width() / 2.0;
    out.tailOffset = std::clamp(anchorCentre - bubbleCentre, -widestTail, widestTail);
    return out;
}

void FennickReplyBubble::show(const QString& id, const QString& text, QWidget* above, std::function<void()> open)
{
    if (replyID_ == id) {
        // The same reply: updated in place while it shows, never brought back once it ran out.
        if (panel_ && panel_->isVisible())
            model_.setText(text);
        return;
    }
    // This has to come before the new identifier is stored, because dismiss() clears replyID_. It
    // also cancels the previous reply's wait, which would otherwise hide this one early.
    dismiss();
    replyID_ = id;
    if (anchor_)
        anchor_->removeEventFilter(this);
    anchor_ = above;
    model_.setText(leftGraphemes(text, longestText));
    if (!panel_) {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("desktop-quibb-reply"));
        panel->setWindowTitle(QStringLiteral("Quibb"));
        DesktopFloatingWindow::prepare(panel);
        panel->setFixedSize(ReplyBubbleView::frameSize);
        auto* layout = new QVBoxLayout(panel);
        // Without margins the view fills the panel, so the mask can take the view's shape() in its
        // own coordinates.
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new ReplyBubbleView(&model_, panel);
        layout->addWidget(view_);
        panel_ = panel;
    }
    view_->setOpen(std::move(open));
    if (anchor_)
        anchor_->installEventFilter(this);
    // Placed before it is shown, so the bubble doesn't appear elsewhere first and jump.
    position();
    panel_->show();
    panel_->raise();

    CancellationToken cancel;
    expiry_ = cancel;
    expire(cancel);
}

QCoro::Task<> FennickReplyBubble::expire(CancellationToken cancel)
{
    // The bubble may be destroyed during the wait, so after co_await members are reached through
    // this guarded pointer, and it is tested first.
    QPointer<FennickReplyBubble> self(this);
    auto waiting = clock_.sleep(showFor, cancel);
    co_await std::move(waiting);
    if (!self || cancel.isCancelled())
        co_return;
    if (self->panel_)
        self->panel_->hide();
    // replyID_ stays set here, unlike in dismiss(): that is how show() knows this reply has
    // already run out.
    self->model_.setText(QString());
}

void FennickReplyBubble::dismiss()
{
    if (expiry_) {
        expiry_->cancel();
        expiry_.reset();
    }
    if (panel_)
        panel_->hide();
    model_.setText(QString());
    // With the identifier forgotten, the same reply may be shown again after a dismissal.
    replyID_.reset();
}

bool FennickReplyBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == anchor_ && event->type() == QEvent::Move)
        position();
    return QObject::eventFilter(watched, event);
}

void FennickReplyBubble::position()
{
    // There is no panel before the first show(), and the guarded pointer to the companion turns
    // null if that widget is deleted.
    if (!panel_ || !anchor_)
        return;
    QScreen* screen = anchor_->screen() ? anchor_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // frameGeometry() is in screen coordinates only for a top-level widget, so the anchor has to
    // be a window of its own.
    const Placement placement = place(screen->availableGeometry(), anchor_->frameGeometry(), panel_->size());
    model_.setPlacement(placement.below, placement.tailOffset);
    panel_->move(placement.origin);
}

} // namespace tessary
