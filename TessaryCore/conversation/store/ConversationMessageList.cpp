/*
 * Keeps the messages in a vector and, beside it, hash indexes and counters that each edit adjusts
 * for the touched rows only. An edit takes the old message out of the indexes, changes the vector
 * and counts the new one in, and `track` does both directions. Indexes store positions less
 * `base_`, so lookups add it back and putting messages in front leaves the existing entries alone.
 * Each message that goes in gets a fresh revision, while an edit that changes nothing returns no
 * row changes and keeps the old ones.
 */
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

// The entry goes with its last position, because a MessagePositions cannot be empty; lookups rely
// on a found key having at least one.
template <typename Key>
void removePosition(QHash<Key, MessagePositions>& index, const Key& key, qsizetype position)
{
    if (auto found = index.find(key); found != index.end() && found->remove(position))
        index.erase(found);
}

// Adds `step` to the count of `key`, dropped at zero; true when the key came or went.
bool addCount(QHash<QString, qsizetype>& counts, const QString& key, qsizetype step)
{
    // The lookup creates a missing key at zero. Going 0 to 1 returns true, 1 to 2 and 2 to 1
    // return false, and 1 to 0 removes the key and returns true.
    qsizetype& count = counts[key];
    const bool came = count == 0;
    count += step;
    if (count != 0)
        return came;
    counts.remove(key);
    return true;
}

// Stored positions may be negative (see base_): absence has a value of its own.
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
    // Keeps `first_` the smallest: inserting 3 into 5, 8 makes 3 the first and passes 5 on to the
    // sorted rest, giving 3, 5, 8.
    if (position < first_)
        std::swap(position, first_);
    if (!more_)
        more_ = std::make_unique<std::vector<qsizetype>>();
    more_->insert(std::upper_bound(more_->begin(), more_->end(), position), position);
}

bool MessagePositions::remove(qsizetype position)
{
    if (position == first_) {
        // The only position is not cleared here; true tells the caller to discard the whole
        // object.
        if (!more_ || more_->empty())
            return true;
        first_ = more_->front();
        more_->erase(more_->begin());
        return false;
    }
    if (!more_)
        return false;
    // A position that is not held is ignored.
    if (const auto at = std::lower_bound(more_->begin(), more_->end(), position); at != more_->end() && *at == position)
        more_->erase(at);
    if (more_->empty())
        more_.reset();
    return false;
}

// A message indexed at row 3 before 20 others went in front is stored as 3 and found at 3 + 20 =
// 23.
qsizetype ConversationMessageList::firstWithID(const QString& id) const
{
    const qsizetype stored = firstPosition(byID_, id);
    return stored == absent ? -1 : stored + base_;
}

qsizetype ConversationMessageList::firstWithClientTurn(const QUuid& clientTurnID) const
{
    const qsizetype stored = firstPosition(byClientTurn_, clientTurnID);
    return stored == absent ? -1 : stored + base_;
}

qsizetype ConversationMessageList::lastInTurn(const QString& turnID) const
{
    const auto found = byTurn_.constFind(turnID);
    return found == byTurn_.constEnd() ? -1 : found->last() + base_;
}

bool ConversationMessageList::hasStreamingReply(const std::optional<QString>& turnID) const
{
    // Replies without a turn have a counter of their own, so an empty `turnID` asks about those
    // and not about all turns. An unknown turn counts as zero.
    return turnID ? streamingByTurn_.value(*turnID) > 0 : streamingWithoutTurn_ > 0;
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
    // Guards the promise that no later message shares an id with an earlier one. With ids a, b, c,
    // b and c touched, start is 2, but the b in row 3 first stands in row 1, so the merge has to
    // begin at 0. When nothing is touched, start is the size and the loop does not run.
    for (qsizetype position = start; position < size(); ++position) {
        if (firstWithID(at(position).id) < start)
            return 0;
    }
    return start;
}

