/*
 * Checks how the hand-off slots of a composer context and the draft text change together. The
 * context has an active and a held hand-off, and remembers one removed hand-off for undo.
 * receive() attaches or holds a new one depending on its behavior, its reference and whether the
 * draft is blank; applyHeld() tries the held one against the current draft. Both take the caller's
 * draft and may write the question into it. Removal, undo and acceptance then work on the same
 * slots, so the tests compare IDs after each step.
 */
#include "TessaryCore/conversation/QuibbComposerContext.h"

#include <gtest/gtest.h>

using namespace tessary;
using Behavior = QuibbHandoff::Behavior;

namespace {

// Each call yields a new ID, so two hand-offs built from the same arguments can still be told
// apart. Here only the file supplies the reference.
QuibbHandoff handoff(Behavior behavior, bool withReference, const char* question = "Question?")
{
    QuibbHandoff h;
    h.question = QString::fromUtf8(question);
    h.title = QStringLiteral("Title");
    h.behavior = behavior;
    if (withReference)
        h.file = QuibbFileReference{QStringLiteral("f"), QStringLiteral("s")};
    return h;
}

// Comparing optional IDs lets one check cover both an empty slot and the identity of its content.
std::optional<QUuid> idOf(const std::optional<QuibbHandoff>& h)
{
    return h ? std::optional(h->id) : std::nullopt;
}

} // namespace

