#include "TessaryCore/conversation/ConversationTimeline.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <set>

using namespace tessary;

namespace {

// A message written as "id", "id:status", "id:status:text" or with "@n" for client turn n.
ConversationMessage msg(const char* spec)
{
    const QStringList parts = QString::fromUtf8(spec).split(u':');
    ConversationMessage m;
    m.role = QStringLiteral("assistant");
    QString id = parts.value(0);
    if (const qsizetype at = id.indexOf(u'@'); at >= 0) {
        m.clientTurnID = QUuid::fromString(
            QStringLiteral("00000000-0000-0000-0000-%1").arg(id.mid(at + 1).toInt(), 12, 10, QChar(u'0')));
        id = id.left(at);
    }
    m.id = id;
    if (parts.size() > 1 && !parts[1].isEmpty())
        m.status = parts[1];
    if (parts.size() > 2)
        m.content.push_back(ConversationContent{QStringLiteral("text"), parts[2], std::nullopt});
    return m;
}

std::vector<ConversationMessage> msgs(std::initializer_list<const char*> specs)
{
    std::vector<ConversationMessage> out;
    for (const char* s : specs)
        out.push_back(msg(s));
    return out;
}

// Each result message as "id" or "id=text" when it has text, to tell versions apart.
std::vector<QString> show(const std::vector<ConversationMessage>& messages)
{
    std::vector<QString> out;
    for (const auto& m : messages)
        out.push_back(m.content.empty() ? m.id : m.id + u'=' + m.content.front().text);
    return out;
}

ConversationFile file(const char* artifactID, const char* url, const char* filename = "f")
{
    ConversationFile f;
    if (artifactID)
        f.artifactID = QString::fromUtf8(artifactID);
    f.url = QString::fromUtf8(url);
    f.filename = QString::fromUtf8(filename);
    return f;
}

} // namespace

