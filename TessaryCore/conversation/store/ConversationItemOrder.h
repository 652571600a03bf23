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
    const std::vector<QString>& ids() const { return m_ids; }
    bool contains(const QString& id) const { return m_positions.contains(id); }
    // Where an id first stands, if anywhere.
    std::optional<qsizetype> position(const QString& id) const
    {
        const auto found = m_positions.constFind(id);
        return found == m_positions.constEnd() ? std::nullopt : std::optional<qsizetype>(*found + m_base);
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

    std::vector<QString> m_ids;
    // First occurrences, each less m_base, the number of ids put in front since the positions were last
    // rebuilt: an older page going in front stores its own ids only.
    QHash<QString, qsizetype> m_positions;
    qsizetype m_base = 0;
    QHash<QString, ConversationItemIndex> m_indices;
    QHash<QString, QSet<QString>> m_turnItems; // ids by the turn of their index
};

} // namespace tessary
