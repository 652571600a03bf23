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

} // namespace

std::vector<ConversationMessage> ConversationTimeline::mergeMessages(const std::vector<ConversationMessage>& existing,
                                                                     const std::vector<ConversationMessage>& newest,
                                                                     const QSet<QString>& liveIDs)
{
    QHash<QUuid, const ConversationMessage*> byClientTurn;
    QSet<QString> newestIDs;
    for (const ConversationMessage& message : newest) {
        if (message.clientTurnID)
            byClientTurn.insert(*message.clientTurnID, &message);
        newestIDs.insert(message.id);
    }

    // Each id is looked up once in each set: at 100,000 messages the hashing is the merge's cost.
    std::vector<const ConversationMessage*> replaced;
    std::vector<bool> putBack;
    std::vector<bool> inNewest;
    replaced.reserve(existing.size());
    putBack.reserve(existing.size());
    inNewest.reserve(existing.size());
    bool anyPutBack = false;
    QHash<QString, const ConversationMessage*> oldVersions;
    oldVersions.reserve(newest.size());
    for (const ConversationMessage& message : existing) {
        const ConversationMessage* backend
            = message.clientTurnID ? byClientTurn.value(*message.clientTurnID, nullptr) : nullptr;
        const ConversationMessage* kept = backend ? backend : &message;
        replaced.push_back(kept);
        const bool fromNewest = newestIDs.contains(kept->id);
        inNewest.push_back(fromNewest);
        if (fromNewest)
            oldVersions.insert(kept->id, kept);
        putBack.push_back(!fromNewest && liveIDs.contains(kept->id));
        anyPutBack = anyPutBack || putBack.back();
    }

    std::vector<ConversationMessage> result;
    result.reserve(existing.size() + newest.size());
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        if (!inNewest[i] && !putBack[i])
            result.push_back(*replaced[i]);
    }
    for (auto it = newest.rbegin(); it != newest.rend(); ++it)
        result.push_back(chooseVersion(*it, oldVersions.value(it->id, nullptr)));
    if (!anyPutBack)
        return result;

    // Live messages that the page lacks go back before the message that followed them.
    std::vector<QStringView> baseKeys;
    baseKeys.reserve(result.size());
    for (const ConversationMessage& message : result)
        baseKeys.push_back(message.id);
    std::vector<QStringView> oldKeys;
    oldKeys.reserve(replaced.size());
    for (const ConversationMessage* message : replaced)
        oldKeys.push_back(message->id);

    const auto baseCount = static_cast<qsizetype>(result.size());
    std::vector<ConversationMessage> ordered;
    ordered.reserve(result.size() + replaced.size());
    for (const qsizetype index : successorOrder(baseKeys, oldKeys, putBack)) {
        if (index < baseCount)
            ordered.push_back(std::move(result[std::size_t(index)]));
        else
            ordered.push_back(*replaced[std::size_t(index - baseCount)]);
    }
    return ordered;
}

std::vector<qsizetype> ConversationTimeline::successorOrder(const std::vector<QStringView>& base,
                                                            const std::vector<QStringView>& old,
                                                            const std::vector<bool>& putBack)
{
    const auto baseCount = static_cast<qsizetype>(base.size());
    const auto oldCount = static_cast<qsizetype>(old.size());

    // One table for both: a key's first place in `base` (below baseCount), or baseCount plus its
    // index in `old` for a picked key, which then is in `base` nowhere.
    QHash<QStringView, qsizetype> place;
    place.reserve(baseCount + oldCount);
    for (qsizetype i = baseCount - 1; i >= 0; --i)
        place.insert(base[std::size_t(i)], i); // the first occurrence is inserted last
    bool keysOwn = true;
    for (qsizetype j = 0; j < oldCount && keysOwn; ++j) {
        if (!putBack[std::size_t(j)])
            continue;
        const qsizetype before = place.size();
        place.emplace(old[std::size_t(j)], baseCount + j);
        keysOwn = place.size() > before;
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
                at = std::find_if(order.begin(), order.end(), [&](qsizetype index) { return keyOf(index) == follower; });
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
            const auto p = place.constFind(old[std::size_t(j + 1)]);
            if (p != place.constEnd() && (*p < baseCount || *p > baseCount + j))
                anchor = *p;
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

std::map<QString, std::vector<ConversationVoiceTranscript>> ConversationTimeline::anchors(
    const std::vector<ConversationVoiceTranscript>& transcripts, const std::vector<ConversationMessage>& messages)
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
