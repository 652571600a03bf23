/*
 * Checks ConversationItemOrder against PlainOrder, a slow model that searches its whole list each
 * time. Both receive the same random placements and page merges, and after each step their ids
 * must agree. The row changes returned by the real order must also turn the earlier ids into the
 * new ones, and position() must match a plain search. The seed is fixed, so a failure comes back
 * at the same round and step.
 */
#include "RowChangeMirror.h"

#include "TessaryCore/conversation/store/ConversationItemOrder.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace tessary {
namespace {

// The item order as the rules state it, searching the whole order at every step.
struct PlainOrder {
    std::vector<QString> ids;
    QHash<QString, ConversationItemIndex> indices;

    // An id already placed stays put, even if its index has changed since. Otherwise it goes
    // before the first item of its own turn with a higher index: with a at 1 and b at 3, c at 2
    // gives a c b. With no such item, or no index, it goes to the very end, even behind other
    // turns. An equal index does not count as higher.
    void place(const QString& id)
    {
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            return;
        auto at = ids.end();
        if (const auto own = indices.constFind(id); own != indices.constEnd()) {
            at = std::find_if(ids.begin(), ids.end(), [&](const QString& placed) {
                const auto other = indices.constFind(placed);
                return other != indices.constEnd() && other->turn == own->turn && other->index > own->index;
            });
        }
        ids.insert(at, id);
    }

    // With no id in common, the page goes whole before or after the list, and only then does older
    // matter. Otherwise the page's order wins and missing ids are woven in: a b c d merged with c
    // d e gives a b c d e.
    void mergePage(const std::vector<QString>& page, bool older)
    {
        const bool shared = std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
            return std::find(page.begin(), page.end(), id) != page.end();
        });
        if (!shared) {
            std::vector<QString> next = older ? page : ids;
            const auto& tail = older ? ids : page;
            next.insert(next.end(), tail.begin(), tail.end());
            ids = next;
            return;
        }
        std::vector<QString> next = page;
        // Going backwards means the item after this one is already in next, so the search for it
        // succeeds and each missing id lands directly before its old neighbour.
        for (auto i = qsizetype(ids.size()) - 1; i >= 0; --i) {
            const QString& id = ids[size_t(i)];
            if (std::find(next.begin(), next.end(), id) != next.end())
                continue;
            auto at = next.end();
            if (i + 1 < qsizetype(ids.size()))
                at = std::find(next.begin(), next.end(), ids[size_t(i + 1)]);
            next.insert(at, id);
        }
        ids = next;
    }
};

// Streamed items placed by turn and pages merged in, against the rules searched step by step.
// Pages mostly hold the newest items, as they do; sometimes any ids, repeats included.
TEST(ConversationItemOrder, PlacingAndMergingPagesFollowTheRules)
{
    QRandomGenerator random(1217);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ConversationItemOrder order;
        PlainOrder plain;
        int next = 0;
        for (int step = 0; step < 40; ++step) {
            const std::vector<QString> before = order.ids();
            std::vector<RowChange> changes;
            if (random.bounded(2)) {
                // Three times in four a fresh id, otherwise one from 0 to next, which may be
                // placed already.
                const QString id = random.bounded(4) ? QStringLiteral("i%1").arg(next++)
                                                     : QStringLiteral("i%1").arg(random.bounded(next + 1));
                if (random.bounded(3)) {
                    const QString turn = QStringLiteral("t%1").arg(random.bounded(3));
                    const qint64 index = random.bounded(5);
                    order.setIndex(id, turn, index);
                    plain.indices.insert(id, {turn, index});
                }
                changes = order.place(id);
                plain.place(id);
            } else {
                std::vector<QString> page;
                const bool usual = random.bounded(3) != 0;
                for (int i = random.bounded(0, 6); i > 0; --i) {
                    // Picks among the last six ids at most. The upper bound is exclusive, hence
                    // the + 1: with three ids the draw is 1 to 3, so positions 2 down to 0.
                    if (usual && !plain.ids.empty() && random.bounded(3))
                        page.push_back(plain.ids[plain.ids.size()
                                                 - size_t(random.bounded(1, std::min(6, int(plain.ids.size())) + 1))]);
                    else
                        page.push_back(usual ? QStringLiteral("i%1").arg(next++)
                                             : QStringLiteral("i%1").arg(random.bounded(next + 3)));
                }
                if (usual)
                    std::sort(page.begin(), page.end(), [&](const QString& a, const QString& b) {
                        // An id not yet placed gets the list's size as its position, so new ids
                        // sort behind the known ones.
                        const auto at = [&](const QString& id) {
                            return std::find(plain.ids.begin(), plain.ids.end(), id) - plain.ids.begin();
                        };
                        return at(a) < at(b);
                    });
                const bool older = random.bounded(4) == 0;
                changes = order.mergePage(page, older);
                plain.mergePage(page, older);
            }
            ASSERT_EQ(order.ids(), plain.ids);
            ASSERT_EQ(test::applyRowChanges(before, changes, order.ids()), order.ids());
            // Pages may repeat an id, and position() must then give its first place.
            for (const QString& id : order.ids())
                ASSERT_EQ(order.position(id),
                          std::find(order.ids().begin(), order.ids().end(), id) - order.ids().begin());
        }
    }
}

} // namespace
} // namespace tessary
