/*
 * Turns a set of optional status texts into a column of widgets and builds that column anew when
 * the set changes. setRows compares and stores the new rows, then rebuild deletes the old widgets
 * and makes new ones for the place chosen at construction. A click only calls the owner's
 * callback; a row goes away when the owner passes rows without it.
 */
#include "Tessary/features/chat/ui/ConversationStatusRowsView.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessary {

ConversationStatusRowsView::ConversationStatusRowsView(Place place, Actions actions, QWidget* parent)
    : QWidget(parent), place_(place), actions_(std::move(actions)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    // Nothing is stored yet, and an empty optional never equals a value, so this first call gets
    // past the comparison in setRows and lets rebuild set the starting visibility.
    setRows({});
}

void ConversationStatusRowsView::setRows(const ConversationStatusRows& rows)
{
    if (shown_ == rows)
        return;
    shown_ = rows;
    rebuild();
}

// The returned row has no parent until the caller adds it to the layout. `label` refers to the
// caller's member pointer, so the matching accessor finds the new label.
QWidget* ConversationStatusRowsView::dismissRow(const QString& text, MiniDesignLabel*& label,
                                                std::function<void()> dismiss)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    // Clear of the window's edge below the composer.
    h->setContentsMargins(16, 0, 16, place_ == Place::belowComposer ? 8 : 0);
    label = new MiniDesignLabel(text, MiniDesignText::font(TextStyle::footnote), Palette::secondaryText());
    // The text takes the row's width and wraps only where it is longer, centred in it.
    label->setAlignment(Qt::AlignCenter);
    h->addWidget(label, 1);
    auto* button = new KitTextButton(tr("Dismiss"), MiniDesignText::font(TextStyle::footnote), 32);
    connect(button, &QAbstractButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss)
            dismiss();
    });
    h->addWidget(button);
    return row;
}

void ConversationStatusRowsView::rebuild()
{
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The widgets behind these pointers were just deleted; clearing them makes the accessors
    // return null for a row that isn't built again.
    notice_ = nullptr;
    action_ = nullptr;
    noticeLabel_ = fileActionLabel_ = voiceLabel_ = nullptr;
    const ConversationStatusRows& rows = *shown_;
    // Below the composer only the voice notice counts; above it that notice is ignored and the
    // other three are stacked in a fixed order.
    if (place_ == Place::belowComposer) {
        if (rows.voiceNotice)
            layout_->addWidget(dismissRow(*rows.voiceNotice, voiceLabel_, actions_.dismissVoiceNotice));
        setVisible(rows.voiceNotice.has_value());
        return;
    }
    if (const auto& banner = rows.banner) {
        auto* block = new QWidget;
        auto* v = paddedColumn(block, {14, 12, 14, 12}, 12);
        notice_ = new MiniDesignNotice(banner->title, banner->message, banner->symbol);
        action_ =
            new MiniDesignAction(banner->actionTitle, banner->actionSymbol,
                                 banner->primary ? MiniDesignActionKind::primary : MiniDesignActionKind::secondary,
                                 banner->busy, std::nullopt, std::nullopt, actions_.banner);
        v->addWidget(notice_);
        v->addWidget(action_);
        layout_->addWidget(block);
    }
    if (rows.notice) {
        noticeLabel_ =
            new MiniDesignLabel(*rows.notice, MiniDesignText::font(TextStyle::caption), Palette::secondaryText());
        noticeLabel_->setAlignment(Qt::AlignHCenter);
        layout_->addWidget(noticeLabel_);
    }
    if (rows.fileActionNotice)
        layout_->addWidget(dismissRow(*rows.fileActionNotice, fileActionLabel_, actions_.dismissFileActionNotice));
    // With nothing added the view hides, so a parent layout leaves no gap for it.
    setVisible(layout_->count() > 0);
}

} // namespace tessary
