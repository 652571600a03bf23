/*
 * Builds a dialog as a column of a title bar, a scroll view and an optional footer, and keeps it
 * centred within the window it opens over. place() works out size and position from room(),
 * contentRoom() and wantedHeight(); it runs as the sheet shows, as its size limit changes, and as
 * the window behind moves or resizes. The bar keeps its title in the middle by giving its two side
 * slots matching widths whenever what they hold changes. KitScrim dims and holds the window
 * behind, through its own event filter on the dialog.
 */
#include "Tessary/ui/kit/KitSheet.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tessary {

namespace {

// The sheet's outline, drawn over what it holds and letting every press through.
class SheetFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Palette::controlOutline().current(), 1));
        // Moved in by half a pixel, so the line fills the outermost pixels of the sheet.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

KitSheetBar::KitSheetBar(QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), leadingSlot_(new QWidget(this)),
      wayOut_(new KitTextButton(tr("Cancel"), MiniDesignText::font(TextStyle::body), Metrics::barItemHeight)),
      title_(new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                 Palette::primaryText(), this)),
      trailingSlot_(new QWidget(this))
{
    setObjectName(QStringLiteral("sheet-bar"));
    row_->setContentsMargins(Metrics::barMargins);
    row_->setSpacing(Metrics::itemSpacing);
    // The button was made without a parent; adding it to the slot's layout gives it one, and so an
    // owner.
    flatRow(leadingSlot_, 0)->addWidget(wayOut_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    wayOut_->setObjectName(QStringLiteral("sheet-way-out"));
    title_->setObjectName(QStringLiteral("sheet-title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setTextFormat(Qt::PlainText);
    // A long title gives way to the items beside it.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setMinimumHeight(Metrics::barItemHeight);
    flatRow(trailingSlot_, 0)->addStretch(1);
    row_->addWidget(leadingSlot_, 0);
    row_->addWidget(title_, 1);
    row_->addWidget(trailingSlot_, 0);
    // The slots are watched for layout requests from what they hold, and the way out for being
    // shown or hidden.
    for (QWidget* watched : {static_cast<QWidget*>(wayOut_), leadingSlot_, trailingSlot_})
        watched->installEventFilter(this);
    balance();
}

void KitSheetBar::setTrailing(QWidget* item)
{
    // Setting the same item again must not delete it. Another one is hidden at once, as
    // deleteLater() waits for the event loop and the old item would take up width until then.
    if (trailing_ && trailing_ != item) {
        trailing_->hide();
        trailing_->deleteLater();
    }
    trailing_ = item;
    if (item) {
        trailingSlot_->layout()->addWidget(item);
        item->installEventFilter(this);
        item->show();
    }
    balance();
}

void KitSheetBar::setLeading(QWidget* item)
{
    leadingSlot_->layout()->addWidget(item);
    item->installEventFilter(this);
    balance();
}

void KitSheetBar::balance()
{
    // What the slots hold as shown; the way out may have gone to a bar of the content's own.
    const int side = std::max(leadingSlot_->layout()->sizeHint().width(), trailingSlot_->layout()->sizeHint().width());
    // The bar's own margins differ by side (the way out sits nearer its edge, as a page's back does).
    const QMargins margins = row_->contentsMargins();
    // The side with the smaller margin gets the difference on top. With margins of 8 left and 16
    // right and a side of 60, the slots take 68 and 60, so the title has 76 on both sides.
    leadingSlot_->setMinimumWidth(side + std::max(0, margins.right() - margins.left()));
    trailingSlot_->setMinimumWidth(side + std::max(0, margins.left() - margins.right()));
}

bool KitSheetBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // These two come when a widget is shown or hidden within its parent, even while the sheet
    // itself isn't on screen.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::LayoutRequest: balance(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

KitSheet::KitSheet(QWidget* parent, QSize most)
    : QDialog(parent), scrim_(new KitScrim(this)), frame_(new SheetFrame(this)), bar_(new KitSheetBar(this)),
      column_(new QVBoxLayout(this)), scroll_(new QScrollArea(this)), body_(new QWidget), most_(most)
{
    // Holds only while no scrim does: as the sheet shows over a visible window, KitScrim::hold()
    // makes it non-modal, to keep that window's menu bar usable.
    setWindowModality(Qt::WindowModal);
    // The sheet is a page: its own background, not the palette's window grey.
    setAutoFillBackground(true);
    setPaletteColour(this, QPalette::Window, Palette::background());
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(bar_);
    scroll_->setObjectName(QStringLiteral("sheet-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(body_);
    makeSeeThrough(scroll_);
    column_->addWidget(scroll_, 1);
    connect(bar_->wayOut(), &QAbstractButton::clicked, this, &QDialog::reject);
    // The frame is in no layout; resizeEvent() stretches it over the whole sheet.
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    watchWindowBehind();
}

KitTextButton* KitSheet::wayOut() const
{
    return bar_->wayOut();
}

void KitSheet::setWayOut(const QString& text)
{
    wayOut()->setText(text);
    wayOut()->setAccessibleName(text);
    // An empty text takes the button out of the bar.
    wayOut()->setVisible(!text.isEmpty());
    bar_->balance();
}

void KitSheet::setTrailing(QWidget* item)
{
    bar_->setTrailing(item);
}

KitTextButton* KitSheet::setConfirm(const QString& text)
{
    // A new button on each call: setTrailing() deletes the one before, so a pointer or connection
    // to that one doesn't carry over.
    auto* confirm =
        new KitTextButton(text, MiniDesignText::font(TextStyle::body, QFont::DemiBold), Metrics::barItemHeight);
    confirm->setObjectName(QStringLiteral("sheet-confirm"));
    confirm->setAccessibleName(text);
    confirm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTrailing(confirm);
    return confirm;
}

void KitSheet::setBarShown(bool shown)
{
    bar_->setVisible(shown);
}

void KitSheet::setContent(QWidget* content, Content how)
{
    // The body's layout is made on the first call and reused by later ones.
    auto* layout = qobject_cast<QVBoxLayout*>(body_->layout());
    if (!layout) {
        layout = new QVBoxLayout(body_);
        layout->setSpacing(Metrics::groupSpacing);
    }
    if (filled_) {
        filled_->hide();
        filled_->deleteLater();
    }
    // Both kinds sit in the sheet's scroll view: content that fills it scrolls itself, and the sheet's
    // view only scrolls when the window is smaller than the least that content can take.
    if (how == Content::fills) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content, 1);
        filled_ = content;
    } else {
        layout->setContentsMargins(Metrics::sheetPadding, Metrics::rowPadding, Metrics::sheetPadding,
                                   Metrics::sheetPadding);
        layout->addWidget(content, 0);
        // Takes the spare height, so short content keeps its own height at the top.
        layout->addStretch(1);
    }
}

void KitSheet::setFooter(QWidget* footer)
{
    if (footer_) {
        // Hidden first, so that the column gives up its room now and not when the deletion runs. A
        // null footer ends here, with none shown.
        footer_->hide();
        footer_->deleteLater();
    }
    footer_ = nullptr;
    if (footer) {
        // As far from the edges as the content above it.
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("sheet-footer"));
        auto* row = new QVBoxLayout(box);
        row->setContentsMargins(Metrics::sheetPadding, Metrics::rowPadding, Metrics::sheetPadding,
                                Metrics::sheetPadding);
        row->addWidget(footer);
        column_->addWidget(box, 0);
        footer_ = box;
    }
}

void KitSheet::setMostSize(QSize most)
{
    most_ = most;
    // A hidden sheet only stores the limit; showEvent() applies it.
    if (isVisible())
        place();
}

QWidget* KitSheet::scrim() const
{
    return scrim_->widget();
}

std::optional<QRect> KitSheet::room(const QWidget* sheet)
{
    const QWidget* behind = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    if (!behind || !behind->isVisible())
        return std::nullopt;
    QRect content = behind->rect();
    if (const auto* main = qobject_cast<const QMainWindow*>(behind);
        main && main->menuWidget() && main->menuWidget()->isVisible())
        content.setTop(main->menuWidget()->geometry().bottom() + 1);
    // For a window of 1000 × 700 with a menu bar 24 high and an inset of 20, the room starts at
    // (20, 44) and measures 960 × 636.
    content.adjust(Metrics::sheetInset, Metrics::sheetInset, -Metrics::sheetInset, -Metrics::sheetInset);
    if (content.width() < 160 || content.height() < 120)
        return std::nullopt;
    // In screen coordinates, as the sheet is a window of its own and move() takes those.
    return QRect(behind->mapToGlobal(content.topLeft()), content.size());
}

QMargins KitSheet::frameMargins(const QWidget* sheet)
{
    // There is no handle until the platform window is created; the frame counts as zero then.
    const QWindow* window = sheet->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

std::optional<QSize> KitSheet::contentRoom(const QWidget* sheet)
{
    const auto space = room(sheet);
    if (!space)
        return std::nullopt;
    const QMargins frame = frameMargins(sheet);
    return QSize(space->width() - frame.left() - frame.right(), space->height() - frame.top() - frame.bottom());
}

int KitSheet::wantedHeight(int width) const
{
    // Asked relative to the sheet, so the bar counts even before the sheet is on screen, unless it
    // was hidden itself.
    int height = bar_->isVisibleTo(this) ? bar_->sizeHint().height() : 0;
    if (footer_ && footer_->isVisibleTo(this))
        height += footer_->hasHeightForWidth() ? footer_->heightForWidth(width) : footer_->sizeHint().height();
    QLayout* body = body_->layout();
    // Content that fills the sheet has no height of its own to go by, so the sheet asks for the
    // most it may have; the sum above is dropped.
    if (filled_ || !body)
        return most_.height();
    // Wrapped text grows taller as the width shrinks, hence the height at this width where the
    // layout can tell it.
    return height + (body->hasHeightForWidth() ? body->totalHeightForWidth(width) : body->totalSizeHint().height());
}

void KitSheet::place()
{
    const auto space = room(this);
    const auto inside = contentRoom(this);
    // placing_ keeps a call made during the resize or move from starting over. It is set last in
    // the condition, so a return for lack of room doesn't leave it set.
    if (!space || !inside || std::exchange(placing_, true))
        return;
    // What a sheet sets up as it shows changes what it asks for.
    column_->activate();
    // The width comes first because the height depends on it. With a limit of 480 × 600 and 400 ×
    // 500 inside, a wanted height of 350 gives 400 × 350, and one of 900 gives 400 × 500.
    const int width = std::min(most_.width(), inside->width());
    const int height = std::min({wantedHeight(width), most_.height(), inside->height()});
    // Never past the room: the content scrolls instead.
    resize(width, height);
    // A window's position is that of its frame.
    const QSize whole = size().grownBy(frameMargins(this));
    // Centred with its frame: 500 wide in a room of 960 starts 230 in. Where the layout's minimum
    // keeps the sheet larger than the room, the offset stays at 0, so its top left corner remains
    // within the window.
    move(space->left() + std::max(0, (space->width() - whole.width()) / 2),
         space->top() + std::max(0, (space->height() - whole.height()) / 2));
    placing_ = false;
}

void KitSheet::setVisible(bool visible)
{
    // Hidden halfway through its show, a window would still reach the screen, unseen by its widget.
    if (!visible && showing_) {
        // Only noted here; the outer call that is still showing the sheet hides it once its show
        // is complete.
        hideWhenShown_ = true;
        return;
    }
    if (!visible || showing_) {
        QDialog::setVisible(visible);
        return;
    }
    showing_ = true;
    hideWhenShown_ = false;
    // Showing runs event handlers, and one of them may delete the sheet; no member may be touched
    // after that.
    const QPointer<KitSheet> alive(this);
    QDialog::setVisible(true);
    if (!alive)
        return;
    showing_ = false;
    if (std::exchange(hideWhenShown_, false))
        QDialog::setVisible(false);
}

void KitSheet::watchWindowBehind()
{
    QWidget* behind = parentWidget() ? parentWidget()->window() : nullptr;
    // Called at construction, on a change of parent and at each show, so an unchanged window is
    // the usual case.
    if (behind == behind_)
        return;
    if (behind_)
        behind_->removeEventFilter(this);
    behind_ = behind;
    if (behind)
        behind->installEventFilter(this);
}

bool KitSheet::event(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange)
        bar_->titleView()->setText(windowTitle());
    else if (event->type() == QEvent::ParentChange)
        watchWindowBehind();
    // The base class gets every event, those handled above included.
    return QDialog::event(event);
}

bool KitSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The window behind changed its size or place: the sheet stays within it.
    if (watched == behind_ && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QDialog::eventFilter(watched, event);
}

void KitSheet::showEvent(QShowEvent* event)
{
    watchWindowBehind();
    bar_->balance();
    // Before QDialog's own handler, which centres a dialog only if it hasn't been moved. When
    // place() finds no room, that centring is what positions the sheet.
    place();
    frame_->raise();
    QDialog::showEvent(event);
}

void KitSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    frame_->setGeometry(rect());
    // The bar, the scroll view and a footer were created after the frame and would otherwise lie
    // over it.
    frame_->raise();
}

} // namespace tessary
