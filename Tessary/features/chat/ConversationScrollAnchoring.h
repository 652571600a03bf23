#pragma once

#include "TessaryCore/conversation/ConversationMessage.h"

#include <optional>

namespace tessary {

// When the timeline moves itself to its end: the first history from its end, every message the
// user sends, the assistant's reply while the reader is near the end, the keyboard opening for
// the composer, and the scroll-to-latest button. Every move brings the end to the bottom edge.
class ConversationScrollAnchoring {
public:
    enum class Scroll { none, jump, animated };

    static constexpr double nearBottomDistance = 96;

    bool showsScrollToBottom() const { return showsScrollToBottom_; }
    bool didScrollToInitialHistory() const { return didScrollToInitialHistory_; }

    // The scroll geometry changed: the end is 96 points or more below the visible bottom.
    void geometryChanged(double contentHeight, double visibleBottom);
    // The newest message's display id changed (also once when the timeline first shows).
    Scroll newestChanged(const ConversationMessage* last);
    // The last message changed in any way.
    Scroll lastMessageChanged(const std::optional<ConversationMessage>& before,
                              const std::optional<ConversationMessage>& after) const;
    Scroll keyboardShown(bool composerFocused, bool reduceMotion) const;
    static Scroll scrollToLatest(bool reduceMotion) { return reduceMotion ? Scroll::jump : Scroll::animated; }

private:
    bool showsScrollToBottom_ = false;
    bool didScrollToInitialHistory_ = false;
};

} // namespace tessary
