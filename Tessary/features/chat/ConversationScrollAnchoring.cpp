/*
 * Answers each timeline event with the scroll it calls for and leaves the scrolling itself to the
 * caller. Two flags link the calls: geometryChanged records whether the reader is away from the
 * end, which lastMessageChanged then obeys, and newestChanged remembers that the first jump was
 * made.
 */
#include "Tessary/features/chat/ConversationScrollAnchoring.h"

namespace tessary {

void ConversationScrollAnchoring::geometryChanged(double contentHeight, double visibleBottom)
{
    // With content 1000 high, a visible bottom at 904 leaves 96 and counts as away from the end;
    // 905 leaves 95 and counts as near.
    showsScrollToBottom_ = contentHeight - visibleBottom >= nearBottomDistance;
}

ConversationScrollAnchoring::Scroll ConversationScrollAnchoring::newestChanged(const ConversationMessage* last)
{
    if (!last)
        return Scroll::none;
    // The flag is set only once a message exists, so an empty timeline does not use up the first
    // jump.
    if (!didScrollToInitialHistory_ || last->delivery == ConversationDeliveryState::sending) {
        didScrollToInitialHistory_ = true;
        return Scroll::jump;
    }
    return Scroll::none;
}

ConversationScrollAnchoring::Scroll
ConversationScrollAnchoring::lastMessageChanged(const std::optional<ConversationMessage>& before,
                                                const std::optional<ConversationMessage>& after) const
{
    // The reader scrolled away: the reply goes on without moving the view.
    if (showsScrollToBottom_ || !after || after->role != u"assistant")
        return Scroll::none;
    if (before && before->displayID() == after->displayID() && before->content == after->content)
        return Scroll::none;
    return Scroll::jump;
}

ConversationScrollAnchoring::Scroll ConversationScrollAnchoring::keyboardShown(bool composerFocused,
                                                                               bool reduceMotion) const
{
    if (!composerFocused)
        return Scroll::none;
    return reduceMotion ? Scroll::jump : Scroll::animated;
}

} // namespace tessary
