/*
 * Derives a set of plain flags from the bound context and draft, then builds widgets to match
 * them. Nothing is patched in place: refresh() empties the column and fills it again, and both
 * setters and the click handlers end there. A click works on a copy of the context, writes the
 * copy back through the binding and queues the refresh for a later turn of the event loop. The
 * bindings hold the state, while the widget pointers describe just the latest build.
 */
#include "Tessary/features/chat/ui/QuibbComposerContextView.h"

#include "Tessary/ui/kit/AccessibilityAnnouncer.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/features/chat/ui/MiniDesignContextCard.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QTimer>

namespace tessary {

namespace {

using Behavior = QuibbHandoff::Behavior;

QFont buttonFont()
{
    return MiniDesignText::font(TextStyle::subheadline, QFont::Medium);
}

MiniDesignLabel* secondary(const QString& text, TextStyle style)
{
    return new MiniDesignLabel(text, MiniDesignText::font(style), Palette::secondaryLabel());
}

} // namespace

// Computes the flags without touching a widget. Take a held question and the draft "hi":
// waitsForDraft is true, so the hint shows and the use button is off. With a blank draft the hint
// goes and the button is on. For explicitAttach the draft makes no difference, and the button is
// on either way.
QuibbComposerContextPresentation QuibbComposerContextPresentation::of(const QuibbComposerContext& context,
                                                                      const QString& draft, bool locked,
                                                                      bool showsActive)
{
    QuibbComposerContextPresentation p;
    // An active context without a reference gets no card, even when showsActive is set.
    p.showsAttached = showsActive && context.active && context.active->hasReference();
    p.attachedRemovalDisabled = locked;
    if (context.held) {
        const bool explicitAttach = context.held->behavior == Behavior::explicitAttach;
        const bool waitsForDraft = !explicitAttach && !KitPainting::isBlank(draft);
        p.showsHeld = true;
        p.heldAsCard = context.held->hasReference();
        // The lock is kept out of useEnabled, which can therefore be true while locked; refresh()
        // applies this flag to the whole block instead.
        p.heldEnabled = !locked;
        p.showsHint = waitsForDraft;
        p.useTitle = explicitAttach ? QStringLiteral("Attach to draft") : QStringLiteral("Use question");
        p.useEnabled = !waitsForDraft;
    }
    // Undo is offered regardless of the lock and of showsActive.
    p.showsUndo = context.removed().has_value();
    return p;
}

// Differs from dismissSuggestion() in the flag given to remove(): false for the attached context,
// true for the suggestion.
QString QuibbComposerContextActions::removeAttached(QuibbComposerContext& context)
{
    context.remove(false);
    return QStringLiteral("Context removed");
}

QString QuibbComposerContextActions::dismissSuggestion(QuibbComposerContext& context)
{
    context.remove(true);
    return QStringLiteral("Suggestion dismissed");
}

// Changes the draft as well as the context and has nothing to announce, so its click handler
// writes both back itself instead of going through apply().
void QuibbComposerContextActions::useSuggestion(QuibbComposerContext& context, QString& draft)
{
    context.applyHeld(draft);
}

QString QuibbComposerContextActions::undo(QuibbComposerContext& context)
{
    context.undoRemoval();
    // Said even when there was nothing to restore.
    return QStringLiteral("Context restored");
}

QuibbComposerContextView::QuibbComposerContextView(KitBinding<QuibbComposerContext> context, KitBinding<QString> draft,
                                                   bool locked, bool showsActive, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), draft_(std::move(draft)), locked_(locked),
      showsActive_(showsActive)
{
    // The column must be installed before refresh() runs, because refresh() casts layout() to
    // QVBoxLayout without checking it.
    flatColumn(this, 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    refresh();
}

// Rebuilds at once, deleting the current buttons, so don't call this from inside one of their
// click handlers.
void QuibbComposerContextView::setLocked(bool locked)
{
    locked_ = locked;
    refresh();
}

void QuibbComposerContextView::setShowsActive(bool showsActive)
{
    showsActive_ = showsActive;
    refresh();
}

QuibbComposerContextPresentation QuibbComposerContextView::presentation() const
{
    return QuibbComposerContextPresentation::of(context_.get(), draft_.get(), locked_, showsActive_);
}

// Runs the action on a copy and stores the result in a single set(), so the binding never holds a
// half-changed context. The old widgets stay on screen until the queued refresh; since the timer
// is tied to this view, the refresh is dropped if the view is destroyed first.
void QuibbComposerContextView::apply(const std::function<QString(QuibbComposerContext&)>& action)
{
    QuibbComposerContext copy = context_.get();
    const QString announcement = action(copy);
    context_.set(copy);
    // Rebuilding deletes the button that is calling us: do it once the click has finished.
    QTimer::singleShot(0, this, &QuibbComposerContextView::refresh);
    if (!announcement.isEmpty())
        AccessibilityAnnouncer::announce(this, announcement);
}

void QuibbComposerContextView::refresh()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    emptyLayout(column);
    // The old widgets go with the emptied column, so the pointers are cleared here. A part that
    // isn't built below leaves its accessor returning null.
    attached_ = nullptr;
    held_ = nullptr;
    heldCard_ = nullptr;
    dismiss_ = nullptr;
    use_ = nullptr;
    undo_ = nullptr;

    // One local copy serves the whole build: the flags and the dereferences of active and held
    // below then agree, and the reference to held stays valid until the end.
    const QuibbComposerContext context = context_.get();
    const QuibbComposerContextPresentation p =
        QuibbComposerContextPresentation::of(context, draft_.get(), locked_, showsActive_);

    if (p.showsAttached) {
        attached_ = new MiniDesignContextCard(*context.active, false, p.attachedRemovalDisabled,
                                              [this] { apply(&QuibbComposerContextActions::removeAttached); });
        attached_->setObjectName(QStringLiteral("quibb-composer-context"));
        column->addWidget(attached_);
    }

    if (p.showsHeld) {
        const QuibbHandoff& held = *context.held;
        held_ = new QWidget;
        held_->setObjectName(QStringLiteral("quibb-held-context"));
        auto* block = flatColumn(held_, 8);
        auto* caption =
            new MiniDesignLabel(QStringLiteral("Suggested context"),
                                MiniDesignText::font(TextStyle::caption, QFont::DemiBold), Palette::secondaryLabel());
        block->addWidget(caption);
        // Captures just this, not the local context, because the click comes long after refresh()
        // has returned.
        const auto dismiss = [this] { apply(&QuibbComposerContextActions::dismissSuggestion); };
        if (p.heldAsCard) {
            // Removal isn't disabled on the card itself; the lock reaches it through
            // held_->setEnabled() below. dismiss_ stays null in this branch, since the card
            // carries the removal.
            heldCard_ = new MiniDesignContextCard(held, true, false, dismiss);
            block->addWidget(heldCard_);
        } else {
            block->addWidget(new MiniDesignLabel(
                held.title, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold), Palette::label()));
            block->addWidget(secondary(held.question, TextStyle::footnote));
            dismiss_ = new KitTextButton(QStringLiteral("Dismiss suggestion"), buttonFont(), 44);
            connect(dismiss_, &QAbstractButton::clicked, this, dismiss);
            block->addWidget(dismiss_);
        }
        if (p.showsHint)
            block->addWidget(
                secondary(QStringLiteral("Send or clear your draft to use this question."), TextStyle::footnote));
        use_ = new KitTextButton(p.useTitle, buttonFont(), 44);
        use_->setEnabled(p.useEnabled);
        // The draft and context are read at click time, so text typed since the last rebuild is
        // included. The refresh is queued because it deletes this very button.
        connect(use_, &QAbstractButton::clicked, this, [this] {
            QString draft = draft_.get();
            QuibbComposerContext copy = context_.get();
            QuibbComposerContextActions::useSuggestion(copy, draft);
            draft_.set(draft);
            context_.set(copy);
            QTimer::singleShot(0, this, &QuibbComposerContextView::refresh);
        });
        block->addWidget(use_);
        // Disabling a parent widget disables its children too. Enabling it doesn't override a use
        // button that was switched off on its own above.
        held_->setEnabled(p.heldEnabled);
        column->addWidget(held_);
    }

    if (p.showsUndo) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(secondary(QStringLiteral("Context removed"), TextStyle::footnote), 0, Qt::AlignVCenter);
        undo_ = new KitTextButton(QStringLiteral("Undo"), buttonFont(), 44, 44);
        undo_->setObjectName(QStringLiteral("quibb-context-undo"));
        connect(undo_, &QAbstractButton::clicked, this, [this] { apply(&QuibbComposerContextActions::undo); });
        line->addWidget(undo_, 0, Qt::AlignVCenter);
        // The stretch takes the spare width, keeping the button next to its text.
        line->addStretch(1);
        column->addWidget(row);
    }
    updateGeometry();
}

} // namespace tessary
