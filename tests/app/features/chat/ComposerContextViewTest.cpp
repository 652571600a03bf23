/*
 * Tests how the composer presents an attached context and a held suggestion. The first test
 * computes the presentation from a context, a draft and two flags with no widget. The view tests
 * then click real buttons, and the last test calls the context actions directly. The view tests
 * keep their state in a Composer and give the view two-way bindings to it, so what a click writes
 * can be read straight from the struct. After a click that changes the context they turn the event
 * loop once before looking at the view again.
 */
#include "Tessary/ui/kit/AccessibilityAnnouncer.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/features/chat/ui/MiniDesignContextCard.h"
#include "Tessary/features/chat/ui/QuibbComposerContextView.h"

#include "tests/app/ui/kit/KitTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tessary;
using Behavior = QuibbHandoff::Behavior;

namespace {

// The question is fixed, so a test can recognise it in the draft, while the title tells two
// handoffs apart. withReference decides whether the handoff has a source: without one, an active
// handoff gets no attached card.
QuibbHandoff handoff(Behavior behavior, bool withReference, QString title = QStringLiteral("Weekly digest"))
{
    QuibbHandoff h;
    h.title = std::move(title);
    h.question = QStringLiteral("What changed this week?");
    h.behavior = behavior;
    if (withReference) {
        QuibbSourceReference ref;
        ref.source = QuibbSourceReference::Source::scheduled;
        h.source = ref;
    }
    return h;
}

// The owner's state: the composer's context and draft, bound two ways into the view.
struct Composer {
    // Both slots, active and held, start empty; a test fills the one it needs before it builds the
    // view.
    QuibbComposerContext context{std::nullopt, std::nullopt};
    QString draft;
    QStringList announced;

    Composer()
    {
        // The sink is shared by the whole process and keeps this pointer. A Composer must
        // therefore stay at one address, and two alive at once would take the sink from each
        // other.
        AccessibilityAnnouncer::setSink([this](QWidget*, const QString& text) { announced << text; });
    }
    // Putting an empty sink back drops the captured pointer before the struct is gone.
    ~Composer() { AccessibilityAnnouncer::setSink({}); }

    // The bindings hold this struct by pointer. The tests declare the Composer before the view, so
    // the view is destroyed first and its bindings don't dangle.
    KitBinding<QuibbComposerContext> contextBinding()
    {
        return {[this] { return context; }, [this](const QuibbComposerContext& c) { context = c; }};
    }
    KitBinding<QString> draftBinding()
    {
        return {[this] { return draft; }, [this](const QString& d) { draft = d; }};
    }
};

// Handles the events already waiting and returns; it doesn't wait for later ones.
void settle()
{
    QCoreApplication::processEvents();
}

} // namespace

TEST(QuibbComposerContextPresentation, PartsFollowTheContext)
{
    QuibbComposerContext context{std::nullopt, std::nullopt};
    context.active = handoff(Behavior::attachToDraft, true);
    // The third argument locks the block, the fourth says whether the attached card may be shown
    // in this place.
    auto p = QuibbComposerContextPresentation::of(context, QString(), false, false);
    EXPECT_FALSE(p.showsAttached); // not shown here at all
    p = QuibbComposerContextPresentation::of(context, QString(), true, true);
    EXPECT_TRUE(p.showsAttached);
    EXPECT_TRUE(p.attachedRemovalDisabled);

    // With no source reference there is nothing to draw as a card, even where the card is allowed.
    context.active = handoff(Behavior::attachToDraft, false);
    EXPECT_FALSE(QuibbComposerContextPresentation::of(context, QString(), false, true).showsAttached);

    context.held = handoff(Behavior::holdQuestion, false);
    // Using a held question fills the draft, so text already typed blocks it: the hint shows and
    // the button is disabled.
    p = QuibbComposerContextPresentation::of(context, QStringLiteral("typed"), false, false);
    EXPECT_TRUE(p.showsHeld);
    EXPECT_FALSE(p.heldAsCard);
    EXPECT_TRUE(p.showsHint);
    EXPECT_EQ(p.useTitle, QStringLiteral("Use question"));
    EXPECT_FALSE(p.useEnabled);
    // A draft of white space counts as blank, so " \n" frees the button where "typed" did not.
    p = QuibbComposerContextPresentation::of(context, QStringLiteral(" \n"), false, false);
    EXPECT_FALSE(p.showsHint);
    EXPECT_TRUE(p.useEnabled);

    // An explicit attach leaves the draft alone, so typed text doesn't stand in its way. The lock
    // shows in heldEnabled, not in useEnabled, which stays true.
    context.held = handoff(Behavior::explicitAttach, true);
    p = QuibbComposerContextPresentation::of(context, QStringLiteral("typed"), true, false);
    EXPECT_TRUE(p.heldAsCard);
    EXPECT_FALSE(p.showsHint);
    EXPECT_EQ(p.useTitle, QStringLiteral("Attach to draft"));
    EXPECT_TRUE(p.useEnabled);
    EXPECT_FALSE(p.heldEnabled);
}

