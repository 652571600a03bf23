/*
 * Builds the small widgets that notes pages share and opens the connection sheet over a page. The
 * failure block and the notice holder start hidden and take an optional text: a value shows them,
 * no value hides them, so a page can pass its current state on each render. The chip keeps its own
 * selected state in step with the button's checked state, and both its size and its painting
 * depend on it.
 */
#include "Tessary/features/notes/ui/NotesBlocks.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"
#include "Tessary/ui/style/Palette.h"

#include "Tessary/ui/kit/SystemSymbol.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessary {

QFont notesTitle3Font()
{
    QFont font = MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
    // A font sized in pixels reports -1 here and keeps its size; a 20 pt font becomes 18 pt.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

MiniDesignLabel* notesLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent)
{
    return new MiniDesignLabel(text, font, secondary ? Palette::secondaryText() : Palette::primaryText(), parent);
}

NotesChip::NotesChip(const QString& title, DynamicColour tint, bool markWhenSelected, QWidget* parent)
    : QAbstractButton(parent), tint_(std::move(tint)), mark_(markWhenSelected)
{
    setText(title);
    setAccessibleName(title);
    setFont(MiniDesignText::font(TextStyle::subheadline, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
    // A click has already changed the checked state when this runs, so setSelected then only
    // updates selected_ and the layout.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { setSelected(on); });
}

// Selecting from code stays silent: the blocker keeps toggled from reaching listeners, so a page
// can sync its chips without setting off its own handlers.
void NotesChip::setSelected(bool selected)
{
    if (isChecked() != selected) {
        const QSignalBlocker quiet(this);
        setChecked(selected);
    }
    if (selected_ == selected)
        return;
    selected_ = selected;
    // The checkmark changes the width that sizeHint asks for, so the layout has to measure again.
    updateGeometry();
    update();
}

QSize NotesChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 28 is the 14 pixel inset that paintEvent leaves on each side of the text.
    int width = metrics.horizontalAdvance(text()) + 28;
    if (mark_ && selected_)
        width += 7 + metrics.height();
    // Text 16 pixels high gives the minimum of 36; text 20 high gives 40.
    return QSize(width, std::max(36, metrics.height() + 20));
}

void NotesChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = selected_ ? tint_.current() : Palette::primaryText().current();
    fill.setAlphaF(selected_ ? 0.1 : 0.045);
    p.setPen(hasFocus() ? QPen(Palette::accent().current(), 1.5) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor ink = selected_ ? tint_.current() : Palette::secondaryText().current();
    p.setFont(font());
    // Without focus the pen is still NoPen from the box, and the text would not be drawn.
    p.setPen(ink);
    const QFontMetrics metrics(font());
    QRectF textBox = box.adjusted(14, 0, -14, 0);
    if (mark_ && selected_) {
        const double side = metrics.height() * 0.8;
        SystemSymbol::paint(p, QRectF(textBox.right() - side, box.center().y() - side / 2, side, side),
                            QStringLiteral("checkmark"), ink, SystemSymbol::points(side), true);
        // Takes the mark and its gap off the text's room. With a text height of 20 this uses 16 +
        // 7 = 23 of the 27 pixels sizeHint reserved.
        textBox.setRight(textBox.right() - side - 7);
    }
    p.drawText(textBox, Qt::AlignCenter, text());
}

NotesProgressRow::NotesProgressRow(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = paddedRow(this, {20, 10, 20, 10}, 10);
    layout->addStretch(1);
    spinner_ = new ProgressSpinner(16, Palette::secondaryText(), this);
    label_ = notesLabel(text, MiniDesignText::font(TextStyle::footnote), true, this);
    label_->setWordWrap(false);
    layout->addWidget(spinner_);
    layout->addWidget(label_);
    layout->addStretch(1);
    setAccessibleName(text);
}

NotesFailureBlock::NotesFailureBlock(const QString& title, const QString& retry, std::function<void()> action,
                                     QWidget* parent)
    : QWidget(parent)
{
    auto* layout = paddedColumn(this, {20, 8, 20, 12}, 16);
    notice_ = new MiniDesignNotice(title, QString(), QStringLiteral("exclamationmark.circle"), this);
    retry_ = new MiniDesignAction(retry, std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
                                  std::nullopt, std::move(action), this);
    layout->addWidget(notice_);
    layout->addWidget(retry_, 0, Qt::AlignHCenter);
    hide();
}

void NotesFailureBlock::show(const std::optional<QString>& message, bool retryEnabled)
{
    // With no message the old text stays in the hidden notice until the next failure replaces it.
    if (message)
        notice_->messageView()->setText(*message);
    retry_->setEnabled(retryEnabled);
    setVisible(message.has_value());
}

NotesNoticeHolder::NotesNoticeHolder(QString name, std::function<void()> manage, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), manage_(std::move(manage)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(20, 12, 20, 12);
    hide();
}

void NotesNoticeHolder::show(const std::optional<QString>& status)
{
    // The same status again keeps the existing notice; only a changed one rebuilds it.
    if (status != status_) {
        status_ = status;
        if (notice_) {
            // Deletion waits for the event loop, so the old notice is hidden at once to keep it
            // from showing beside its successor. The delay also lets this run from within the
            // notice's own callback.
            notice_->hide();
            notice_->deleteLater();
            notice_ = nullptr;
        }
        if (status_) {
            // manage_ is not moved, because the next status needs it again.
            notice_ = new NativeNotesConnectionNotice(name_, *status_, manage_, this);
            layout_->addWidget(notice_);
        }
    }
    setVisible(status_.has_value());
}

bool presentConnectionSheet(QWidget* page, NativeMiniAppPresentation<bool>& flag, const QString& provider,
                            std::function<void()> dismissed)
{
    MiniAppPageStack* stack = MiniAppPageStack::of(page);
    // The stack is checked first, so a page without one leaves the flag untouched. The sheet is
    // created only after both checks pass, so a false return leaves nothing to free.
    if (!stack || !flag.set(true))
        return false;
    // The sheet's callback may run after the stack is gone; the guarded pointer then turns it into
    // a no-op.
    const QPointer<MiniAppPageStack> owner(stack);
    auto* sheet = new NativeNotesConnectionSheet(provider, [owner] {
        if (owner)
            owner->pop();
    });
    stack->presentSheet(sheet, std::move(dismissed));
    return true;
}

} // namespace tessary