TEST(ConversationTimeline, MergesMessages)
{
    struct Case {
        const char* name;
        std::vector<ConversationMessage> existing;
        std::vector<ConversationMessage> newest; // newest first
        QSet<QString> live;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {"nothing on screen", {}, msgs({"c", "b", "a"}), {}, {"a", "b", "c"}},
        {"nothing new", msgs({"a", "b", "c"}), {}, {"b"}, {"a", "b", "c"}},
        {"kept, then newest oldest first", msgs({"a", "b"}), msgs({"d", "c"}), {}, {"a", "b", "c", "d"}},
        {"known messages move to the newest part", msgs({"a", "b", "c"}), msgs({"b"}), {}, {"a", "c", "b"}},
        {"draft gives way to its turn",
         msgs({"a", "draft@1", "b"}),
         msgs({"srv@1:completed:hi"}),
         {},
         {"a", "b", "srv=hi"}},
        {"completed not replaced by running", msgs({"a:completed:old"}), msgs({"a:in_progress:new"}), {}, {"a=old"}},
        {"completed not replaced by no status", msgs({"a:completed:old"}), msgs({"a::new"}), {}, {"a=old"}},
        {"both completed: newest wins", msgs({"a:completed:old"}), msgs({"a:completed:new"}), {}, {"a=new"}},
        {"streaming longer wins", msgs({"a:in_progress:ab"}), msgs({"a:in_progress:abc"}), {}, {"a=abc"}},
        {"streaming equal wins", msgs({"a:in_progress:ab"}), msgs({"a:in_progress:xy"}), {}, {"a=xy"}},
        {"streaming never shrinks", msgs({"a:in_progress:abc"}), msgs({"a:in_progress:ab"}), {}, {"a=abc"}},
        // One flag is one user-perceived character: four UTF-16 units against two letters.
        {"length counts graphemes",
         msgs({"a:in_progress:ab"}),
         msgs({"a:in_progress:\U0001F1EB\U0001F1F7"}),
         {},
         {"a=ab"}},
        {"running replaced by completed", msgs({"a:in_progress:abc"}), msgs({"a:completed:x"}), {}, {"a=x"}},
        {"last live stays last", msgs({"a", "live"}), msgs({"c", "b"}), {"live"}, {"a", "b", "c", "live"}},
        {"live returns between neighbours", msgs({"a", "live", "b"}), msgs({"c"}), {"live"}, {"a", "live", "b", "c"}},
        {"run of live keeps order",
         msgs({"a", "l1", "l2", "b"}),
         msgs({"c"}),
         {"l1", "l2"},
         {"a", "l1", "l2", "b", "c"}},
        {"live before a message that moved", msgs({"a", "live", "b"}), msgs({"b"}), {"live"}, {"a", "live", "b"}},
        {"live and newest occurs once",
         msgs({"a", "x:in_progress:ab"}),
         msgs({"x:in_progress:abcd"}),
         {"x"},
         {"a", "x=abcd"}},
        {"newest not deduplicated", {}, msgs({"a", "a"}), {}, {"a", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(ConversationTimeline::mergeMessages(c.existing, c.newest, c.live)), c.expected);
    }
}

TEST(ConversationTimeline, PublishedCompletedMessageIsKept)
{
    std::vector<ConversationMessage> existing = msgs({"a:completed:published"});
    existing.front().fromPublication = true;
    const auto merged = ConversationTimeline::mergeMessages(existing, msgs({"a:completed:page"}), {});
    EXPECT_EQ(show(merged), std::vector<QString>{"a=published"});
    EXPECT_TRUE(merged.front().fromPublication);
}

// Random timelines: a page's newest messages overlap the screen's, some of which are live.
TEST(ConversationTimeline, MessageMergeKeepsOrderAndIdsOverRandomInterleavings)
{
    QRandomGenerator random(20261216);
    for (int round = 0; round < 500; ++round) {
        const int total = random.bounded(1, 16);
        std::vector<ConversationMessage> existing;
        std::vector<ConversationMessage> newest;
        QSet<QString> live;
        for (int i = 0; i < total; ++i) {
            const QString id = QString::number(i);
            const int where = random.bounded(4); // 0 screen, 1 page, 2 both, 3 screen and live
            ConversationMessage m = msg(qPrintable(id));
            if (where != 1)
                existing.push_back(m);
            if (where == 1 || where == 2)
                newest.insert(newest.begin() + random.bounded(static_cast<int>(newest.size()) + 1), m);
            if (where == 3)
                live.insert(id);
        }
        const auto merged = ConversationTimeline::mergeMessages(existing, newest, live);

        std::vector<QString> ids;
        for (const auto& m : merged)
            ids.push_back(m.id);
        std::set<QString> unique(ids.begin(), ids.end());
        ASSERT_EQ(unique.size(), ids.size()) << "duplicate id in round " << round;
        ASSERT_EQ(static_cast<int>(ids.size()), total);

        const auto position = [&](const QString& id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
        // The page's messages come oldest first, in its reverse order, after every kept one.
        for (size_t i = 1; i < newest.size(); ++i) {
            ASSERT_LT(position(newest[i].id), position(newest[i - 1].id));
        }
        // Messages of the screen that stay on it keep their relative order, and so does a run of live ones.
        QSet<QString> newestIDs;
        for (const auto& m : newest)
            newestIDs.insert(m.id);
        const auto onlyLive = [&](const QString& id) { return live.contains(id) && !newestIDs.contains(id); };
        std::vector<QString> kept;
        for (const auto& m : existing) {
            if (!newestIDs.contains(m.id) && !live.contains(m.id))
                kept.push_back(m.id);
        }
        for (size_t i = 1; i < kept.size(); ++i) {
            ASSERT_LT(position(kept[i - 1]), position(kept[i]));
        }
        for (size_t i = 1; i < existing.size(); ++i) {
            if (onlyLive(existing[i - 1].id) && onlyLive(existing[i].id)) {
                ASSERT_EQ(position(existing[i - 1].id) + 1, position(existing[i].id));
            }
        }
        // Every kept message comes before the page's messages.
        if (!kept.empty() && !newest.empty()) {
            ASSERT_LT(position(kept.back()), position(newest.back().id));
        }
    }
}

// A snapshot's merge, with every message on screen live, is the merge given all their ids: over
// random timelines whose ids repeat, whose drafts give way to the page's turns and whose page
// shares some of them.
TEST(ConversationTimeline, MergeWithEveryMessageLiveIsTheMergeGivenAllTheirIds)
{
    QRandomGenerator random(1219);
    for (int round = 0; round < 1000; ++round) {
        const int keys = random.bounded(1, 12);
        // Up to `most` messages of repeating ids, some of them with one of three client turns.
        const auto some = [&](int most, const QString& rest) {
            std::vector<ConversationMessage> out;
            for (int i = random.bounded(0, most); i > 0; --i) {
                QString spec = QString::number(random.bounded(keys));
                if (random.bounded(4) == 0)
                    spec += QStringLiteral("@%1").arg(random.bounded(3));
                out.push_back(msg(qPrintable(spec + rest)));
            }
            return out;
        };
        const std::vector<ConversationMessage> existing = some(14, QString());
        const std::vector<ConversationMessage> newest = some(6, QStringLiteral(":completed:page"));
        QSet<QString> all;
        for (const ConversationMessage& m : existing)
            all.insert(m.id);
        ASSERT_EQ(show(ConversationTimeline::mergeMessages(existing, newest)),
                  show(ConversationTimeline::mergeMessages(existing, newest, all)))
            << "round " << round;
    }
}

// A timeline handed over with room for the page is merged in its own storage; the result is the
// one built in new storage, over random timelines whose ids may repeat, whose drafts give way to the
// page's turns, whose live messages go back between kept ones and whose page shares some of theirs.
TEST(ConversationTimeline, MergeInTheTimelinesOwnStorageGivesWhatNewStorageGives)
{
    QRandomGenerator random(4040);
    const char* const states[] = {"", ":completed:old", ":in_progress:ab", ":in_progress:abcd"};
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool repeats = round % 2 == 1;
        const int keys = random.bounded(1, 14);
        const auto some = [&](int most, bool page) {
            std::vector<ConversationMessage> out;
            for (int i = random.bounded(0, most); i > 0; --i) {
                const int key = repeats ? random.bounded(keys) : random.bounded(40);
                QString spec = QString::number(key);
                if (random.bounded(5) == 0)
                    spec += QStringLiteral("@%1").arg(random.bounded(3));
                spec += page ? QStringLiteral(":completed:page") : QString::fromUtf8(states[random.bounded(4)]);
                out.push_back(msg(qPrintable(spec)));
            }
            if (!repeats) {
                // Ids once each in the timeline and once each in the page, as a chat has them.
                std::set<QString> seen;
                std::erase_if(out, [&](const ConversationMessage& m) { return !seen.insert(m.id).second; });
            }
            return out;
        };
        const std::vector<ConversationMessage> existing = some(16, false);
        const std::vector<ConversationMessage> newest = some(6, true);
        QSet<QString> live;
        for (const ConversationMessage& m : existing) {
            if (random.bounded(3) == 0)
                live.insert(m.id);
        }
        const bool everyLive = random.bounded(4) == 0;
        const auto merge = [&](std::vector<ConversationMessage> timeline) {
            return everyLive ? ConversationTimeline::mergeMessages(std::move(timeline), newest)
                             : ConversationTimeline::mergeMessages(std::move(timeline), newest, live);
        };

        std::vector<ConversationMessage> roomy = ConversationTimeline::copyForMerge(existing, newest.size());
        const ConversationMessage* const roomyStorage = roomy.data();
        std::vector<ConversationMessage> tight = existing;
        tight.shrink_to_fit();
        const ConversationMessage* const tightStorage = tight.data();
        const auto inPlace = merge(std::move(roomy));
        const auto moved = merge(std::move(tight));
        ASSERT_EQ(show(inPlace), show(moved)) << "round " << round;
        ASSERT_TRUE(inPlace == moved) << "round " << round;
        compared += inPlace.data() == roomyStorage && !moved.empty() && moved.data() != tightStorage;
    }
    EXPECT_GT(compared, 500); // the two ways did differ that often
}

// A timeline with room whose messages all go back and whose page has none of them moves behind the
// page in one pass; when one of them turns out to stay, those already moved return to their places
// and the full merge runs. Either way the result is the one without room, in the timeline's storage.
TEST(ConversationTimeline, TimelineThatGoesBehindThePageMovesOnceOrNotAtAll)
{
    struct Case {
        const char* name;
        std::vector<ConversationMessage> existing;
        std::vector<ConversationMessage> newest; // newest first
        std::optional<QSet<QString>> live; // none: every message is live
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {"all go back, ids repeating",
         msgs({"a", "b", "a"}),
         msgs({"d", "c"}),
         std::nullopt,
         {"c", "d", "a", "b", "a"}},
        {"all live by their ids", msgs({"a", "b"}), msgs({"c"}), QSet<QString>{"a", "b"}, {"c", "a", "b"}},
        {"nothing new", msgs({"a::x", "b::y"}), {}, std::nullopt, {"a=x", "b=y"}},
        {"nothing new, the oldest not live", msgs({"a::x", "b::y"}), {}, QSet<QString>{"b"}, {"a=x", "b=y"}},
        {"the oldest is in the page",
         msgs({"a", "b", "c"}),
         msgs({"a:completed:new"}),
         std::nullopt,
         {"a=new", "b", "c"}},
        {"a draft in the middle gives way to its turn",
         msgs({"a", "draft@1", "b"}),
         msgs({"srv@1:completed:hi"}),
         std::nullopt,
         {"a", "srv=hi", "b"}},
        {"the newest on screen is not live", msgs({"a", "b"}), msgs({"c"}), QSet<QString>{"a"}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto merge = [&](std::vector<ConversationMessage> timeline) {
            return c.live ? ConversationTimeline::mergeMessages(std::move(timeline), c.newest, *c.live)
                          : ConversationTimeline::mergeMessages(std::move(timeline), c.newest);
        };
        std::vector<ConversationMessage> roomy = ConversationTimeline::copyForMerge(c.existing, c.newest.size());
        const ConversationMessage* const storage = roomy.data();
        std::vector<ConversationMessage> tight = c.existing;
        tight.shrink_to_fit();
        const auto merged = merge(std::move(roomy));
        EXPECT_EQ(show(merged), c.expected);
        EXPECT_TRUE(merged == merge(std::move(tight)));
        EXPECT_EQ(merged.data(), storage);
    }
}

// The one-pass successor rule against the rule as written: search the growing result for the
// follower and insert before it. Keys repeat (in the base, among the picked, between them),
// which takes the searching path, and often do not, which takes the one pass.
TEST(ConversationTimeline, SuccessorOrderFollowsTheRuleAsWritten)
{
    const auto reference = [](const std::vector<QString>& base, const std::vector<QString>& old,
                              const std::vector<bool>& putBack) {
        std::vector<std::pair<QString, qsizetype>> result;
        for (qsizetype i = 0; i < qsizetype(base.size()); ++i)
            result.emplace_back(base[size_t(i)], i);
        for (qsizetype j = qsizetype(old.size()) - 1; j >= 0; --j) {
            if (!putBack[size_t(j)])
                continue;
            auto at = result.end();
            if (j + 1 < qsizetype(old.size()))
                at = std::find_if(result.begin(), result.end(),
                                  [&](const auto& e) { return e.first == old[size_t(j + 1)]; });
            result.insert(at, {old[size_t(j)], qsizetype(base.size()) + j});
        }
        std::vector<qsizetype> order;
        for (const auto& e : result)
            order.push_back(e.second);
        return order;
    };
    QRandomGenerator random(1216);
    for (int round = 0; round < 2000; ++round) {
        const int keys = random.bounded(2, 30);
        const auto key = [&] { return QString::number(random.bounded(keys)); };
        std::vector<QString> base(size_t(random.bounded(0, 10)));
        std::vector<QString> old(size_t(random.bounded(0, 20)));
        std::vector<bool> putBack(old.size());
        for (auto& k : base)
            k = key();
        for (size_t j = 0; j < old.size(); ++j) {
            putBack[j] = random.bounded(3) != 0;
            old[j] = key();
            // Every other round, ids as they usually are: the picked ones once each and not in the base.
            if (round % 2 == 0 && (putBack[j] || base.empty() || random.bounded(2)))
                old[j] = QStringLiteral("o%1").arg(j);
            else if (round % 2 == 0)
                old[j] = base[size_t(random.bounded(int(base.size())))];
        }
        const std::vector<QStringView> baseViews(base.begin(), base.end());
        const std::vector<QStringView> oldViews(old.begin(), old.end());
        ASSERT_EQ(ConversationTimeline::successorOrder(baseViews, oldViews, putBack), reference(base, old, putBack))
            << "round " << round;
    }
}

TEST(ConversationTimeline, MergesFiles)
{
    const auto merged =
        ConversationTimeline::mergeFiles(std::vector{file("A", "https://h/1", "first"), file(nullptr, "https://h/u")},
                                         std::vector{file(nullptr, "https://h/x"), file("A", "https://h/2", "second"),
                                                     file(nullptr, "https://h/u", "u2")});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0], file("A", "https://h/2", "second")); // first place, last content
    EXPECT_EQ(merged[1], file(nullptr, "https://h/u", "u2")); // identified by URL
    EXPECT_EQ(merged[2].url, "https://h/x");
    EXPECT_TRUE(ConversationTimeline::mergeFiles(std::vector<ConversationFile>{}).empty());
}

