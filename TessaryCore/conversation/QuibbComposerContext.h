#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QString>

#include <optional>

namespace tessary {

// The context chips beside the composer's draft: which hand-off is attached,
// which waits to be applied, and the last removed one kept for undo.
class QuibbComposerContext {
public:
    QuibbComposerContext(std::optional<QuibbHandoff> active, std::optional<QuibbHandoff> held);

    std::optional<QuibbHandoff> active;
    std::optional<QuibbHandoff> held;
    const std::optional<QuibbHandoff>& removed() const { return removed_; }

    // A hand-off arrived from a feature screen; may replace the draft by its question.
    void receive(const QuibbHandoff& handoff, QString& draft);
    // Applies the held hand-off when the draft allows it.
    void applyHeld(QString& draft);
    // Removes the held (true) or the active (false) hand-off, keeping it for undo.
    void remove(bool held);
    void undoRemoval();
    void invalidateUndo();
    // A message was sent with `handoff` (absent when it went without one).
    void accepted(const std::optional<QuibbHandoff>& handoff);

private:
    std::optional<QuibbHandoff> removed_;
    bool removedWasHeld_ = false;
};

} // namespace tessary
