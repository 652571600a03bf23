/*
 * Moves hand-offs between an active slot, a held slot and a single undo slot. Whether the draft
 * has text, together with the hand-off's behavior, decides if an arrival is attached at once or
 * waits.
 */
#include "TessaryCore/conversation/QuibbComposerContext.h"

#include "TessaryCore/base/TextTrim.h"

#include <utility>

namespace tessary {

namespace {

// A draft of only spaces or line breaks counts as empty and may be overwritten.
bool hasText(const QString& draft)
{
    return !trimmedWhitespaceAndNewlines(draft).isEmpty();
}

std::optional<QuibbHandoff> ifReferenced(const QuibbHandoff& handoff)
{
    if (handoff.hasReference())
        return handoff;
    return std::nullopt;
}

} // namespace

QuibbComposerContext::QuibbComposerContext(std::optional<QuibbHandoff> active, std::optional<QuibbHandoff> held)
    : active(std::move(active)), held(std::move(held))
{
}

void QuibbComposerContext::receive(const QuibbHandoff& handoff, QString& draft)
{
    // An arrival ends the pending undo, which could otherwise overwrite a slot filled below.
    removed_.reset();
    if (handoff.behavior == QuibbHandoff::Behavior::explicitAttach) {
        held = handoff;
        return;
    }
    if (hasText(draft)) {
        if (handoff.behavior == QuibbHandoff::Behavior::holdQuestion) {
            held = handoff;
            return;
        }
        // The typed draft stays. A hand-off with neither source nor file leaves the current
        // attachment in place.
        if (handoff.hasReference())
            active = handoff;
        held.reset();
        return;
    }
    draft = handoff.question;
    active = ifReferenced(handoff);
    held.reset();
}

void QuibbComposerContext::applyHeld(QString& draft)
{
    if (!held)
        return;
    const QuibbHandoff handoff = *held;
    // An explicit attachment never touches the draft. Other hand-offs need an empty one for their
    // question, and stay held until then.
    if (handoff.behavior != QuibbHandoff::Behavior::explicitAttach) {
        if (hasText(draft))
            return;
        draft = handoff.question;
    }
    active = ifReferenced(handoff);
    removed_.reset();
    held.reset();
}

void QuibbComposerContext::remove(bool fromHeld)
{
    std::optional<QuibbHandoff>& slot = fromHeld ? held : active;
    // Removing from an empty slot also empties the undo slot.
    removed_ = std::exchange(slot, std::nullopt);
    removedWasHeld_ = fromHeld;
}

void QuibbComposerContext::undoRemoval()
{
    if (!removed_)
        return;
    (removedWasHeld_ ? held : active) = std::move(removed_);
    // A moved-from optional still counts as filled, so it must be cleared.
    removed_.reset();
}

void QuibbComposerContext::invalidateUndo()
{
    removed_.reset();
}

void QuibbComposerContext::accepted(const std::optional<QuibbHandoff>& handoff)
{
    const std::optional<QUuid> activeID = active ? std::optional(active->id) : std::nullopt;
    const std::optional<QUuid> sentID = handoff ? std::optional(handoff->id) : std::nullopt;
    // If another hand-off became active while the message was being sent, it stays attached. Two
    // absent IDs are equal, so a plain message still ends the undo.
    if (activeID != sentID)
        return;
    active.reset();
    removed_.reset();
}

} // namespace tessary
