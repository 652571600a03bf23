/*
 * Folds browser items into one entry per turn and browser, decides when an entry counts as
 * finished, and places items under messages. The list form of merge turns the order into a
 * position lookup and hands it to the callback form, which does the merging. Results are built
 * from the arguments alone, so nothing carries over between calls.
 */
#include "TessaryCore/conversation/ConversationBrowser.h"

#include "TessaryCore/conversation/ConversationMessage.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace tessary {

namespace {

const QString kClosed = QStringLiteral("closed");

} // namespace

bool ConversationBrowser::isFinished(const std::vector<ConversationMessage>& messages) const
{
    if (status == kClosed)
        return true;
    // All four conditions must hold on one message: an answer of another turn, or one whose status
    // is not yet completed, leaves the browser unfinished.
    for (const ConversationMessage& m : messages)
        if (m.turnID == turnID && m.role == u"assistant" && m.phase == u"final_answer" && m.status == u"completed")
            return true;
    return false;
}

std::vector<ConversationBrowser> ConversationBrowser::merge(const std::vector<ConversationBrowser>& current,
                                                            const std::vector<ConversationBrowser>& incoming,
                                                            const std::vector<QString>& order)
{
    // QHash::insert would overwrite an earlier value, hence the contains test: for the order a, b,
    // a the position of a stays 0 instead of becoming 2.
    QHash<QString, qsizetype> positions; // first occurrence only
    for (qsizetype i = 0; i < qsizetype(order.size()); ++i)
        if (!positions.contains(order[size_t(i)]))
            positions.insert(order[size_t(i)], i);
    return merge(current, incoming, [&](const QString& id) -> std::optional<qsizetype> {
        const auto it = positions.constFind(id);
        return it == positions.constEnd() ? std::nullopt : std::optional<qsizetype>(*it);
    });
}

std::vector<ConversationBrowser>
ConversationBrowser::merge(const std::vector<ConversationBrowser>& current,
                           const std::vector<ConversationBrowser>& incoming,
                           const std::function<std::optional<qsizetype>(const QString&)>& position)
{
    std::vector<ConversationBrowser> result;
    QHash<std::pair<QString, QString>, size_t> entries; // (turn, browser) -> index in result
    auto walk = [&](const ConversationBrowser& record) {
        const bool closing = record.status == kClosed;
        const auto key = std::pair{record.turnID, record.browserID};
        if (const auto found = entries.constFind(key); found == entries.constEnd()) {
            entries.insert(key, result.size());
            result.push_back(record);
        } else {
            // The pointer stays valid because this branch never adds to result.
            ConversationBrowser* entry = &result[*found];
            const auto mine = position(record.id);
            const auto theirs = position(entry->id);
            // An id without a position never displaces the stored item, and equal positions keep
            // it. With the stored item at 5 and the record at 2, the record's fields take over,
            // but the entry keeps its slot in result.
            if (mine && (!theirs || *mine < *theirs)) {
                // The assignment also overwrites the status, so a closed state has to be
                // remembered and put back.
                const bool wasClosed = entry->status == kClosed;
                *entry = record;
                if (wasClosed)
                    entry->status = kClosed;
            }
            if (closing)
                entry->status = kClosed;
        }
        if (closing)
            for (ConversationBrowser& e : result)
                if (e.browserID == record.browserID)
                    e.status = kClosed;
    };
    for (const ConversationBrowser& record : current)
        walk(record);
    for (const ConversationBrowser& record : incoming)
        walk(record);
    return result;
}

std::map<QString, std::vector<ConversationBrowser>>
ConversationBrowser::anchors(const std::vector<ConversationBrowser>& browsers,
                             const std::vector<ConversationMessage>& messages, const std::vector<QString>& order)
{
    // Most conversations have no browser card: then nothing is placed, and older pages cost nothing here.
    if (browsers.empty())
        return {};
    QSet<QString> messageIDs;
    for (const ConversationMessage& m : messages)
        messageIDs.insert(m.id);
    // The pointers refer to elements of browsers, which is not modified here. For a repeated id
    // the first item wins.
    QHash<QString, const ConversationBrowser*> byID;
    for (const ConversationBrowser& b : browsers)
        if (!byID.contains(b.id))
            byID.insert(b.id, &b);

    std::map<QString, std::vector<ConversationBrowser>> placed;
    // For the order b1, m1, b2, m2 with messages m1 and m2, b1 lands under the empty id and b2
    // under m1; m2 gets no key.
    QString anchor;
    for (const QString& id : order) {
        if (messageIDs.contains(id))
            anchor = id;
        if (const auto it = byID.constFind(id); it != byID.constEnd())
            placed[anchor].push_back(**it);
    }
    return placed;
}

} // namespace tessary