TEST(QuibbComposerContext, ReceivesHandoffs)
{
    const QuibbHandoff earlier = handoff(Behavior::attachToDraft, true, "Earlier");
    struct Case {
        const char* name;
        Behavior behavior;
        bool reference;
        QString draft;
        bool expectActiveIsNew; // else: see expectActiveEarlier
        bool expectActiveEarlier; // neither: absent
        bool expectHeld;
        QString expectDraft;
    };
    const QString typed = QStringLiteral("typed");
    // Blank takes in the Unicode line separator and the no-break space, not just ASCII space and
    // newline.
    const QString blank = QStringLiteral(" \n\u2028\u00a0");
    // With text in the draft, holdQuestion is held, and one letter is enough. attachToDraft is not
    // held: it leaves the text alone and replaces the active hand-off only if it has a reference.
    // Into a blank draft both write the question, and without a reference the active slot ends up
    // empty, so the earlier hand-off goes. explicitAttach is held even when the draft is blank.
    const Case cases[] = {
        {"explicit, blank draft untouched", Behavior::explicitAttach, true, "", false, true, true, ""},
        {"hold with text", Behavior::holdQuestion, true, typed, false, true, true, typed},
        {"hold with one letter", Behavior::holdQuestion, true, "a", false, true, true, "a"},
        {"attach with text and reference", Behavior::attachToDraft, true, typed, true, false, false, typed},
        {"attach with text, no reference", Behavior::attachToDraft, false, typed, false, true, false, typed},
        {"hold into blank", Behavior::holdQuestion, true, blank, true, false, false, "Question?"},
        {"attach into blank, no reference", Behavior::attachToDraft, false, blank, false, false, false, "Question?"},
        // A tab is white space: a draft of tabs is blank.
        {"tabs are blank", Behavior::holdQuestion, true, "\t\t", true, false, false, "Question?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuibbComposerContext context(earlier, handoff(Behavior::explicitAttach, true, "Pending"));
        // This also empties the held slot, so a hand-off found there after receive() can only be
        // the incoming one.
        context.remove(true); // a pending undo, which receiving discards
        ASSERT_TRUE(context.removed());
        const QuibbHandoff incoming = handoff(c.behavior, c.reference);
        QString draft = c.draft;
        context.receive(incoming, draft);
        EXPECT_EQ(draft, c.expectDraft);
        EXPECT_EQ(idOf(context.active), c.expectActiveIsNew     ? std::optional(incoming.id)
                                        : c.expectActiveEarlier ? std::optional(earlier.id)
                                                                : std::nullopt);
        EXPECT_EQ(idOf(context.held), c.expectHeld ? std::optional(incoming.id) : std::nullopt);
        EXPECT_FALSE(context.removed());
    }
}

TEST(QuibbComposerContext, AppliesHeldHandoffs)
{
    const QuibbHandoff hold = handoff(Behavior::holdQuestion, true);
    QuibbComposerContext context(std::nullopt, hold);
    QString draft = QStringLiteral("typed");
    // The draft has text, so the hand-off stays held and can be applied by a later call.
    context.applyHeld(draft);
    EXPECT_EQ(draft, "typed");
    EXPECT_EQ(idOf(context.held), hold.id);
    EXPECT_FALSE(context.active);

    // Once the draft is blank, the same call writes the question, makes the hand-off active and
    // frees the held slot.
    draft.clear();
    context.applyHeld(draft);
    EXPECT_EQ(draft, "Question?");
    EXPECT_EQ(idOf(context.active), hold.id);
    EXPECT_FALSE(context.held);

    // An explicit hand-off attaches and leaves typed text alone; without a reference it clears active.
    const QuibbHandoff explicitWithout = handoff(Behavior::explicitAttach, false);
    // The active slot still has the hand-off applied above, so finding it empty afterwards proves
    // that it was cleared.
    context.held = explicitWithout;
    draft = QStringLiteral("mine");
    context.applyHeld(draft);
    EXPECT_EQ(draft, "mine");
    EXPECT_FALSE(context.active);
    EXPECT_FALSE(context.held);

    // With nothing held, applying must not touch the draft.
    QuibbComposerContext empty(std::nullopt, std::nullopt);
    empty.applyHeld(draft);
    EXPECT_EQ(draft, "mine");
}

TEST(QuibbComposerContext, RemovesAndRestores)
{
    const QuibbHandoff a = handoff(Behavior::attachToDraft, true);
    const QuibbHandoff h = handoff(Behavior::explicitAttach, true);
    QuibbComposerContext context(a, h);

    // The argument picks the slot: false for active, true for held.
    context.remove(false);
    EXPECT_FALSE(context.active);
    EXPECT_EQ(idOf(context.removed()), a.id);
    context.undoRemoval();
    EXPECT_EQ(idOf(context.active), a.id);
    EXPECT_FALSE(context.removed());
    context.undoRemoval(); // nothing left to undo
    EXPECT_EQ(idOf(context.held), h.id);

    // Undo puts a hand-off back in the slot it came from, so the active one is not displaced.
    context.remove(true);
    context.undoRemoval();
    EXPECT_EQ(idOf(context.held), h.id);
    EXPECT_EQ(idOf(context.active), a.id);

    // Removing an empty slot discards the previous undo.
    context.remove(false);
    context.remove(false);
    context.undoRemoval();
    EXPECT_FALSE(context.active);

    context.remove(true);
    // This drops the way back without restoring anything, so the held slot stays empty after the
    // undo call.
    context.invalidateUndo();
    context.undoRemoval();
    EXPECT_FALSE(context.held);
}

TEST(QuibbComposerContext, AcceptedClearsTheMatchingActiveHandoff)
{
    const QuibbHandoff a = handoff(Behavior::attachToDraft, true);
    const QuibbHandoff h = handoff(Behavior::explicitAttach, true);
    QuibbComposerContext context(a, h);
    // This hand-off differs from the active one only in its ID, and that is enough not to match.
    // An absent hand-off does not match either while one is active.
    context.accepted(handoff(Behavior::attachToDraft, true));
    context.accepted(std::nullopt);
    EXPECT_EQ(idOf(context.active), a.id);

    // A match empties the active slot and leaves the held hand-off in place.
    context.accepted(a);
    EXPECT_FALSE(context.active);
    EXPECT_EQ(idOf(context.held), h.id);

    // No active and no hand-off sent: they match, and the pending undo goes.
    context.remove(true);
    context.accepted(std::nullopt);
    EXPECT_FALSE(context.removed());
}