TEST(QuibbComposerContextView, UseQuestionFillsABlankDraft)
{
    Composer composer;
    composer.draft = QStringLiteral("hello");
    composer.context.held = handoff(Behavior::holdQuestion, true);
    QuibbComposerContextView view(composer.contextBinding(), composer.draftBinding(), false, true);
    view.show();
    ASSERT_NE(view.useButton(), nullptr);
    EXPECT_FALSE(view.useButton()->isEnabled());
    // The click must do nothing on a disabled button; otherwise the question would replace
    // "hello".
    test::click(view.useButton());
    EXPECT_EQ(composer.draft, QStringLiteral("hello"));

    composer.draft.clear();
    // The test changed the draft directly, not through the view, so the view has to be told to
    // read it again.
    view.refresh();
    EXPECT_TRUE(view.useButton()->isEnabled());
    test::click(view.useButton());
    settle();
    EXPECT_EQ(composer.draft, QStringLiteral("What changed this week?"));
    EXPECT_FALSE(composer.context.held.has_value());
    // The held handoff moves to the active slot. It has a source, so its card appears too.
    ASSERT_TRUE(composer.context.active.has_value());
    EXPECT_NE(view.attachedCard(), nullptr);
    // Using the suggestion is silent, unlike removing, dismissing and undoing.
    EXPECT_TRUE(composer.announced.isEmpty());
}

TEST(QuibbComposerContextView, ExplicitAttachLeavesTheDraft)
{
    Composer composer;
    composer.draft = QStringLiteral("my own words");
    composer.context.held = handoff(Behavior::explicitAttach, true);
    QuibbComposerContextView view(composer.contextBinding(), composer.draftBinding(), false, true);
    view.show();
    EXPECT_EQ(view.useButton()->text(), QStringLiteral("Attach to draft"));
    test::click(view.useButton());
    settle();
    EXPECT_EQ(composer.draft, QStringLiteral("my own words"));
    EXPECT_TRUE(composer.context.active.has_value());
}

TEST(QuibbComposerContextView, RemovalsUndoAndLocking)
{
    Composer composer;
    // The active handoff needs a source here to get a card with a remove button; the held one does
    // without.
    composer.context.active = handoff(Behavior::attachToDraft, true, QStringLiteral("Attached"));
    composer.context.held = handoff(Behavior::holdQuestion, false, QStringLiteral("Held"));
    QuibbComposerContextView view(composer.contextBinding(), composer.draftBinding(), true, true);
    view.show();

    // Locked: the attached card's remove and the whole suggestion block do nothing.
    ASSERT_NE(view.attachedCard(), nullptr);
    EXPECT_FALSE(view.attachedCard()->removeButton()->isEnabled());
    EXPECT_FALSE(view.heldBlock()->isEnabled());
    test::click(view.dismissButton());
    EXPECT_TRUE(composer.context.held.has_value());

    view.setLocked(false);
    // The order of the two removals matters below: the suggestion goes last, so it is the one that
    // undo brings back.
    test::click(view.attachedCard()->removeButton());
    settle();
    EXPECT_FALSE(composer.context.active.has_value());
    test::click(view.dismissButton());
    settle();
    EXPECT_FALSE(composer.context.held.has_value());
    EXPECT_EQ(composer.announced,
              (QStringList{QStringLiteral("Context removed"), QStringLiteral("Suggestion dismissed")}));

    // Only the last removal can be restored; undo works even while locked.
    view.setLocked(true);
    ASSERT_NE(view.undoButton(), nullptr);
    EXPECT_GE(view.undoButton()->height(), 44);
    test::click(view.undoButton());
    settle();
    EXPECT_TRUE(composer.context.held.has_value());
    EXPECT_FALSE(composer.context.active.has_value());
    // There is one undo step. Once used, the button goes, and the earlier removal stays lost.
    EXPECT_EQ(view.undoButton(), nullptr);
    EXPECT_EQ(composer.announced.last(), QStringLiteral("Context restored"));
}

TEST(QuibbComposerContextActions, UndoAnnouncesEvenWithNothingToRestore)
{
    QuibbComposerContext context{std::nullopt, std::nullopt};
    // The returned text is the same whether or not something came back, so a caller can't tell the
    // two cases apart by it.
    EXPECT_EQ(QuibbComposerContextActions::undo(context), QStringLiteral("Context restored"));
    context.active = handoff(Behavior::attachToDraft, true);
    EXPECT_EQ(QuibbComposerContextActions::removeAttached(context), QStringLiteral("Context removed"));
    // The removed handoff is kept in the context itself, and undo empties that place when it puts
    // the handoff back.
    EXPECT_TRUE(context.removed().has_value());
    QuibbComposerContextActions::undo(context);
    EXPECT_TRUE(context.active.has_value());
    EXPECT_FALSE(context.removed().has_value());
}
