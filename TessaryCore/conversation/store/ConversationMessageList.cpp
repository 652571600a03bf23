#include "TessaryCore/conversation/store/ConversationMessageList.h"

#include <algorithm>
#include <limits>

namespace tessary {

namespace {

template <typename Key>
void addPosition(QHash<Key, MessagePositions>& index, const Key& key, qsizetype position)
{
    if (auto found = index.find(key); found != index.end())
        found->insert(position);
    else
        index.insert(key, MessagePositions(position));
}

template <typename Key>
void removePosition(QHash<Key, MessagePositions>& index, const Key& key, qsizetype position)
{
    if (auto found = index.find(key); found != index.end() && found->remove(position))
        index.erase(found);
}

// Stored positions may be negative (see m_base): absence has a value of its own.
constexpr qsizetype absent = std::numeric_limits<qsizetype>::min();

template <typename Key>
qsizetype firstPosition(const QHash<Key, MessagePositions>& index, const Key& key)
{
    const auto found = index.constFind(key);
    return found == index.constEnd() ? absent : found->first();
}

bool isStreamingReply(const ConversationMessage& message)
{
    return message.role == u"assistant" && message.status == u"in_progress"
           && std::any_of(message.content.cbegin(), message.content.cend(),
                          [](const ConversationContent& part) { return !part.text.isEmpty(); });
}

} // namespace

void MessagePositions::insert(qsizetype position)
{
    if (position < m_first)
        std::swap(position, m_first);
    if (!m_more)
        m_more = std::make_unique<std::vector<qsizetype>>();
    m_more->insert(std::upper_bound(m_more->begin(), m_more->end(), position), position);
}

bool MessagePositions::remove(qsizetype position)
{
    if (position == m_first) {
        if (!m_more || m_more->empty())
            return true;
        m_first = m_more->front();
        m_more->erase(m_more->begin());
        return false;
    }
    if (!m_more)
        return false;
    if (const auto at = std::lower_bound(m_more->begin(), m_more->end(), position);
        at != m_more->end() && *at == position)
        m_more->erase(at);
    if (m_more->empty())
        m_more.reset();
    return false;
}

qsizetype ConversationMessageList::firstWithID(const QString& id) const
{
    const qsizetype stored = firstPosition(m_byID, id);
    return stored == absent ? -1 : stored + m_base;
}

qsizetype ConversationMessageList::firstWithClientTurn(const QUuid& clientTurnID) const
{
    const qsizetype stored = firstPosition(m_byClientTurn, clientTurnID);
    return stored == absent ? -1 : stored + m_base;
}

qsizetype ConversationMessageList::lastInTurn(const QString& turnID) const
{
    const auto found = m_byTurn.constFind(turnID);
    return found == m_byTurn.constEnd() ? -1 : found->last() + m_base;
}

bool ConversationMessageList::hasStreamingReply(const std::optional<QString>& turnID) const
{
    return turnID ? m_streamingByTurn.value(*turnID) > 0 : m_streamingWithoutTurn > 0;
}

qsizetype ConversationMessageList::mergeStart(const std::vector<ConversationMessage>& newest,
                                              const QSet<QString>& liveIDs) const
{
    // The merge moves the messages that a newest one replaces (same id or client turn) and the live ones.
    qsizetype start = size();
    const auto touch = [&](qsizetype position) {
        if (position >= 0)
            start = std::min(start, position);
    };
    for (const ConversationMessage& message : newest) {
        touch(firstWithID(message.id));
        if (message.clientTurnID)
            touch(firstWithClientTurn(*message.clientTurnID));
    }
    for (const QString& id : liveIDs)
        touch(firstWithID(id));
    for (qsizetype position = start; position < size(); ++position) {
        if (firstWithID(at(position).id) < start)
            return 0;
    }
    return start;
}

std::vector<RowChange> ConversationMessageList::append(ConversationMessage message)
{
    message.revision = ConversationRevision::next();
    m_items.push_back(std::move(message));
    index(size() - 1);
    return {RowChange{RowChange::Kind::inserted, size() - 1, 1}};
}

std::vector<RowChange> ConversationMessageList::prepend(std::vector<ConversationMessage> messages)
{
    if (messages.empty())
        return {};
    const auto count = qsizetype(messages.size());
    for (ConversationMessage& message : messages)
        message.revision = ConversationRevision::next();
    m_items.insert(m_items.begin(), std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
    // Every kept position moves down by the count without being touched; only the new ones are indexed.
    m_base += count;
    for (qsizetype position = 0; position < count; ++position)
        index(position);
    return {RowChange{RowChange::Kind::inserted, 0, count}};
}

std::vector<RowChange> ConversationMessageList::replace(qsizetype position, ConversationMessage message)
{
    ConversationMessage& stored = m_items[std::size_t(position)];
    if (stored == message)
        return {};
    unindex(position);
    stored = std::move(message);
    stored.revision = ConversationRevision::next();
    index(position);
    return {RowChange{RowChange::Kind::changed, position, 1}};
}

std::vector<RowChange> ConversationMessageList::replaceFrom(qsizetype start, std::vector<ConversationMessage> messages)
{
    const std::span<const ConversationMessage> before = std::span(m_items).subspan(std::size_t(start));
    auto changes = rowChanges(
        before, std::span<const ConversationMessage>(messages),
        [](const ConversationMessage& a, const ConversationMessage& b) { return a.id == b.id; }, start);
    if (changes.empty())
        return changes;
    // Every message that goes in is another version, even one equal to the message it replaces.
    for (ConversationMessage& message : messages)
        message.revision = ConversationRevision::next();
    if (messages.size() == before.size() && changes.front().kind == RowChange::Kind::changed) {
        // The same rows: only those that changed are indexed again.
        for (const RowChange& change : changes) {
            for (qsizetype row = change.first; row < change.first + change.count; ++row) {
                unindex(row);
                m_items[std::size_t(row)] = std::move(messages[std::size_t(row - start)]);
                index(row);
            }
        }
        return changes;
    }
    if (start == 0) {
        m_items = std::move(messages);
        rebuild();
        return changes;
    }
    for (qsizetype row = size() - 1; row >= start; --row)
        unindex(row);
    m_items.erase(m_items.begin() + start, m_items.end());
    for (ConversationMessage& message : messages) {
        m_items.push_back(std::move(message));
        index(size() - 1);
    }
    return changes;
}

void ConversationMessageList::rebuild()
{
    m_byID.clear();
    m_byClientTurn.clear();
    m_byTurn.clear();
    m_uncertain = 0;
    m_streamingByTurn.clear();
    m_streamingWithoutTurn = 0;
    m_fileKeys.clear();
    ++m_fileKeysRevision;
    m_base = 0;
    m_byID.reserve(size());
    for (qsizetype position = 0; position < size(); ++position)
        index(position);
}

void ConversationMessageList::index(qsizetype position)
{
    const ConversationMessage& message = at(position);
    const qsizetype stored = position - m_base;
    addPosition(m_byID, message.id, stored);
    if (message.clientTurnID)
        addPosition(m_byClientTurn, *message.clientTurnID, stored);
    if (message.turnID)
        addPosition(m_byTurn, *message.turnID, stored);
    if (message.delivery == ConversationDeliveryState::uncertain)
        ++m_uncertain;
    if (isStreamingReply(message))
        ++(message.turnID ? m_streamingByTurn[*message.turnID] : m_streamingWithoutTurn);
    for (const ConversationFile& file : message.attachments) {
        if (++m_fileKeys[file.id()] == 1)
            ++m_fileKeysRevision;
    }
}

void ConversationMessageList::unindex(qsizetype position)
{
    const ConversationMessage& message = at(position);
    const qsizetype stored = position - m_base;
    removePosition(m_byID, message.id, stored);
    if (message.clientTurnID)
        removePosition(m_byClientTurn, *message.clientTurnID, stored);
    if (message.turnID)
        removePosition(m_byTurn, *message.turnID, stored);
    if (message.delivery == ConversationDeliveryState::uncertain)
        --m_uncertain;
    if (isStreamingReply(message)) {
        if (!message.turnID)
            --m_streamingWithoutTurn;
        else if (auto count = m_streamingByTurn.find(*message.turnID); --*count == 0)
            m_streamingByTurn.erase(count);
    }
    for (const ConversationFile& file : message.attachments) {
        auto count = m_fileKeys.find(file.id());
        if (--*count == 0) {
            m_fileKeys.erase(count);
            ++m_fileKeysRevision;
        }
    }
}

} // namespace tessary
