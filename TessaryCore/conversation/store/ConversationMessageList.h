#pragma once

#include "TessaryCore/conversation/ConversationMessage.h"
#include "TessaryCore/base/RowChange.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// The positions of the messages that share one key, smallest first; one position needs no heap, and
// the room for more is a single pointer until a second one comes (most keys have one).
class MessagePositions {
public:
    explicit MessagePositions(qsizetype position) : first_(position) { }
    MessagePositions(const MessagePositions& other)
        : first_(other.first_), more_(other.more_ ? std::make_unique<std::vector<qsizetype>>(*other.more_) : nullptr)
    {
    }
    MessagePositions& operator=(const MessagePositions& other)
    {
        if (this != &other) {
            first_ = other.first_;
            more_ = other.more_ ? std::make_unique<std::vector<qsizetype>>(*other.more_) : nullptr;
        }
        return *this;
    }
    MessagePositions(MessagePositions&&) noexcept = default;
    MessagePositions& operator=(MessagePositions&&) noexcept = default;

    qsizetype first() const { return first_; }
    qsizetype last() const { return more_ && !more_->empty() ? more_->back() : first_; }
    void insert(qsizetype position);
    // Whether no position is left.
    bool remove(qsizetype position);

    template <typename F>
    void forEach(F&& f) const
    {
        f(first_);
        if (more_)
            for (const qsizetype position : *more_)
                f(position);
    }

private:
    qsizetype first_;
    std::unique_ptr<std::vector<qsizetype>> more_; // sorted; none until a second position
};

// The chat's messages in timeline order, with what the store looks up on every event kept up
// to date as it changes: positions by id, by client turn and by turn, and the counts that the
// derived presentation reads. Changing one message costs the same in a chat of any length.
class ConversationMessageList {
public:
    const std::vector<ConversationMessage>& items() const { return items_; }
    qsizetype size() const { return qsizetype(items_.size()); }
    bool empty() const { return items_.empty(); }
    const ConversationMessage& at(qsizetype position) const { return items_[std::size_t(position)]; }

    // -1 when there is none.
    qsizetype firstWithID(const QString& id) const;
    qsizetype firstWithClientTurn(const QUuid& clientTurnID) const;
    qsizetype lastInTurn(const QString& turnID) const;
    template <typename F>
    void forEachWithID(const QString& id, F&& f) const
    {
        if (const auto found = byID_.constFind(id); found != byID_.constEnd())
            found->forEach([&](qsizetype stored) { f(stored + base_); });
    }
    template <typename F>
    void forEachWithClientTurn(const QUuid& clientTurnID, F&& f) const
    {
        if (const auto found = byClientTurn_.constFind(clientTurnID); found != byClientTurn_.constEnd())
            found->forEach([&](qsizetype stored) { f(stored + base_); });
    }

    bool hasUncertainDelivery() const { return uncertain_ > 0; }
    // An assistant message of this turn that is in progress and already shows text.
    bool hasStreamingReply(const std::optional<QString>& turnID) const;
    // Whether a message lists an attachment with this file key.
    bool showsFile(const QString& key) const { return fileKeys_.contains(key); }
    // Grows whenever the set of attached file keys changes.
    quint64 fileKeysRevision() const { return fileKeysRevision_; }

    // Where a merge of these newest messages and live ids (ConversationTimeline::mergeMessages)
    // starts to change the list: the messages before it keep their place and none of the rest
    // shares an id with them, so merging from there gives the same list.
    qsizetype mergeStart(const std::vector<ConversationMessage>& newest, const QSet<QString>& liveIDs) const;

    // Each edit tells which rows it changed; nothing when the list stays as it was.
    std::vector<RowChange> append(ConversationMessage message);
    std::vector<RowChange> prepend(std::vector<ConversationMessage> messages);
    std::vector<RowChange> replace(qsizetype position, ConversationMessage message);
    // Replaces the messages from `start` on.
    std::vector<RowChange> replaceFrom(qsizetype start, std::vector<ConversationMessage> messages);

private:
    void index(qsizetype position) { track(position, 1); }
    void unindex(qsizetype position) { track(position, -1); }
    // Counts the message at `position` into the indexes (step 1) or out of them (step -1).
    void track(qsizetype position, qsizetype step);
    void rebuild();

    std::vector<ConversationMessage> items_;
    // The indexes keep each position less base_, the number of messages put in front since they were
    // last rebuilt: an older page going in front indexes its own messages only.
    qsizetype base_ = 0;
    QHash<QString, MessagePositions> byID_;
    QHash<QUuid, MessagePositions> byClientTurn_;
    QHash<QString, MessagePositions> byTurn_;
    qsizetype uncertain_ = 0;
    QHash<QString, qsizetype> streamingByTurn_;
    qsizetype streamingWithoutTurn_ = 0;
    QHash<QString, qsizetype> fileKeys_; // key -> attachments listing it
    quint64 fileKeysRevision_ = 0;
};

} // namespace tessary