TEST(ConversationTimeline, FileMergeKeepsFirstAppearanceOverRandomInterleavings)
{
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<ConversationFile> first;
        std::vector<ConversationFile> second;
        std::vector<QString> order; // identities in order of first appearance
        for (int i = 0; i < random.bounded(1, 20); ++i) {
            const QString key = QString::number(random.bounded(8));
            ConversationFile f = file(nullptr, "", "f");
            f.artifactID = key;
            f.url = QString::number(i);
            (random.bounded(2) ? first : second).push_back(f);
        }
        for (const auto* list : {&first, &second})
            for (const auto& f : *list)
                if (std::find(order.begin(), order.end(), f.id()) == order.end())
                    order.push_back(f.id());
        const auto merged = ConversationTimeline::mergeFiles(first, second);
        std::vector<QString> ids;
        for (const auto& f : merged)
            ids.push_back(f.id());
        ASSERT_EQ(ids, order);
    }
}

TEST(ConversationTimeline, MergesActivities)
{
    const auto act = [](QString id, QString status) {
        return ConversationActivity{id, "t", "label", status, std::nullopt, std::nullopt};
    };
    EXPECT_TRUE(ConversationTimeline::mergeActivities().empty());
    EXPECT_TRUE(ConversationTimeline::mergeActivities(std::vector<ConversationActivity>{}).empty());

    const auto merged = ConversationTimeline::mergeActivities(
        std::vector{act("A", "running"), act("B", "running")},
        std::vector{act("B", "completed"), act("C", "running"), act("C", "failed")});
    EXPECT_EQ(merged, (std::vector{act("A", "running"), act("B", "completed"), act("C", "failed")}));

    for (const int count : {100, 101, 150}) {
        std::vector<ConversationActivity> many;
        for (int i = 0; i < count; ++i)
            many.push_back(act(QString::number(i), "running"));
        const auto capped = ConversationTimeline::mergeActivities(many);
        ASSERT_EQ(capped.size(), 100u);
        EXPECT_EQ(capped.front().id, QString::number(count - 100));
        EXPECT_EQ(capped.back().id, QString::number(count - 1));
    }
}

TEST(ConversationTimeline, AnchorsTranscripts)
{
    const auto call = [](const char* id, std::optional<QString> after, bool empty = false) {
        ConversationVoiceTranscript t;
        t.id = QString::fromUtf8(id);
        t.afterMessageID = after;
        t.startedAt = QStringLiteral("2026-01-01T10:00:00Z");
        if (!empty)
            t.transcript.push_back({QStringLiteral("user"), QStringLiteral("hello")});
        return t;
    };
    const auto groups = ConversationTimeline::anchors(
        {call("v1", "m1"), call("v2", std::nullopt), call("v3", "gone"), call("v4", "m1"), call("v5", "m2", true)},
        msgs({"m1", "m2"}));
    ASSERT_EQ(groups.size(), 2u);
    const auto ids = [&](const QString& key) {
        std::vector<QString> out;
        for (const auto& t : groups.at(key))
            out.push_back(t.id);
        return out;
    };
    EXPECT_EQ(ids("m1"), (std::vector<QString>{"v1", "v4"}));
    EXPECT_EQ(ids(""), (std::vector<QString>{"v2", "v3"}));
}
