/*
 * Checks how browser records of a conversation are read from JSON, judged finished, merged and
 * placed among messages, and which web links lead to one. Most tests are tables: a row holds an
 * input and the result expected from it, and a loop runs the rows through the function under test.
 * Merging gets a second check with random records, compared against a simple model that the test
 * builds from the same input. The tests share only the two small builders below and keep no state
 * between them, so they can run in any order.
 */
#include "TessaryCore/conversation/ConversationBrowser.h"
#include "TessaryCore/conversation/ConversationBrowserDestination.h"
#include "TessaryCore/conversation/ConversationBrowserViewer.h"
#include "TessaryCore/net/AppWebHost.h"
#include "TessaryCore/conversation/ConversationMessage.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <set>

using namespace tessary;
using test::decodeCase;

namespace {

// Status defaults to open, so a table row spells it out only where the status matters to the case.
// The braces fill the record by position: id, turn, browser, status.
ConversationBrowser item(const char* id, const char* turn, const char* browser, const char* status = "open")
{
    return {id, turn, browser, status};
}

// Sets only the fields that the finished and anchor tests depend on; the rest of the message keeps
// its defaults. Turn, phase and status are optional so that a row can tell an absent value from a
// wrong one.
ConversationMessage reply(const char* id, std::optional<QString> turn, const char* role, std::optional<QString> phase,
                          std::optional<QString> status)
{
    ConversationMessage m;
    m.id = id;
    m.role = role;
    m.turnID = std::move(turn);
    m.phase = std::move(phase);
    m.status = std::move(status);
    return m;
}

using Items = std::vector<ConversationBrowser>;
using Order = std::vector<QString>;

} // namespace

// The last argument of a row says whether decoding should succeed. A missing status, a null
// browser_id and a numeric turn_id must each fail, rather than yield a half-filled record.
TEST(ConversationBrowser, Json)
{
    const test::DecodeCase cases[] = {
        decodeCase<ConversationBrowser>("browser", R"({"id":"b","turn_id":"t","browser_id":"x","status":"open"})",
                                        true),
        decodeCase<ConversationBrowser>("browser", R"({"id":"b","turn_id":"t","browser_id":"x"})", false),
        decodeCase<ConversationBrowser>("browser", R"({"id":"b","turn_id":"t","browser_id":null,"status":"open"})",
                                        false),
        decodeCase<ConversationBrowser>("browser", R"({"id":"b","turn_id":1,"browser_id":"x","status":"open"})", false),
    };
    test::expectDecodeTable(cases);
    // The comparison is on the exact text, so the keys must come out in alphabetical order, not in
    // the order in which the input listed them.
    EXPECT_EQ(test::encoded(item("b", "t", "x")), R"({"browser_id":"x","id":"b","status":"open","turn_id":"t"})");
}

