#include "TessaryCore/conversation/ConversationTimeline.h"

#include "TessaryCore/base/TextCount.h"

#include <algorithm>

namespace tessary {

namespace {

// User-perceived characters of all content texts joined, attachment parts included.
qsizetype textLength(const ConversationMessage& message)
{
    QString joined;
    for (const ConversationContent& part : message.content)
        joined += part.text;
    return graphemeCount(joined);
}

const ConversationMessage& chooseVersion(const ConversationMessage& newer, const ConversationMessage* older)
{
    if (!older)
        return newer;
    if (older->status == u"completed") {
        if (newer.status == u"completed")
            return older->fromPublication ? *older : newer;
        return *older;
    }
    if (older->status == u"in_progress" && newer.status == u"in_progress")
        return textLength(newer) < textLength(*older) ? *older : newer;
    return newer;
}

// Keys and their first place, for the successor rule over a whole timeline. A slot holds a
// key's hash and place only, so that the table of 100,000 keys stays in the cache; a key's text
// is read again only when its hash matches. Each key is hashed once, by the caller.
class KeyPlaces {
public:
    using KeyAt = QStringView (*)(const void* context, qsizetype place);

    static std::size_t hashOf(QStringView key) { return qHash(key, 0); }

    KeyPlaces(qsizetype count, KeyAt keyAt, const void* context) : keyAt_(keyAt), context_(context)
    {
        std::size_t size = 16;
        while (size < std::size_t(count) * 2)
            size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
    }

    // The place of the key, or -1.
    qsizetype find(QStringView key, std::size_t hash) const
    {
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.place == 0)
                return -1;
            if (slot.hash == quint32(hash) && keyAt_(context_, slot.place - 1) == key)
                return slot.place - 1;
        }
    }

    // Asks for the slot of a key that comes a little later, so that the table, larger than the
    // nearest caches at 100,000 keys, is not waited on key by key.
    void prefetch(std::size_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

    // Adds the key at `place` unless it has one; false when it had.
    bool add(QStringView key, std::size_t hash, qsizetype place)
    {
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.place == 0) {
                slot = Slot{quint32(hash), quint32(place + 1)};
                return true;
            }
            if (slot.hash == quint32(hash) && keyAt_(context_, slot.place - 1) == key)
                return false;
        }
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 place = 0; // one past the place; 0 is an empty slot
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    KeyAt keyAt_;
    const void* context_;
};

// A list of keys with the hash of each.
struct HashedKeys {
    std::vector<QStringView> keys;
    std::vector<std::size_t> hashes;

    void reserve(std::size_t count)
    {
        keys.reserve(count);
        hashes.reserve(count);
    }
    void push(QStringView key, std::size_t hash)
    {
        keys.push_back(key);
        hashes.push_back(hash);
    }
    static HashedKeys of(const std::vector<QStringView>& keys)
    {
        HashedKeys hashed;
        hashed.keys = keys;
        hashed.hashes.reserve(keys.size());
        for (const QStringView key : keys)
            hashed.hashes.push_back(KeyPlaces::hashOf(key));
        return hashed;
    }
};

std::vector<qsizetype> successorOrderOf(const HashedKeys& base, const HashedKeys& old,
                                        const std::vector<bool>& putBack);

void prefetchMessage(const ConversationMessage* message)
{
    const auto* bytes = reinterpret_cast<const char*>(message);
    for (std::size_t at = 0; at < sizeof(ConversationMessage); at += 64)
        __builtin_prefetch(bytes + at, 1);
}