std::vector<RowChange> ConversationMessageList::append(ConversationMessage message)
{
    message.revision = ConversationRevision::next();
    items_.push_back(std::move(message));
    // Indexing reads the message from the list, so it has to be stored first.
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
    items_.insert(items_.begin(), std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
    // Every kept position moves down by the count without being touched; only the new ones are indexed.
    base_ += count;
    // `base_` must have grown before this. With 20 messages put in front of a freshly rebuilt
    // list, the new rows are stored as -20 to -1, and the old row 0, still stored as 0, now reads
    // as 20.
    for (qsizetype position = 0; position < count; ++position)
        index(position);
    return {RowChange{RowChange::Kind::inserted, 0, count}};
}

std::vector<RowChange> ConversationMessageList::replace(qsizetype position, ConversationMessage message)
{
    ConversationMessage& stored = items_[std::size_t(position)];
    if (stored == message)
        return {};
    // Must run while the old message is still in place: its id, turns, delivery state and files
    // tell which entries to take out.
    unindex(position);
    stored = std::move(message);
    stored.revision = ConversationRevision::next();
    index(position);
    return {RowChange{RowChange::Kind::changed, position, 1}};
}

std::vector<RowChange> ConversationMessageList::replaceFrom(qsizetype start, std::vector<ConversationMessage> messages)
{
    // A view into `items_`, usable only until the list itself is changed below.
    const std::span<const ConversationMessage> before = std::span(items_).subspan(std::size_t(start));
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
            // Rows count from the top of the list and `messages` from `start`: with start 10, row
            // 12 takes messages[2].
            for (qsizetype row = change.first; row < change.first + change.count; ++row) {
                unindex(row);
                items_[std::size_t(row)] = std::move(messages[std::size_t(row - start)]);
                index(row);
            }
        }
        return changes;
    }
    if (start == 0) {
        items_ = std::move(messages);
        rebuild();
        return changes;
    }
    // Going backwards, each row is the largest position its keys still hold, so taking it out
    // shifts no other position.
    for (qsizetype row = size() - 1; row >= start; --row)
        unindex(row);
    items_.erase(items_.begin() + start, items_.end());
    for (ConversationMessage& message : messages) {
        items_.push_back(std::move(message));
        index(size() - 1);
    }
    return changes;
}

void ConversationMessageList::rebuild()
{
    byID_.clear();
    byClientTurn_.clear();
    byTurn_.clear();
    uncertain_ = 0;
    streamingByTurn_.clear();
    streamingWithoutTurn_ = 0;
    fileKeys_.clear();
    // Clearing drops file keys without passing through `addCount`, so the revision is raised by
    // hand. It is not set back to zero, as an old number could then come to stand for another set
    // of keys.
    ++fileKeysRevision_;
    base_ = 0;
    byID_.reserve(size());
    for (qsizetype position = 0; position < size(); ++position)
        index(position);
}

// Both directions read the same message, so it must not change between being counted in and being
// counted out, or stale entries and wrong counts would stay behind.
void ConversationMessageList::track(qsizetype position, qsizetype step)
{
    const ConversationMessage& message = at(position);
    const qsizetype stored = position - base_;
    const auto place = [&](auto& index, const auto& key) {
        if (step > 0)
            addPosition(index, key, stored);
        else
            removePosition(index, key, stored);
    };
    place(byID_, message.id);
    if (message.clientTurnID)
        place(byClientTurn_, *message.clientTurnID);
    if (message.turnID)
        place(byTurn_, *message.turnID);
    if (message.delivery == ConversationDeliveryState::uncertain)
        uncertain_ += step;
    if (isStreamingReply(message)) {
        if (message.turnID)
            addCount(streamingByTurn_, *message.turnID, step);
        else
            streamingWithoutTurn_ += step;
    }
    for (const ConversationFile& file : message.attachments) {
        // Only a key that comes or goes raises the revision. Replacing the one message that lists
        // a file with another that lists it too raises it by two: the key leaves and returns.
        if (addCount(fileKeys_, file.id(), step))
            ++fileKeysRevision_;
    }
}

} // namespace tessary
