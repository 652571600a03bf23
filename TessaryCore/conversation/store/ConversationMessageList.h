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
    explicit MessagePositions(qsizetype position) : m_first(position) { }
    MessagePositions(const MessagePositions& other)
        : m_first(other.m_first),
          m_more(other.m_more ? std::make_unique<std::vector<qsizetype>>(*other.m_more) : nullptr)
    {
    }
    MessagePositions& operator=(const MessagePositions& other)
    {
        if (this != &other) {
            m_first = other.m_first;
            m_more = other.m_more ? std::make_unique<std::vector<qsizetype>>(*other.m_more) : nullptr;
        }
        return *this;
    }
    MessagePositions(MessagePositions&&) noexcept = default;
    MessagePositions& operator=(MessagePositions&&) noexcept = default;

    qsizetype first() const { return m_first; }
    qsizetype last() const { return m_more && !m_more->empty() ? m_more->back() : m_first; }
    void insert(qsizetype position);
    // Whether no position is left.
    bool remove(qsizetype position);

    template <typename F>
    void forEach(F&& f) const
    {
        f(m_first);
        if (m_more)
            for (const qsizetype position : *m_more)
                f(position);
    }

private:
    qsizetype m_first;
    std::unique_ptr<std::vector<qsizetype>> m_more; // sorted; none until a second position
};

// The chat's messages in timeline order, with what the store looks up on every event kept up
// to date as it changes: positions by id, by client turn and by turn, and the counts that the
// derived presentation reads. Changing one message costs the same in a chat of any length.
class ConversationMessageList {
public:
    const std::vector<ConversationMessage>& items() const { return m_items; }
    qsizetype size() const { return qsizetype(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    const ConversationMessage& at(qsizetype position) const { return m_items[std::size_t(position)]; }

    // -1 when there is none.
    qsizetype firstWithID(const QString& id) const;
    qsizetype firstWithClientTurn(const QUuid& clientTurnID) const;
    qsizetype lastInTurn(const QString& turnID) const;
    template <typename F>
    void forEachWithID(const QString& id, F&& f) const
    {
        if (const auto found = m_byID.constFind(id); found != m_byID.constEnd())
            found->forEach([&](qsizetype stored) { f(stored + m_base); });
    }
    template <typename F>
    void forEachWithClientTurn(const QUuid& clientTurnID, F&& f) const
    {
        if (const auto found = m_byClientTurn.constFind(clientTurnID); found != m_byClientTurn.constEnd())
            found->forEach([&](qsizetype stored) { f(stored + m_base); });
    }

    bool hasUncertainDelivery() const { return m_uncertain > 0; }
    // An assistant message of this turn that is in progress and already shows text.
    bool hasStreamingReply(const std::optional<QString>& turnID) const;
    // Whether a message lists an attachment with this file key.
    bool showsFile(const QString& key) const { return m_fileKeys.contains(key); }
    // Grows whenever the set of attached file keys changes.
    quint64 fileKeysRevision() const { return m_fileKeysRevision; }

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
    void index(qsizetype position);
    void unindex(qsizetype position);
    void rebuild();

    std::vector<ConversationMessage> m_items;
    // The indexes keep each position less m_base, the number of messages put in front since they were
    // last rebuilt: an older page going in front indexes its own messages only.
    qsizetype m_base = 0;
    QHash<QString, MessagePositions> m_byID;
    QHash<QUuid, MessagePositions> m_byClientTurn;
    QHash<QString, MessagePositions> m_byTurn;
    qsizetype m_uncertain = 0;
    QHash<QString, qsizetype> m_streamingByTurn;
    qsizetype m_streamingWithoutTurn = 0;
    QHash<QString, qsizetype> m_fileKeys; // key -> attachments listing it
    quint64 m_fileKeysRevision = 0;
};

} // namespace tessary