// Puts the messages in the order of `sources` (a place in `existing`, or the page's message -1 - q).
// A message of the timeline that stays as it was moves, one the page replaced by its client turn
// is the page's, which is copied. When `existing` has room and its own messages keep their order,
// the result is built in its storage: each message moves at most once and one that keeps its place
// not at all, so a long timeline is neither moved into new memory nor freed message by message.
std::vector<ConversationMessage> arrange(std::vector<ConversationMessage> existing,
                                         const std::vector<qsizetype>& sources,
                                         const std::vector<const ConversationMessage*>& replaced,
                                         std::vector<ConversationMessage>& page)
{
    std::vector<bool> own(existing.size());
    for (std::size_t i = 0; i < existing.size(); ++i)
        own[i] = replaced[i] == &existing[i];
    const auto moves = [&](qsizetype source) { return source >= 0 && own[std::size_t(source)]; };

    bool inPlace = sources.size() <= existing.capacity();
    for (qsizetype at = 0, last = -1; inPlace && at < qsizetype(sources.size()); ++at) {
        const qsizetype source = sources[std::size_t(at)];
        if (moves(source)) {
            inPlace = source > last;
            last = source;
        }
    }
    if (!inPlace) {
        std::vector<ConversationMessage> result;
        result.reserve(sources.size());
        for (const qsizetype source : sources) {
            if (moves(source))
                result.push_back(std::move(existing[std::size_t(source)]));
            else if (source < 0)
                result.push_back(std::move(page[std::size_t(-1 - source)]));
            else
                result.push_back(*replaced[std::size_t(source)]);
        }
        return result;
    }

    // The order kept, a message that goes earlier finds its place free when those are filled from
    // the front, one that goes later when they are filled from the back; the rest come from outside.
    const auto count = qsizetype(sources.size());
    if (std::size_t(count) > existing.size())
        existing.resize(std::size_t(count)); // within its room: nothing moves
    for (qsizetype at = 0; at < count; ++at) {
        const qsizetype source = sources[std::size_t(at)];
        if (moves(source) && source > at)
            existing[std::size_t(at)] = std::move(existing[std::size_t(source)]);
    }
    constexpr qsizetype ahead = 4;
    for (qsizetype at = count; at-- > 0;) {
        if (at >= ahead && sources[std::size_t(at - ahead)] >= 0)
            prefetchMessage(&existing[std::size_t(sources[std::size_t(at - ahead)])]);
        const qsizetype source = sources[std::size_t(at)];
        if (moves(source) && source < at)
            existing[std::size_t(at)] = std::move(existing[std::size_t(source)]);
    }
    for (qsizetype at = 0; at < count; ++at) {
        const qsizetype source = sources[std::size_t(at)];
        if (source < 0)
            existing[std::size_t(at)] = std::move(page[std::size_t(-1 - source)]);
        else if (!moves(source))
            existing[std::size_t(at)] = *replaced[std::size_t(source)];
    }
    existing.resize(std::size_t(count));
    return existing;
}

// The page's message that stands for `message` by their client turn, if the page has one.
const ConversationMessage* replacementOf(const ConversationMessage& message,
                                         const QHash<QUuid, const ConversationMessage*>& byClientTurn)
{
    return message.clientTurnID ? byClientTurn.value(*message.clientTurnID, nullptr) : nullptr;
}

// Without a set every message of the timeline is live.
bool isLive(const QString& id, const QSet<QString>* liveIDs)
{
    return !liveIDs || liveIDs->contains(id);
}

// When every message of the timeline goes back and the page has none of them, the successor rule
// puts the page first and the timeline after it as it was, whatever their ids: each message's
// follower is then the first of its id after the page. With room for the page the messages are
// checked from the last and each moves to its final place as soon as it passes, in one pass over
// the timeline; the first that does not pass puts back those that moved, and the full merge runs.
bool placeBehindPage(std::vector<ConversationMessage>& existing, const std::vector<ConversationMessage>& newest,
                     const KeyPlaces& newestIDs, const QHash<QUuid, const ConversationMessage*>& byClientTurn,
                     const QSet<QString>* liveIDs)
{
    const std::size_t count = existing.size();
    const std::size_t shift = newest.size();
    if (count + shift > existing.capacity())
        return false;
    const auto passes = [&](const ConversationMessage& message) {
        return !replacementOf(message, byClientTurn) && newestIDs.find(message.id, KeyPlaces::hashOf(message.id)) < 0
               && isLive(message.id, liveIDs);
    };
    if (shift == 0) {
        // Nothing to move: the timeline stays as it is when all go back, and the full merge runs when not.
        return std::all_of(existing.rbegin(), existing.rend(), passes);
    }
    // A page usually holds the newest message shown, or it is not live: then nothing is made room for.
    if (count > 0 && !passes(existing.back()))
        return false;
    existing.resize(count + shift); // within its room: nothing moves
    // The messages are asked for well ahead, and an id's text once its message has come.
    constexpr std::size_t messagesAhead = 16;
    constexpr std::size_t idsAhead = 8;
    for (std::size_t i = count; i-- > 0;) {
        if (i >= messagesAhead)
            prefetchMessage(&existing[i - messagesAhead]);
        if (i >= idsAhead)
            __builtin_prefetch(existing[i - idsAhead].id.constData());
        if (!passes(existing[i])) {
            for (std::size_t back = i + 1; back < count; ++back)
                existing[back] = std::move(existing[back + shift]);
            existing.resize(count);
            return false;
        }
        existing[i + shift] = std::move(existing[i]);
    }
    for (std::size_t q = 0; q < shift; ++q)
        existing[q] = newest[shift - 1 - q];
    return true;
}

} // namespace

