/*
 * Tests ConversationMessageList with long runs of random messages from fixed seeds, so failures
 * repeat. The first test applies each edit to the list and to a plain vector, then compares
 * messages, row changes, revisions and lookups. The second checks that a merge begun at
 * mergeStart() equals a merge of everything. Messages draws its values from small pools on
 * purpose, since repeated ids, turns and files are where first and last matches can go wrong.
 */
#include "RowChangeMirror.h"

#include "TessaryCore/conversation/ConversationTimeline.h"
#include "TessaryCore/conversation/store/ConversationMessageList.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tessary {
namespace {

// Messages drawn from small pools, so that ids, client turns, turns and files repeat.
class Messages {
public:
    explicit Messages(quint32 seed) : random_(seed) { }

    QString pick(const char* prefix, int pool) { return QStringLiteral("%1%2").arg(prefix).arg(random_.bounded(pool)); }
    // Draws 0 to 9, so chance(3) holds for 0, 1 and 2, three times in ten.
    bool chance(int inTen) { return int(random_.bounded(10)) < inTen; }
    // The upper end is exclusive: bounded(0, 6) gives 0 to 5, and list(0, 6) at most five
    // messages.
    int bounded(int lowest, int highest) { return int(random_.bounded(lowest, highest)); }

    // The default of eight ids, and the four client turns, turns and files below, are the ranges
    // expectIndexed() walks through. Widen one and the other has to follow, or some values go
    // unchecked.
    ConversationMessage make(int idPool = 8)
    {
        ConversationMessage m;
        m.id = pick("m", idPool);
        m.role = chance(5) ? QStringLiteral("assistant") : QStringLiteral("user");
        if (chance(3))
            m.clientTurnID = QUuid(QStringLiteral("00000000-0000-0000-0000-00000000000%1").arg(random_.bounded(4)));
        if (chance(7))
            m.turnID = pick("t", 4);
        if (chance(8))
            m.status = chance(5) ? QStringLiteral("in_progress") : QStringLiteral("completed");
        // There is exactly one piece of content, possibly with empty text. expectIndexed() reads
        // content.front() without checking, so the list must not be left empty.
        m.content = {
            ConversationContent{QStringLiteral("output_text"), chance(7) ? pick("text", 3) : QString(), std::nullopt}};
        if (chance(2))
            m.delivery = ConversationDeliveryState::uncertain;
        if (chance(3))
            m.attachments = {ConversationFile{pick("f", 4), QStringLiteral("a"), pick("u", 3)}};
        return m;
    }
    std::vector<ConversationMessage> list(int lowest, int highest, int idPool = 8)
    {
        std::vector<ConversationMessage> out(size_t(bounded(lowest, highest)));
        for (auto& m : out)
            m = make(idPool);
        return out;
    }

private:
    QRandomGenerator random_;
};

// Every lookup and count of the list against a search of its messages.
void expectIndexed(const ConversationMessageList& list)
{
    const auto& items = list.items();
    // Gives the position of the first match, or -1 when there is none, which is what the list's
    // own lookups are expected to return.
    const auto first = [&](auto matches) {
        const auto at = std::find_if(items.begin(), items.end(), matches);
        return at == items.end() ? qsizetype(-1) : qsizetype(at - items.begin());
    };
    for (int i = 0; i < 8; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        EXPECT_EQ(list.firstWithID(id), first([&](const auto& m) { return m.id == id; })) << qPrintable(id);
    }
    for (int i = 0; i < 4; ++i) {
        const QUuid turn(QStringLiteral("00000000-0000-0000-0000-00000000000%1").arg(i));
        EXPECT_EQ(list.firstWithClientTurn(turn), first([&](const auto& m) { return m.clientTurnID == turn; }));
        const QString turnID = QStringLiteral("t%1").arg(i);
        const auto last = std::find_if(items.rbegin(), items.rend(), [&](const auto& m) { return m.turnID == turnID; });
        // Turns a reverse iterator into a forward position. With five messages and the last match
        // at 3, rend minus last is 4, and taking off 1 gives 3.
        EXPECT_EQ(list.lastInTurn(turnID), last == items.rend() ? -1 : qsizetype(items.rend() - last) - 1);
        const QString file = QStringLiteral("f%1").arg(i);
        EXPECT_EQ(list.showsFile(file), std::any_of(items.begin(), items.end(), [&](const auto& m) {
                      return std::any_of(m.attachments.begin(), m.attachments.end(),
                                         [&](const ConversationFile& f) { return f.id() == file; });
                  }));
    }
    // The empty optional stands for messages without a turn and not for any turn, since two empty
    // optionals compare equal. The text check means a reply that is in progress but still blank
    // does not count as streaming.
    for (const std::optional<QString>& turn : {std::optional<QString>(), std::optional<QString>(QStringLiteral("t0")),
                                               std::optional<QString>(QStringLiteral("t1"))}) {
        EXPECT_EQ(list.hasStreamingReply(turn), std::any_of(items.begin(), items.end(), [&](const auto& m) {
                      return m.turnID == turn && m.role == u"assistant" && m.status == u"in_progress"
                             && !m.content.front().text.isEmpty();
                  }));
    }
    EXPECT_EQ(list.hasUncertainDelivery(), std::any_of(items.begin(), items.end(), [](const auto& m) {
                  return m.delivery == ConversationDeliveryState::uncertain;
              }));
}

TEST(ConversationMessageList, IndexesAndRowChangesFollowEveryEdit)
{
    Messages random(42);
    ConversationMessageList list;
    // Each revision with the message it was first seen on: a list model takes an unchanged revision
    // for an unchanged message, so a message changed by any edit must carry another.
    std::map<quint64, ConversationMessage> versions;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const std::vector<ConversationMessage> before = list.items();
        std::vector<RowChange> changes;
        std::vector<ConversationMessage> expected = before;
        // An empty list gets only the first two edits, because replacing needs a message to
        // replace. Otherwise the draw is 0 to 4, and both 3 and 4 fall to the default, so
        // replacing comes up twice as often as each other edit.
        switch (random.bounded(0, list.empty() ? 2 : 5)) {
        case 0: {
            const ConversationMessage m = random.make();
            expected.push_back(m);
            changes = list.append(m);
            break;
        }
        case 1: {
            // The start may equal the size, in which case nothing is removed and the tail is
            // simply added. An empty tail cuts the list short.
            const auto start = random.bounded(0, int(before.size()) + 1);
            const auto tail = random.list(0, 6);
            expected.erase(expected.begin() + start, expected.end());
            expected.insert(expected.end(), tail.begin(), tail.end());
            changes = list.replaceFrom(start, tail);
            break;
        }
        case 2: {
            const auto front = random.list(0, 4);
            expected.insert(expected.begin(), front.begin(), front.end());
            changes = list.prepend(front);
            break;
        }
        default: {
            const auto position = random.bounded(0, int(before.size()));
            // Three times in ten the message already there is taken again, with its status drawn
            // anew. This gives replacements that change nothing, and others that arrive with the
            // old revision although the status differs.
            ConversationMessage m = random.chance(3) ? before[size_t(position)] : random.make();
            m.status = random.chance(5) ? QStringLiteral("in_progress") : QStringLiteral("completed");
            expected[size_t(position)] = m;
            changes = list.replace(position, m);
            break;
        }
        }
        ASSERT_EQ(list.items(), expected);
        ASSERT_EQ(test::applyRowChanges(before, changes, list.items()), list.items());
        // An edit that leaves the messages equal must report no row changes and keep each
        // revision, or rows would be drawn again for nothing.
        if (before == list.items()) {
            EXPECT_TRUE(changes.empty());
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(list.items()[i].revision.value, before[i].revision.value) << "nothing to draw again";
        }
        for (const ConversationMessage& m : list.items()) {
            ASSERT_NE(m.revision.value, 0u);
            // try_emplace keeps the message first seen with a revision and leaves it alone later.
            // A revision met again must therefore come with an equal message, even if many edits
            // lie between.
            const auto [seen, added] = versions.try_emplace(m.revision.value, m);
            ASSERT_TRUE(added || seen->second == m) << "a changed message kept its revision";
        }
        expectIndexed(list);
        // Emptying the list now and then keeps the searches short and brings the empty case back.
        // The returned changes can be dropped, as the next step takes a new copy of the messages
        // first. The revisions in versions are kept, so none may be reused for another message
        // afterwards.
        if (list.size() > 30)
            list.replaceFrom(0, {});
    }
}

