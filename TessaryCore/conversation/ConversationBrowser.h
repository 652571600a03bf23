#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tessary {

struct ConversationMessage;

// A live-browser item of the chat timeline.
struct ConversationBrowser {
    QString id; // the timeline item; its key in the item order
    QString turnID; // the turn that opened the browser
    QString browserID; // the browser itself, shared by the items of several turns
    QString status; // free text; only "closed" means something here

    bool operator==(const ConversationBrowser&) const = default;

    // Closed, or its turn has the assistant's completed final answer.
    bool isFinished(const std::vector<ConversationMessage>& messages) const;

    // One entry per (turn, browser) pair in order of first appearance; the item
    // earliest in `order` represents the pair, and "closed" spreads to every item
    // of a browser and is never undone.
    static std::vector<ConversationBrowser> merge(const std::vector<ConversationBrowser>& current,
                                                  const std::vector<ConversationBrowser>& incoming,
                                                  const std::vector<QString>& order);
    // The same with the order given as the position of an id's first place in it, if any.
    static std::vector<ConversationBrowser>
    merge(const std::vector<ConversationBrowser>& current, const std::vector<ConversationBrowser>& incoming,
          const std::function<std::optional<qsizetype>(const QString&)>& position);

    // Browser items listed under the message that precedes them in `order`
    // (the empty id for items before the first message). Items not in `order` are left out.
    static std::map<QString, std::vector<ConversationBrowser>> anchors(const std::vector<ConversationBrowser>& browsers,
                                                                       const std::vector<ConversationMessage>& messages,
                                                                       const std::vector<QString>& order);

    static constexpr auto jsonFields()
    {
        using S = ConversationBrowser;
        return std::tuple{json::field("id", &S::id), json::field("turn_id", &S::turnID),
                          json::field("browser_id", &S::browserID), json::field("status", &S::status)};
    }
};

} // namespace tessary