std::vector<ConversationMessage> ConversationTimeline::mergeMessages(std::vector<ConversationMessage> existing,
                                                                     const std::vector<ConversationMessage>& newest,
                                                                     const QSet<QString>& liveIDs)
{
    return merge(std::move(existing), newest, &liveIDs);
}

std::vector<ConversationMessage> ConversationTimeline::mergeMessages(std::vector<ConversationMessage> existing,
                                                                     const std::vector<ConversationMessage>& newest)
{
    return merge(std::move(existing), newest, nullptr);
}

std::vector<ConversationMessage> ConversationTimeline::merge(std::vector<ConversationMessage> existing,
                                                             const std::vector<ConversationMessage>& newest,
                                                             const QSet<QString>* liveIDs)
{
    QHash<QUuid, const ConversationMessage*> byClientTurn;
    const auto newestID = [](const void* context, qsizetype at) {
        return QStringView((*static_cast<const std::vector<ConversationMessage>*>(context))[std::size_t(at)].id);
    };
    KeyPlaces newestIDs(qsizetype(newest.size()), newestID, &newest);
    std::vector<std::size_t> newestHashes;
    newestHashes.reserve(newest.size());
    for (const ConversationMessage& message : newest) {
        if (message.clientTurnID)
            byClientTurn.insert(*message.clientTurnID, &message);
        newestHashes.push_back(KeyPlaces::hashOf(message.id));
        newestIDs.add(message.id, newestHashes.back(), qsizetype(newestHashes.size() - 1));
    }
    if (placeBehindPage(existing, newest, newestIDs, byClientTurn, liveIDs))
        return existing;

    // Each id is hashed once and looked up once in each set: at 100,000 messages reading the ids
    // is the merge's cost.
    HashedKeys oldKeys;
    oldKeys.reserve(existing.size());
    std::vector<const ConversationMessage*> replaced;
    std::vector<bool> putBack;
    std::vector<bool> inNewest;
    replaced.reserve(existing.size());
    putBack.reserve(existing.size());
    inNewest.reserve(existing.size());
    std::size_t putBackCount = 0;
    std::size_t keptCount = 0;
    QHash<QString, const ConversationMessage*> oldVersions;
    oldVersions.reserve(newest.size());
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < existing.size(); ++i) {
        const ConversationMessage& message = existing[i];
        // The ids' texts lie apart from the messages: ask for one a few messages ahead.
        if (i + ahead < existing.size())
            __builtin_prefetch(existing[i + ahead].id.constData());
        const ConversationMessage* backend = replacementOf(message, byClientTurn);
        const ConversationMessage* kept = backend ? backend : &message;
        replaced.push_back(kept);
        oldKeys.push(kept->id, KeyPlaces::hashOf(kept->id));
        const bool fromNewest = newestIDs.find(kept->id, oldKeys.hashes.back()) >= 0;
        inNewest.push_back(fromNewest);
        if (fromNewest)
            oldVersions.insert(kept->id, kept);
        // Neither the page's nor put back, a message is kept as the timeline's own.
        putBack.push_back(!fromNewest && isLive(kept->id, liveIDs));
        putBackCount += putBack.back() ? 1 : 0;
        keptCount += !fromNewest && !putBack.back() ? 1 : 0;
    }

    // The page's versions are copied before anything of the timeline moves: an older one is read
    // where it is.
    std::vector<ConversationMessage> page;
    page.reserve(newest.size());
    for (std::size_t i = newest.size(); i-- > 0;)
        page.push_back(chooseVersion(newest[i], oldVersions.value(newest[i].id, nullptr)));

    // Where each message of the result comes from: a place in `existing`, or the page's message -1 - q.
    std::vector<qsizetype> sources;
    sources.reserve(keptCount + page.size() + putBackCount);
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        if (!inNewest[i] && !putBack[i])
            sources.push_back(qsizetype(i));
    }
    const auto keptEnd = qsizetype(sources.size());
    for (std::size_t q = 0; q < page.size(); ++q)
        sources.push_back(-1 - qsizetype(q));

    if (putBackCount > 0) {
        // Live messages that the page lacks go back before the message that followed them.
        HashedKeys baseKeys;
        baseKeys.reserve(sources.size());
        for (qsizetype i = 0; i < keptEnd; ++i)
            baseKeys.push(oldKeys.keys[std::size_t(sources[std::size_t(i)])],
                          oldKeys.hashes[std::size_t(sources[std::size_t(i)])]);
        for (std::size_t q = 0; q < page.size(); ++q)
            baseKeys.push(page[q].id, newestHashes[newest.size() - 1 - q]);
        const auto baseCount = qsizetype(sources.size());
        std::vector<qsizetype> ordered;
        ordered.reserve(sources.size() + putBackCount);
        for (const qsizetype index : successorOrderOf(baseKeys, oldKeys, putBack))
            ordered.push_back(index < baseCount ? sources[std::size_t(index)] : index - baseCount);
        sources = std::move(ordered);
    }
    return arrange(std::move(existing), sources, replaced, page);
}

