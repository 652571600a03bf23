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

    std::vector<const ConversationMessage*> replaced;
    replaced.reserve(existing.size());
    for (const ConversationMessage& message : existing) {
        const ConversationMessage* backend
            = message.clientTurnID ? byClientTurn.value(*message.clientTurnID, nullptr) : nullptr;
        replaced.push_back(backend ? backend : &message);
    }

    QHash<QString, const ConversationMessage*> oldVersions;
    for (const ConversationMessage* message : replaced)
        oldVersions.insert(message->id, message);

    std::vector<ConversationMessage> result;
    result.reserve(existing.size() + newest.size());
    for (const ConversationMessage* message : replaced) {
        if (!newestIDs.contains(message->id) && !liveIDs.contains(message->id))
            result.push_back(*message);
    }
    for (auto it = newest.rbegin(); it != newest.rend(); ++it)
        result.push_back(chooseVersion(*it, oldVersions.value(it->id, nullptr)));

    // Walking backwards puts each live message before a follower already placed.
    for (size_t i = replaced.size(); i-- > 0;) {
        const ConversationMessage& message = *replaced[i];
        if (!liveIDs.contains(message.id) || newestIDs.contains(message.id))
            continue;
        auto position = result.end();
        if (i + 1 < replaced.size()) {
            const QString& follower = replaced[i + 1]->id;
            position = std::find_if(result.begin(), result.end(),
                                    [&](const ConversationMessage& m) { return m.id == follower; });
        }
        result.insert(position, message);
    }
    return result;
}

std::map<QString, std::vector<ConversationVoiceTranscript>> ConversationTimeline::anchors(
    const std::vector<ConversationVoiceTranscript>& transcripts, const std::vector<ConversationMessage>& messages)
{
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
