#include "TessaryCore/conversation/QuibbComposerContext.h"

#include "TessaryCore/base/TextTrim.h"

#include <utility>

namespace tessary {

namespace {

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
    m_removed.reset();
    if (handoff.behavior == QuibbHandoff::Behavior::explicitAttach) {
        held = handoff;
        return;
    }
    if (hasText(draft)) {
        if (handoff.behavior == QuibbHandoff::Behavior::holdQuestion) {
            held = handoff;
            return;
        }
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
    if (handoff.behavior != QuibbHandoff::Behavior::explicitAttach) {
        if (hasText(draft))
            return;
        draft = handoff.question;
    }
    active = ifReferenced(handoff);
    m_removed.reset();
    held.reset();
}

void QuibbComposerContext::remove(bool fromHeld)
{
    std::optional<QuibbHandoff>& slot = fromHeld ? held : active;
    m_removed = std::exchange(slot, std::nullopt);
    m_removedWasHeld = fromHeld;
}

void QuibbComposerContext::undoRemoval()
{
    if (!m_removed)
        return;
    (m_removedWasHeld ? held : active) = std::move(m_removed);
    m_removed.reset();
}

void QuibbComposerContext::invalidateUndo()
{
    m_removed.reset();
}

void QuibbComposerContext::accepted(const std::optional<QuibbHandoff>& handoff)
{
    const std::optional<QUuid> activeID = active ? std::optional(active->id) : std::nullopt;
    const std::optional<QUuid> sentID = handoff ? std::optional(handoff->id) : std::nullopt;
    if (activeID != sentID)
        return;
    active.reset();
    m_removed.reset();
}

} // namespace tessary