std::vector<ConversationMessage> ConversationTimeline::copyForMerge(std::span<const ConversationMessage> messages,
                                                                    std::size_t newest)
{
    std::vector<ConversationMessage> copy;
    copy.reserve(messages.size() + newest);
    copy.insert(copy.end(), messages.begin(), messages.end());
    return copy;
}

std::vector<qsizetype> ConversationTimeline::successorOrder(const std::vector<QStringView>& base,
                                                            const std::vector<QStringView>& old,
                                                            const std::vector<bool>& putBack)
{
    return successorOrderOf(HashedKeys::of(base), HashedKeys::of(old), putBack);
}

namespace {

std::vector<qsizetype> successorOrderOf(const HashedKeys& hashedBase, const HashedKeys& hashedOld,
                                        const std::vector<bool>& putBack)
{
    const std::vector<QStringView>& base = hashedBase.keys;
    const std::vector<QStringView>& old = hashedOld.keys;
    const auto baseCount = static_cast<qsizetype>(base.size());
    const auto oldCount = static_cast<qsizetype>(old.size());

    // One table for both: a key's first place in `base` (below baseCount), or baseCount plus its
    // index in `old` for a picked key, which then is in `base` nowhere.
    struct Lists {
        const std::vector<QStringView>& base;
        const std::vector<QStringView>& old;
    } lists{base, old};
    const auto keyAt = [](const void* context, qsizetype at) {
        const auto& l = *static_cast<const Lists*>(context);
        const auto count = qsizetype(l.base.size());
        return at < count ? l.base[std::size_t(at)] : l.old[std::size_t(at - count)];
    };
    KeyPlaces place(baseCount + oldCount, keyAt, &lists);
    constexpr qsizetype ahead = 16;
    for (qsizetype i = 0; i < baseCount; ++i) {
        if (i + ahead < baseCount)
            place.prefetch(hashedBase.hashes[std::size_t(i + ahead)]);
        place.add(base[std::size_t(i)], hashedBase.hashes[std::size_t(i)], i); // the first occurrence stays
    }
    bool keysOwn = true;
    for (qsizetype j = 0; j < oldCount && keysOwn; ++j) {
        if (j + ahead < oldCount)
            place.prefetch(hashedOld.hashes[std::size_t(j + ahead)]);
        if (putBack[std::size_t(j)])
            keysOwn = place.add(old[std::size_t(j)], hashedOld.hashes[std::size_t(j)], baseCount + j);
    }

    if (!keysOwn) {
        // Repeated keys: search the order as it grows, which finds the first of them.
        std::vector<qsizetype> order(static_cast<std::size_t>(baseCount));
        for (qsizetype i = 0; i < baseCount; ++i)
            order[std::size_t(i)] = i;
        const auto keyOf = [&](qsizetype index) {
            return index < baseCount ? base[std::size_t(index)] : old[std::size_t(index - baseCount)];
        };
        for (qsizetype j = oldCount - 1; j >= 0; --j) {
            if (!putBack[std::size_t(j)])
                continue;
            auto at = order.end();
            if (j + 1 < oldCount) {
                const QStringView follower = old[std::size_t(j + 1)];
                at =
                    std::find_if(order.begin(), order.end(), [&](qsizetype index) { return keyOf(index) == follower; });
            }
            order.insert(at, baseCount + j);
        }
        return order;
    }

    // Every key that the walk looks up then has one place: a list threaded through indexes.
    const qsizetype nodes = baseCount + oldCount;
    std::vector<qsizetype> next(static_cast<std::size_t>(nodes), -1);
    std::vector<qsizetype> previous(static_cast<std::size_t>(nodes), -1);
    for (qsizetype i = 0; i + 1 < baseCount; ++i) {
        next[std::size_t(i)] = i + 1;
        previous[std::size_t(i + 1)] = i;
    }
    qsizetype head = baseCount > 0 ? 0 : -1;
    qsizetype tail = baseCount - 1;
    for (qsizetype j = oldCount - 1; j >= 0; --j) {
        if (!putBack[std::size_t(j)])
            continue;
        qsizetype anchor = -1;
        if (j + 1 < oldCount && putBack[std::size_t(j + 1)]) {
            anchor = baseCount + j + 1; // a picked follower, in place: the walk has passed it
        } else if (j + 1 < oldCount) {
            // A picked follower is in place once the walk has passed it; one of the base always is.
            const qsizetype p = place.find(old[std::size_t(j + 1)], hashedOld.hashes[std::size_t(j + 1)]);
            if (p >= 0 && (p < baseCount || p > baseCount + j))
                anchor = p;
        }
        const qsizetype node = baseCount + j;
        if (anchor < 0) {
            previous[std::size_t(node)] = tail;
            if (tail >= 0)
                next[std::size_t(tail)] = node;
            else
                head = node;
            tail = node;
        } else {
            const qsizetype before = previous[std::size_t(anchor)];
            previous[std::size_t(node)] = before;
            next[std::size_t(node)] = anchor;
            previous[std::size_t(anchor)] = node;
            if (before >= 0)
                next[std::size_t(before)] = node;
            else
                head = node;
        }
    }

    std::vector<qsizetype> order;
    order.reserve(std::size_t(nodes));
    for (qsizetype node = head; node >= 0; node = next[std::size_t(node)])
        order.push_back(node);
    return order;
}

} // namespace

std::map<QString, std::vector<ConversationVoiceTranscript>>
ConversationTimeline::anchors(const std::vector<ConversationVoiceTranscript>& transcripts,
                              const std::vector<ConversationMessage>& messages)
{
    // Most conversations have no call: then nothing is placed, and older pages cost nothing here.
    if (transcripts.empty())
        return {};
    QSet<QString> messageIDs;
    for (const ConversationMessage& message : messages)
        messageIDs.insert(message.id);

    std::map<QString, std::vector<ConversationVoiceTranscript>> groups;
    for (const ConversationVoiceTranscript& transcript : transcripts) {
        if (transcript.transcript.empty())
            continue;
        const bool anchored = transcript.afterMessageID && messageIDs.contains(*transcript.afterMessageID);
        groups[anchored ? *transcript.afterMessageID : QString()].push_back(transcript);
    }
    return groups;
}

} // namespace tessary
