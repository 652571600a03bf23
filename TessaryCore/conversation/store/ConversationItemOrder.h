#pragma once

#include "TessaryCore/base/RowChange.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The turn and output index that order an item within its turn.
struct ConversationItemIndex {
    QString turn;
    qint64 index = 0;
    bool operator==(const ConversationItemIndex&) const = default;
};

// The ids of the timeline's items in display order, with their positions and the items of
// each turn kept at hand, so that placing one item does not walk the whole timeline.
class ConversationItemOrder {
public:
    const std::vector<QString>& ids() const { return ids_; }
    bool contains(const QString& id) const { return positions_.contains(id); }
    // Where an id first stands, if anywhere.
    std::optional<qsizetype> position(const QString& id) const
    {
        const auto found = positions_.constFind(id);
        return found == positions_.constEnd() ? std::nullopt : std::optional<qsizetype>(*found + base_);
    }

    // Records the turn and output index of an item, placed or not.
    void setIndex(const QString& id, const QString& turn, qint64 index);
    void clearIndices();

    // Places an id not yet placed before the first placed item of its turn with a greater
    // output index, else at the end.
    std::vector<RowChange> place(const QString& id);
    // A page's order: without an id in common, in front of the items (an older page) or after
    // them; otherwise the page's order with the items it lacks put back by the successor rule.
    std::vector<RowChange> mergePage(const std::vector<QString>& pageOrder, bool older);
    std::vector<RowChange> assign(std::vector<QString> ids);

private:
    std::vector<RowChange> replaceFrom(qsizetype start, std::vector<QString> ids);
    void rebuildPositions();

    std::vector<QString> ids_;
    // First occurrences, each less base_, the number of ids put in front since the positions were last
    // rebuilt: an older page going in front stores its own ids only.
    QHash<QString, qsizetype> positions_;
    qsizetype base_ = 0;
    QHash<QString, ConversationItemIndex> indices_;
    QHash<QString, QSet<QString>> turnItems_; // ids by the turn of their index
};

} // namespace tessary
