/*
 * Drives an inbox store against a fake client that records each search and holds it until the test
 * answers or fails it. A test starts a load, answers the recorded request, and then runs the task
 * to its end. Holding several tasks at once lets answers arrive in another order than the
 * requests. The session callback reads a value that a test can change between request and answer.
 */
#include "TessaryCore/google/GmailInboxStore.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Notice = GmailInboxStore::Notice;
using Outcome = MiniAppLoadVisit::Outcome;

NativeGmailMessage message(QString id, std::optional<QString> thread)
{
    NativeGmailMessage m;
    m.id = std::move(id);
    m.thread_id = std::move(thread);
    return m;
}

// "m1/t1 m2/t2": message id and thread; a bare id has no thread.
NativeGmailSearch page(const QString& rows, std::optional<QString> next = std::nullopt, bool partial = false)
{
    NativeGmailSearch s;
    // Skipping empty parts makes page("") a page without messages; a plain split would yield one
    // message with an empty id.
    for (const auto& row : rows.split(u' ', Qt::SkipEmptyParts)) {
        const auto parts = row.split(u'/');
        s.messages.push_back(message(parts[0], parts.size() > 1 ? std::optional<QString>(parts[1]) : std::nullopt));
    }
    s.next_page_token = std::move(next);
    s.partial = partial;
    return s;
}

QString ids(const GmailInboxStore& inbox)
{
    QStringList out;
    for (const auto& m : inbox.messages())
        out << m.id;
    return out.join(u' ');
}

// The order of the members matters: inbox takes client and the session callback when it is built,
// so both are declared before it and destroyed after it. The callback reads session at each call,
// so assigning session changes what the store sees next.
struct InboxFixture {
    FakeGoogleClient client;
    std::optional<QString> session = QStringLiteral("tok");
    GmailInboxStore inbox{client, QStringLiteral("tok"), [this] { return session; }};

    void loadFirst(NativeGmailSearch answer)
    {
        // The load has to start first, because back() is then the request it just recorded. If a
        // load sent nothing, back() would be an earlier search or none at all.
        auto task = inbox.loadIfNeeded();
        client.searches.back().answer(std::move(answer));
        runTask(std::move(task));
    }
    void loadMore(NativeGmailSearch answer)
    {
        auto task = inbox.load(true);
        client.searches.back().answer(std::move(answer));
        runTask(std::move(task));
    }
};

TEST(GmailInbox, SearchAndFilterDecideTheQueryAndTheKey)
{
    InboxFixture f;
    // The key joins the filter's query and the submitted search with a bar, so an empty search
    // still leaves the bar at the end.
    EXPECT_EQ(f.inbox.key(), QStringLiteral("in:inbox|"));
    f.loadFirst(page("m1/t1"));
    EXPECT_EQ(f.client.searches[0].get<0>(), QStringLiteral("in:inbox"));
    EXPECT_FALSE(f.client.searches[0].get<1>().has_value());

    f.inbox.setInput(QStringLiteral("invo"));
    EXPECT_EQ(f.inbox.key(), QStringLiteral("in:inbox|")) << "typing does not search";
    f.inbox.setInput(QStringLiteral("  invoice \n"));
    f.inbox.submitSearch();
    EXPECT_EQ(f.inbox.key(), QStringLiteral("in:inbox|invoice"));
    EXPECT_TRUE(f.inbox.messages().empty()) << "rows of another key are never shown";
    // A search is sent by itself, without in:inbox, while the key above still carries both parts.
    EXPECT_EQ(f.inbox.sentQuery(), QStringLiteral("invoice"));
    f.loadFirst(page(""));
    EXPECT_EQ(f.inbox.emptyTitle(), QStringLiteral("No matching mail"));
    EXPECT_TRUE(f.inbox.showsEmpty());
    EXPECT_EQ(f.inbox.outcome(), Outcome::empty);
    // No answer is prepared here: the task can finish because the key already has a result, even
    // an empty one.
    runTask(f.inbox.loadIfNeeded());
    EXPECT_EQ(f.client.searches.size(), 2u) << "a held key loads nothing";

    f.inbox.setFilter(GmailInboxStore::unreadFilter);
    EXPECT_TRUE(f.inbox.query().isEmpty());
    EXPECT_TRUE(f.inbox.input().isEmpty());
    EXPECT_EQ(f.inbox.sentQuery(), QStringLiteral("in:inbox is:unread"));

    f.inbox.setInput(QStringLiteral("x"));
    f.inbox.submitSearch();
    // Emptying the field acts at once without a submit, unlike typing: the search x leaves the key
    // here.
    f.inbox.setInput(QString());
    EXPECT_EQ(f.inbox.key(), QStringLiteral("in:inbox is:unread|")) << "clearing the field drops the search";
}

