#pragma once

#include "TessaryCore/conversation/ConversationActivity.h"
#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/conversation/ConversationMessage.h"
#include "TessaryCore/conversation/ConversationVoiceTranscript.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <map>
#include <span>
#include <vector>

namespace tessary {

// Keeps one entry per identity: a later item replaces the earlier one in place,
// a new identity is appended.
template <typename T, typename Identity>
class IdentityMerge {
public:
    explicit IdentityMerge(Identity identity) : identity_(std::move(identity)) { }

    void add(const std::vector<T>& items)
    {
        for (const T& item : items) {
            const QString key = identity_(item);
            const auto found = index_.constFind(key);
            if (found != index_.constEnd()) {
                result_[*found] = item;
            } else {
                index_.insert(key, result_.size());
                result_.push_back(item);
            }
        }
    }

    std::vector<T> take() { return std::move(result_); }

private:
    Identity identity_;
    QHash<QString, size_t> index_;
    std::vector<T> result_;
};

// How the chat's timeline is rebuilt from overlapping sources.
struct ConversationTimeline {
    // `existing` is the timeline on screen, `newest` a page's or snapshot's data
    // (newest first), `liveIDs` the messages still streaming to the caller.
    // Drafts give way to the backend's message of the same client turn, the
    // newest messages follow the kept ones oldest first, live messages return
    // before the message that followed them, and a completed message is never
    // replaced by an unfinished one nor a streaming one by a shorter one.
    // `existing` is taken as it is: a caller done with it moves it in and no message is copied.
    // When it has room for the newest messages (copyForMerge) the result is built in its storage.
    static std::vector<ConversationMessage> mergeMessages(std::vector<ConversationMessage> existing,
                                                          const std::vector<ConversationMessage>& newest,
                                                          const QSet<QString>& liveIDs);
    // The same with every message of `existing` live, as when a snapshot replaces the timeline:
    // what passing all their ids gives, without a set of them.
    static std::vector<ConversationMessage> mergeMessages(std::vector<ConversationMessage> existing,
                                                          const std::vector<ConversationMessage>& newest);

    // A copy of a timeline to merge with up to `newest` messages, with room for them.
    static std::vector<ConversationMessage> copyForMerge(std::span<const ConversationMessage> messages,
                                                         std::size_t newest);

    // The successor rule of both merges. The result starts as `base`; walking `old` from its
    // end, each entry that `putBack` picks goes directly before the first entry of the result
    // with the key of the entry that followed it in `old`, or at the end when it was last or
    // that key is not in the result. Returns the merged order as indexes: below base.size()
    // an entry of `base`, from there the entry of `old` at (index - base.size()). One pass when
    // the picked keys occur once and not in `base`, as ids do; a plain search otherwise.
    static std::vector<qsizetype> successorOrder(const std::vector<QStringView>& base,
                                                 const std::vector<QStringView>& old, const std::vector<bool>& putBack);

    // One entry per file identity, at its first position, with the last content seen.
    template <typename... Lists>
    static std::vector<ConversationFile> mergeFiles(const Lists&... lists)
    {
        IdentityMerge<ConversationFile, QString (*)(const ConversationFile&)> merge(
            [](const ConversationFile& file) { return file.id(); });
        (merge.add(lists), ...);
        return merge.take();
    }

    static constexpr size_t maxActivities = 100;

    // One entry per activity id, the later record in the place of the first;
    // only the last 100 entries are kept.
    template <typename... Lists>
    static std::vector<ConversationActivity> mergeActivities(const Lists&... lists)
    {
        IdentityMerge<ConversationActivity, QString (*)(const ConversationActivity&)> merge(
            [](const ConversationActivity& activity) { return activity.id; });
        (merge.add(lists), ...);
        std::vector<ConversationActivity> result = merge.take();
        if (result.size() > maxActivities)
            result.erase(result.begin(), result.end() - static_cast<std::ptrdiff_t>(maxActivities));
        return result;
    }

    // Voice-call transcripts grouped by the message they follow; transcripts
    // without a known anchor go under the empty key, empty ones are dropped.
    static std::map<QString, std::vector<ConversationVoiceTranscript>>
    anchors(const std::vector<ConversationVoiceTranscript>& transcripts,
            const std::vector<ConversationMessage>& messages);

private:
    // Both merges: no set means every message of `existing` is live.
    static std::vector<ConversationMessage> merge(std::vector<ConversationMessage> existing,
                                                  const std::vector<ConversationMessage>& newest,
                                                  const QSet<QString>* liveIDs);
};

} // namespace tessary