// Merging from mergeStart on, behind the messages it leaves in place, gives the whole merge.
TEST(ConversationMessageList, MergingFromTheMergeStartGivesTheWholeMerge)
{
    Messages random(7);
    int partial = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        std::vector<ConversationMessage> existing;
        std::vector<ConversationMessage> newest;
        QSet<QString> live;
        if (round % 2 == 0) {
            // As a chat usually is: ids once each, the page and the live messages near the end.
            existing = random.list(0, 20, 1000);
            // The ids become e0, e1 and so on, and a client turn is derived from the id by name,
            // so that neither repeats within the chat.
            for (size_t i = 0; i < existing.size(); ++i) {
                existing[i].id = QStringLiteral("e%1").arg(i);
                if (existing[i].clientTurnID)
                    existing[i].clientTurnID = QUuid::createUuidV5(QUuid(), existing[i].id);
            }
            for (int i = random.bounded(0, 6); i > 0; --i) {
                ConversationMessage m = random.make();
                // Looks back one to nine messages from the end. If the chat is that long, six
                // times in ten the page repeats that message; otherwise it keeps a new one whose
                // id starts with m and so matches no existing id.
                const int back = random.bounded(1, 10);
                if (back <= int(existing.size()) && random.chance(6))
                    m = existing[existing.size() - size_t(back)];
                newest.push_back(m);
            }
            // Up to two draws from the last five messages, or from all of them in a shorter chat.
            // The same id may be drawn twice, and the set then holds it once.
            for (int i = random.bounded(0, 3); i > 0 && !existing.empty(); --i)
                live.insert(
                    existing[existing.size() - size_t(random.bounded(1, std::min(5, int(existing.size())) + 1))].id);
        } else {
            // The other half of the rounds uses the small pools throughout, so ids repeat within
            // the chat and the page, and a live id may belong to no message.
            existing = random.list(0, 12);
            newest = random.list(0, 5);
            for (int i = random.bounded(0, 4); i > 0; --i)
                live.insert(random.pick("m", 8));
        }
        ConversationMessageList list;
        list.replaceFrom(0, existing);
        const qsizetype start = list.mergeStart(newest, live);
        ASSERT_GE(start, 0);
        ASSERT_LE(start, list.size());
        // A start of 0 is a valid answer, but the comparison below then sets the whole merge
        // against itself. Counting the later starts shows that the test has really tried the
        // shortcut.
        partial += start > 0;

        // Messages before the start are copied over untouched and only the rest is merged. If
        // mergeStart() came back too high, a message that the page should have changed or moved
        // would stay as it was, and the two results would differ.
        std::vector<ConversationMessage> merged(existing.begin(), existing.begin() + start);
        const auto rest = ConversationTimeline::mergeMessages(
            std::vector<ConversationMessage>(existing.begin() + start, existing.end()), newest, live);
        merged.insert(merged.end(), rest.begin(), rest.end());
        ASSERT_EQ(merged, ConversationTimeline::mergeMessages(existing, newest, live));
    }
    EXPECT_GT(partial, 1000); // the usual chats did merge from further in
}

} // namespace
} // namespace tessary