TEST(GmailInbox, PagesMergeByConversationAndNeverFollowATokenTwice)
{
    struct Case {
        const char* name;
        std::optional<QString> next;
        bool more;
    };
    const std::vector<Case> cases{
        {"new token", QStringLiteral("p3"), true},
        {"token just sent", QStringLiteral("p2"), false},
        {"token used before", QStringLiteral("p1"), false},
        {"empty token", QString(), false},
        {"none", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InboxFixture f;
        // m2 shares conversation t1 with m1, so the first message stands for the conversation and
        // two rows remain.
        f.loadFirst(page("m1/t1 m2/t1 m3/t2", QStringLiteral("p1")));
        EXPECT_EQ(ids(f.inbox), QStringLiteral("m1 m3"));
        f.loadMore(page("m4/t2 m5/t3", QStringLiteral("p2")));
        EXPECT_EQ(f.client.searches[1].get<1>(), QStringLiteral("p1"));
        // This load sends p2, so p1 and p2 are both used by now. Following either again would read
        // the same pages in a loop, which is why they count as no further page.
        f.loadMore(page("m6/t4", c.next));
        EXPECT_EQ(ids(f.inbox), QStringLiteral("m1 m3 m5 m6"));
        EXPECT_EQ(f.inbox.sentinelToken().has_value(), c.more);
        const size_t sent = f.client.searches.size();
        auto next = f.inbox.load(true);
        EXPECT_EQ(f.client.searches.size(), sent + (c.more ? 1 : 0));
        // Without a new request, back() would be the search already answered above.
        if (c.more)
            f.client.searches.back().answer(page(""));
        runTask(std::move(next));
    }
}

TEST(GmailInbox, PartialPagesAndFailuresKeepWhatLoaded)
{
    InboxFixture f;
    auto first = f.inbox.loadIfNeeded();
    EXPECT_TRUE(f.inbox.showsSkeleton());
    f.client.searches[0].failStatus(401);
    runTask(std::move(first));
    EXPECT_EQ(f.inbox.noticeTitle(Notice::failure), QStringLiteral("Mail couldn’t load"));
    EXPECT_EQ(f.inbox.noticeMessage(Notice::failure), QStringLiteral("Check your connection and try again."));
    EXPECT_EQ(f.inbox.outcome(), Outcome::error);

    // A message without a conversation is dropped and the result stays partial for later pages.
    f.loadFirst(page("m1/t1 lost", QStringLiteral("p1")));
    EXPECT_EQ(ids(f.inbox), QStringLiteral("m1"));
    EXPECT_TRUE(f.inbox.partial());
    EXPECT_EQ(f.inbox.noticeTitle(Notice::partial), QStringLiteral("Some messages couldn’t load"));
    // This page is complete by itself, yet the message lost from page one is still absent, so the
    // mark stays.
    f.loadMore(page("m2/t2"));
    EXPECT_TRUE(f.inbox.partial());
    EXPECT_EQ(f.inbox.outcome(), Outcome::partial);

    auto refresh = f.inbox.load(false);
    EXPECT_FALSE(f.inbox.showsSkeleton()) << "loaded rows stay while the first page reloads";
    // The failure arrives with two pages of rows held: both stay, and the notice takes the refresh
    // wording instead of the one for a first load.
    f.client.searches.back().failStatus(409);
    runTask(std::move(refresh));
    EXPECT_EQ(ids(f.inbox), QStringLiteral("m1 m2"));
    EXPECT_EQ(f.inbox.noticeTitle(Notice::failure), QStringLiteral("Mail couldn’t refresh"));
    EXPECT_EQ(f.inbox.noticeMessage(Notice::failure),
              QStringLiteral("Previously loaded conversations remain available."));

    auto clean = f.inbox.load(false);
    f.client.searches.back().answer(page("m8/t8"));
    runTask(std::move(clean));
    EXPECT_EQ(ids(f.inbox), QStringLiteral("m8"));
    EXPECT_FALSE(f.inbox.partial()) << "a clean first page replaces a partial result";
}

TEST(GmailInbox, LateAnswersForAnOlderRequestKeyOrSessionAreDropped)
{
    InboxFixture f;
    auto inbox = f.inbox.loadIfNeeded();
    f.inbox.setInput(QStringLiteral("invoice"));
    f.inbox.submitSearch();
    auto search = f.inbox.loadIfNeeded();
    // The search answers first; the inbox answer, older, arrives after it.
    f.client.searches[1].answer(page("s1/ts"));
    runTask(std::move(search));
    f.client.searches[0].answer(page("i1/ti"));
    runTask(std::move(inbox));
    EXPECT_EQ(ids(f.inbox), QStringLiteral("s1"));
    // The older load ends last, and its end must not leave the store marked as loading.
    EXPECT_FALSE(f.inbox.loading());

    // The search changes while its answer is in flight: the answer belongs to no visible key.
    auto stale = f.inbox.load(false);
    f.inbox.setInput(QStringLiteral("receipt"));
    f.inbox.submitSearch();
    f.client.searches[2].answer(page("s2/ts2"));
    runTask(std::move(stale));
    // Neither set of rows may show: s1 was read for invoice, s2 was asked for it, and the key now
    // names receipt.
    EXPECT_TRUE(f.inbox.messages().empty());

    // A change of session drops the answer and stops further requests.
    auto gone = f.inbox.loadIfNeeded();
    f.session = QStringLiteral("other");
    f.client.searches[3].answer(page("r1/tr"));
    runTask(std::move(gone));
    EXPECT_TRUE(f.inbox.messages().empty());
    // No answer is queued, since this load must end without sending; the count stays at the four
    // searches made before.
    runTask(f.inbox.load(false));
    EXPECT_EQ(f.client.searches.size(), 4u);
}

TEST(GmailInbox, AnOlderFiltersLateAnswerNeverReplacesTheRows)
{
    InboxFixture f;
    // Inbox, Unread and back to Inbox, each asked for in turn: the first Inbox answer, arriving last,
    // has the visible key but is not the newest request.
    auto firstInbox = f.inbox.load(false);
    f.inbox.setFilter(GmailInboxStore::unreadFilter);
    auto unread = f.inbox.load(false);
    f.inbox.setFilter(GmailInboxStore::inboxFilter);
    auto secondInbox = f.inbox.load(false);
    ASSERT_EQ(f.client.searches.size(), 3u);
    EXPECT_EQ(f.client.searches[1].get<0>(), QStringLiteral("in:inbox is:unread"));
    f.client.searches[2].answer(page("new/tn"));
    runTask(std::move(secondInbox));
    f.client.searches[1].answer(page("unread/tu"));
    runTask(std::move(unread));
    // Comparing keys alone would accept this answer, as its key is the visible one again; the
    // order of the requests decides.
    f.client.searches[0].answer(page("old/to"));
    runTask(std::move(firstInbox));
    EXPECT_EQ(ids(f.inbox), QStringLiteral("new"));
    EXPECT_FALSE(f.inbox.loading());
    // An Unread answer that lands after the filter went back to Inbox is never shown under Inbox.
    f.inbox.setFilter(GmailInboxStore::unreadFilter);
    auto late = f.inbox.load(false);
    // The rows of the newest inbox answer are still held, so coming back shows them without
    // another request, and the late answer must not displace them.
    f.inbox.setFilter(GmailInboxStore::inboxFilter);
    f.client.searches[3].answer(page("u2/tu2"));
    runTask(std::move(late));
    EXPECT_EQ(ids(f.inbox), QStringLiteral("new"));
}

TEST(GmailInbox, TheShownRowsAreNamedAsTheyChange)
{
    using Kind = RowChange::Kind;
    InboxFixture f;
    std::vector<RowChange> named;
    // What a list following the announcements holds, checked against the store after each step.
    qsizetype followed = 0;
    QObject::connect(&f.inbox, &RowsNotifier::rowsChanged, [&](const std::vector<RowChange>& changes) {
        for (const RowChange& change : changes) {
            named.push_back(change);
            // A reset states the whole new count, an insertion or removal moves the count, and
            // other kinds leave it. The first two steps give 2 and then 2 + 1 = 3.
            followed = change.kind == Kind::reset      ? change.count
                       : change.kind == Kind::inserted ? followed + change.count
                       : change.kind == Kind::removed  ? followed - change.count
                                                       : followed;
        }
    });
    // Clearing named at the end makes each step compare the changes since the previous one, so a
    // call has to follow directly on the action it names.
    const auto step = [&](const char* what, std::vector<RowChange> expected) {
        SCOPED_TRACE(what);
        EXPECT_EQ(named, expected);
        EXPECT_EQ(followed, qsizetype(f.inbox.messages().size()));
        named.clear();
    };
    f.loadFirst(page("m1/t1 m2/t2", QStringLiteral("p1")));
    step("the first page", {{Kind::reset, 0, 2}});
    // m3 falls into t2, which is already listed, so one row arrives, at index 2 after the two
    // shown.
    f.loadMore(page("m3/t2 m4/t3", QStringLiteral("p2")));
    step("a page adds only its new conversations", {{Kind::inserted, 2, 1}});
    f.loadMore(page("m5/t3", QStringLiteral("p3")));
    step("a page of conversations already listed adds nothing", {});
    auto failing = f.inbox.load(false);
    f.client.searches.back().failStatus(500);
    runTask(std::move(failing));
    step("a failed load changes no rows", {});
    f.inbox.setInput(QStringLiteral("invoice"));
    step("typing shows the same rows", {});
    f.inbox.submitSearch();
    step("a search hides the rows of the previous key", {{Kind::reset, 0, 0}});
    f.loadFirst(page(""));
    step("nothing shown before or after", {});
    f.inbox.setFilter(GmailInboxStore::unreadFilter);
    step("another filter while nothing shows", {});
    f.loadFirst(page("m7/t7 m8/t8"));
    step("its first page", {{Kind::reset, 0, 2}});
    // The inbox was loaded at the start, yet nothing shows: the store holds the rows of one key,
    // and the unread load took their place. The unread rows stay held, so going back to that
    // filter shows them without a request.
    f.inbox.setFilter(GmailInboxStore::inboxFilter);
    step("a filter not loaded hides them", {{Kind::reset, 0, 0}});
    f.inbox.setFilter(GmailInboxStore::unreadFilter);
    step("the loaded filter's rows show again", {{Kind::reset, 0, 2}});
    auto again = f.inbox.load(false);
    f.client.searches.back().answer(page("m8/t8 m7/t7"));
    runTask(std::move(again));
    step("a first page read again replaces them", {{Kind::reset, 0, 2}});
}

} // namespace
} // namespace tessary::test