// A browser counts as finished in two ways: its own status is exactly "closed", with case
// mattering, or a message of its turn is the completed final answer. With no messages, only the
// status can decide.
TEST(ConversationBrowser, Finished)
{
    EXPECT_TRUE(item("b", "t", "x", "closed").isFinished({}));
    EXPECT_FALSE(item("b", "t", "x", "Closed").isFinished({}));
    struct Case {
        ConversationMessage message;
        bool finishes;
    };
    // The first row meets every condition, and each later row changes one field of it: phase,
    // role, status, then the turn, first to another id and then to none. A message without a turn
    // must not match a browser's turn.
    const Case cases[] = {
        {reply("m", "t", "assistant", "final_answer", "completed"), true},
        {reply("m", "t", "assistant", std::nullopt, "completed"), false},
        {reply("m", "t", "user", "final_answer", "completed"), false},
        {reply("m", "t", "assistant", "final_answer", "in_progress"), false},
        {reply("m", "t2", "assistant", "final_answer", "completed"), false},
        {reply("m", std::nullopt, "assistant", "final_answer", "completed"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(item("b", "t", "x").isFinished({c.message}), c.finishes) << c.message.role.toStdString();
}

// A merge keeps one record per pair of turn and browser. When two compete, the id that comes first
// in the order wins, a listed id beats an unlisted one, and if neither is listed the record
// already held stays. The loser's status is dropped unless it is "closed", which passes to the
// winner.
TEST(ConversationBrowser, Merge)
{
    struct Case {
        const char* name;
        Items current;
        Items incoming;
        Order order;
        Items expected;
    };
    // "busy" marks the incoming record, so the result shows which one won. With order B, A, B the
    // first B stands at 0 and A at 1, so B stays; counting the last B, at 2, would let A win.
    // Closing also reaches other turns: B closed in T2 closes A in T1 for browser X, while C on
    // browser Y stays open. It does not work forward, so an open record of X that arrives later in
    // another turn stays open.
    const Case cases[] = {
        {"empty", {}, {}, {}, {}},
        {"same pair twice keeps the first", {}, {item("A", "T", "X"), item("B", "T", "X")}, {}, {item("A", "T", "X")}},
        {"other status does not overwrite",
         {item("A", "T", "X", "open")},
         {item("A", "T", "X", "busy")},
         {},
         {item("A", "T", "X", "open")}},
        {"closed closes",
         {item("A", "T", "X", "open")},
         {item("A", "T", "X", "closed")},
         {},
         {item("A", "T", "X", "closed")}},
        {"earlier in order wins",
         {item("B", "T", "X", "open")},
         {item("A", "T", "X", "busy")},
         {"A", "B"},
         {item("A", "T", "X", "busy")}},
        {"winner inherits closed",
         {item("B", "T", "X", "closed")},
         {item("A", "T", "X", "busy")},
         {"A", "B"},
         {item("A", "T", "X", "closed")}},
        {"later in order loses",
         {item("A", "T", "X", "open")},
         {item("B", "T", "X", "busy")},
         {"A", "B"},
         {item("A", "T", "X", "open")}},
        {"ordered beats unordered",
         {item("B", "T", "X")},
         {item("A", "T", "X", "busy")},
         {"A"},
         {item("A", "T", "X", "busy")}},
        {"unordered never beats ordered",
         {item("A", "T", "X")},
         {item("B", "T", "X", "busy")},
         {"A"},
         {item("A", "T", "X")}},
        {"first occurrence in order counts",
         {item("B", "T", "X")},
         {item("A", "T", "X", "busy")},
         {"B", "A", "B"},
         {item("B", "T", "X")}},
        {"closed spreads across turns",
         {item("A", "T1", "X"), item("C", "T1", "Y")},
         {item("B", "T2", "X", "closed")},
         {},
         {item("A", "T1", "X", "closed"), item("C", "T1", "Y"), item("B", "T2", "X", "closed")}},
        {"closed never undone",
         {item("A", "T1", "X", "closed")},
         {item("B", "T2", "X", "open")},
         {},
         {item("A", "T1", "X", "closed"), item("B", "T2", "X", "open")}},
        {"losing closed record still closes",
         {item("A", "T", "X", "open")},
         {item("B", "T", "X", "closed")},
         {"A", "B"},
         {item("A", "T", "X", "closed")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversationBrowser::merge(c.current, c.incoming, c.order), c.expected) << c.name;
}

// Random interleavings of records: one entry per (turn, browser) in order of
// first appearance; a closed record closes its pair, and only a closed record of
// a browser closes anything of it.
TEST(ConversationBrowser, MergeProperties)
{
    // The fixed seed gives the same sequence on each run, so a failing round can be reproduced.
    QRandomGenerator random(20261216);
    for (int round = 0; round < 200; ++round) {
        Items records;
        // The upper bound is exclusive, so a round has 1 to 29 records. They draw on 4 turns, 3
        // browsers and 12 ids, which makes repeated pairs frequent and lets one id turn up under
        // different pairs.
        const int count = random.bounded(1, 30);
        for (int i = 0; i < count; ++i) {
            const QString turn = QStringLiteral("T%1").arg(random.bounded(4));
            const QString browser = QStringLiteral("X%1").arg(random.bounded(3));
            records.push_back({QStringLiteral("B%1").arg(random.bounded(12)), turn, browser,
                               random.bounded(5) == 0 ? "closed" : "open"});
        }
        // Each of the 12 tries adds an id two times out of three, so the order may be empty, leave
        // ids out or repeat them.
        Order order;
        for (int i = 0; i < 12; ++i)
            if (random.bounded(3) != 0)
                order.push_back(QStringLiteral("B%1").arg(random.bounded(12)));
        // The added one lets the split fall at either end, so that current or incoming can be
        // empty.
        const size_t split = random.bounded(quint32(records.size() + 1));
        const Items current(records.begin(), records.begin() + qsizetype(split));
        const Items incoming(records.begin() + qsizetype(split), records.end());
        const Items merged = ConversationBrowser::merge(current, incoming, order);

        // The model of the expected result. The pairs sit in a vector because they are compared by
        // index with the merged list, and a set would sort them and lose the order of first
        // appearance.
        std::vector<std::pair<QString, QString>> pairs;
        std::set<std::pair<QString, QString>> closedPairs;
        std::set<QString> closedBrowsers;
        for (const ConversationBrowser& r : records) {
            const std::pair key{r.turnID, r.browserID};
            if (std::find(pairs.begin(), pairs.end(), key) == pairs.end())
                pairs.push_back(key);
            if (r.status == u"closed") {
                closedPairs.insert(key);
                closedBrowsers.insert(r.browserID);
            }
        }
        // Has to stop the test on a mismatch, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(merged.size(), pairs.size());
        for (size_t i = 0; i < merged.size(); ++i) {
            EXPECT_EQ(std::pair(merged[i].turnID, merged[i].browserID), pairs[i]);
            const bool closed = merged[i].status == u"closed";
            if (closedPairs.count(pairs[i])) {
                EXPECT_TRUE(closed);
            }
            // An entry whose browser was closed only in another turn is left unchecked: whether it
            // ends up closed depends on which record came first.
            if (!closedBrowsers.count(merged[i].browserID)) {
                EXPECT_FALSE(closed);
            }
            // The representative is one of the pair's own records.
            EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const ConversationBrowser& r) {
                return r.id == merged[i].id && r.turnID == merged[i].turnID && r.browserID == merged[i].browserID;
            }));
        }
        // Merging again with nothing new changes nothing.
        EXPECT_EQ(ConversationBrowser::merge(merged, {}, order), merged);
    }
}

// Walks the order and files each browser under the last message id seen before it, or under the
// empty key when no message has come yet.
TEST(ConversationBrowser, Anchors)
{
    const std::vector<ConversationMessage> messages{reply("M1", "t", "user", std::nullopt, std::nullopt),
                                                    reply("M2", "t", "assistant", std::nullopt, std::nullopt)};
    // B4 is missing from the order, so it is not placed. B2 appears twice with different browsers,
    // and the first one is used.
    const Items browsers{item("B1", "t", "x"), item("B2", "t", "x"), item("B3", "t", "y"), item("B4", "t", "z"),
                         item("B2", "t", "dup")};
    const auto placed =
        ConversationBrowser::anchors(browsers, messages, {"B1", "M1", "B2", "M2", "B3", "B3", "unknown"});
    // B1 precedes M1 and gets the empty key, B2 follows M1, and B3 follows M2. B3 is listed twice
    // in the order and so appears twice, while the unknown id adds nothing.
    const std::map<QString, Items> expected{
        {"", {item("B1", "t", "x")}},
        {"M1", {item("B2", "t", "x")}},
        {"M2", {item("B3", "t", "y"), item("B3", "t", "y")}},
    };
    EXPECT_EQ(placed, expected);
    // Without an order nothing is placed, even though browsers exist.
    EXPECT_TRUE(ConversationBrowser::anchors(browsers, messages, {}).empty());
}

// paused is required and must be a boolean. live_url may be absent or null, but when given it must
// be a valid, non-empty URL: a space in the host, an empty string or a number fails the whole
// decode.
TEST(ConversationBrowser, ViewerJson)
{
    const test::DecodeCase cases[] = {
        decodeCase<ConversationBrowserViewer>("viewer", R"({"paused":false})", true),
        decodeCase<ConversationBrowserViewer>("viewer", R"({"paused":true,"live_url":null})", true),
        decodeCase<ConversationBrowserViewer>("viewer", R"({"paused":true,"live_url":"https://live.example/v/1?t=2"})",
                                              true),
        decodeCase<ConversationBrowserViewer>("viewer", R"({"live_url":"https://live.example/v/1"})", false),
        decodeCase<ConversationBrowserViewer>("viewer", R"({"paused":"no"})", false),
        decodeCase<ConversationBrowserViewer>("viewer", R"({"paused":true,"live_url":"https://exa mple/"})", false),
        decodeCase<ConversationBrowserViewer>("viewer", R"({"paused":true,"live_url":""})", false),
        decodeCase<ConversationBrowserViewer>("viewer", R"({"paused":true,"live_url":7})", false),
    };
    test::expectDecodeTable(cases);
    const auto viewer = json::decode<ConversationBrowserViewer>(
        QByteArray(R"({"paused":true,"live_url":"https://live.example/v/1?t=2"})"));
    EXPECT_TRUE(viewer.paused);
    EXPECT_EQ(viewer.liveURL, QUrl("https://live.example/v/1?t=2"));
}

// A link is accepted only when scheme, host and path all fit the given environment, and the id is
// then returned as written, so an upper-case UUID stays upper-case.
TEST(ConversationBrowser, DestinationLinks)
{
    const QString id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QString prod = QStringLiteral("https://%1/browser/").arg(AppWebHost::production);
    const QString staging = QStringLiteral("https://%1/browser/").arg(AppWebHost::staging);
    struct Case {
        QString link;
        AppEnvironment environment;
        std::optional<QString> id;
    };
    const Case cases[] = {
        {prod + id, AppEnvironment::production, id},
        {prod + id + "/", AppEnvironment::production, id},
        {prod + id.toUpper(), AppEnvironment::production, id.toUpper()},
        {staging + id, AppEnvironment::staging, id},
        {prod + id + "?tab=2#top", AppEnvironment::production, id},
        {prod + id, AppEnvironment::local, std::nullopt},
        {prod + id, AppEnvironment::staging, std::nullopt},
        {staging + id, AppEnvironment::production, std::nullopt},
        {"http://" + prod.mid(8) + id, AppEnvironment::production, std::nullopt},
        {"ftp://" + prod.mid(8) + id, AppEnvironment::production, std::nullopt},
        {QStringLiteral("https://%1:443/browser/%2").arg(AppWebHost::production, id), AppEnvironment::production,
         std::nullopt},
        {QStringLiteral("https://me@%1/browser/%2").arg(AppWebHost::production, id), AppEnvironment::production,
         std::nullopt},
        {QStringLiteral("https://me:pw@%1/browser/%2").arg(AppWebHost::production, id), AppEnvironment::production,
         std::nullopt},
        {QStringLiteral("https://%1/browsers/%2").arg(AppWebHost::production, id), AppEnvironment::production,
         std::nullopt},
        {QStringLiteral("https://%1/Browser/%2").arg(AppWebHost::production, id), AppEnvironment::production,
         std::nullopt},
        {prod + id + "/more", AppEnvironment::production, std::nullopt},
        {prod + "not-a-uuid", AppEnvironment::production, std::nullopt},
        {prod + id.left(35), AppEnvironment::production, std::nullopt},
        {prod + "{" + id + "}", AppEnvironment::production, std::nullopt},
        {prod + id + "?file=report.pdf", AppEnvironment::production, std::nullopt},
        {prod + id + "?a=1&file", AppEnvironment::production, std::nullopt},
        {QStringLiteral("https://evil.example/browser/%1").arg(id), AppEnvironment::production, std::nullopt},
        {QStringLiteral("https://%1.evil.example/browser/%2").arg(AppWebHost::production, id),
         AppEnvironment::production, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto destination = ConversationBrowserDestination::from(QUrl(c.link), c.environment);
        // Reduces the destination to its id, so that a rejected link and an expected nullopt
        // compare as equal.
        EXPECT_EQ(destination ? std::optional(destination->id) : std::nullopt, c.id)
            << c.link.toStdString() << " " << c.environment.rawValue().toStdString();
    }
}
