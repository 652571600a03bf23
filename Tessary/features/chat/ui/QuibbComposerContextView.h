#pragma once

#include "Tessary/ui/kit/KitBinding.h"
#include "TessaryCore/conversation/QuibbComposerContext.h"

#include <QWidget>

namespace tessary {

class KitTextButton;
class MiniDesignContextCard;

// Which parts of the composer's context area show, and in which state.
struct QuibbComposerContextPresentation {
    bool showsAttached = false;
    bool attachedRemovalDisabled = false;
    bool showsHeld = false;
    bool heldAsCard = false; // a held hand-off with a reference shows as a pending card
    bool heldEnabled = true; // the whole suggestion block is disabled while locked
    bool showsHint = false;
    QString useTitle; // "Attach to draft" or "Use question"
    bool useEnabled = false;
    bool showsUndo = false;

    static QuibbComposerContextPresentation of(const QuibbComposerContext& context, const QString& draft, bool locked,
                                               bool showsActive);
};

// The composer's actions on its context; each returns the announcement to speak, if any.
struct QuibbComposerContextActions {
    static QString removeAttached(QuibbComposerContext& context);
    static QString dismissSuggestion(QuibbComposerContext& context);
    static void useSuggestion(QuibbComposerContext& context, QString& draft);
    static QString undo(QuibbComposerContext& context);
};

// Above the chat composer: the attached hand-off, a suggested one, and a one-step undo after a removal.
class QuibbComposerContextView : public QWidget {
    Q_OBJECT
public:
    QuibbComposerContextView(KitBinding<QuibbComposerContext> context, KitBinding<QString> draft, bool locked,
                             bool showsActive, QWidget* parent = nullptr);

    void setLocked(bool locked);
    void setShowsActive(bool showsActive);
    // Redraws from the bound values; the owner calls it after changing them.
    void refresh();

    QuibbComposerContextPresentation presentation() const;
    MiniDesignContextCard* attachedCard() const { return attached_; }
    QWidget* heldBlock() const { return held_; }
    KitTextButton* useButton() const { return use_; }
    KitTextButton* dismissButton() const { return dismiss_; }
    MiniDesignContextCard* heldCard() const { return heldCard_; }
    KitTextButton* undoButton() const { return undo_; }

private:
    void apply(const std::function<QString(QuibbComposerContext&)>& action);

    KitBinding<QuibbComposerContext> context_;
    KitBinding<QString> draft_;
    bool locked_;
    bool showsActive_;
    MiniDesignContextCard* attached_ = nullptr;
    QWidget* held_ = nullptr;
    MiniDesignContextCard* heldCard_ = nullptr;
    KitTextButton* dismiss_ = nullptr;
    KitTextButton* use_ = nullptr;
    KitTextButton* undo_ = nullptr;
};

} // namespace tessary
