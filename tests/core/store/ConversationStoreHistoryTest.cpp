/*
 * Checks how history pages and snapshots are merged into the conversation store, and when they
 * must be ignored. A test starts a load, inspects the request the fake `client` recorded, then
 * resolves or fails it by hand, which allows stops, resets and further loads in between. Pages
 * list the newest message first while the store keeps the oldest first, and a page's last id is
 * the cursor for the next earlier page. The store reads one page at a time, so a refresh asked for
 * during a load is remembered and run afterwards.
 */
#include "ConversationStoreTest.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary::test {
namespace {

ConversationMessage userMessage(const QString& id, std::optional<QUuid> clientTurnID = std::nullopt)
{
    // The id is used as the text too, so a test can tell from the content whether a stored message
    // was overwritten.
    ConversationMessage m = textMessage(id, QStringLiteral("user"), id);
    m.clientTurnID = clientTurnID;
    return m;
}

// Reduces a timeline to its ids, so that one comparison covers which messages are there, their
// order and any duplicates.
std::vector<QString> ids(const std::vector<ConversationMessage>& messages)
{
    std::vector<QString> result;
    for (const auto& m : messages)
        result.push_back(m.id);
    return result;
}

class ConversationStoreHistoryTest : public ConversationStoreTest {
protected:
    void SetUp() override
    {
        // Newest first: m3, m2, m1; older history continues after m1.
        ConversationPage first = makePage(
            {userMessage(QStringLiteral("m3")), userMessage(QStringLiteral("m2")), userMessage(QStringLiteral("m1"))});
        // The cursor is the oldest message of the page, here its last entry. An earlier page is
        // then requested with m1 as its starting point.
        first.lastID = QStringLiteral("m1");
        first.hasMore = true;
        // Connecting uses up pages[0], which is why the first load a test starts itself is
        // pages[1].
        connect(first);
    }
};

TEST_F(ConversationStoreHistoryTest, OlderPageGoesInFrontOldestFirst)
{
    // The task runs up to its first wait inside startTask, so the loading flag and the request can
    // be checked at once, without settle.
    auto done = startTask(store.loadOlder());
    EXPECT_TRUE(store.isLoadingOlder());
    ASSERT_EQ(client->pages.size(), 2u);
    EXPECT_EQ(client->pages[1]->after, QStringLiteral("m1"));

    // The page lists newest first and repeats m1, which the store already holds.
    ConversationPage older = makePage(
        {userMessage(QStringLiteral("m1")), userMessage(QStringLiteral("m0")), userMessage(QStringLiteral("m-1"))});
    older.lastID = QStringLiteral("m-1");
    older.hasMore = false;
    client->pages[1]->resolve(older);
    ASSERT_TRUE(settle([&] { return done.done(); }));
    // The page m1, m0, m-1 is turned round and the m1 already held is left out. That puts m-1 and
    // m0 in front of m1, m2, m3: five rows, not six.
    EXPECT_EQ(ids(store.messages()),
              (std::vector<QString>{QStringLiteral("m-1"), QStringLiteral("m0"), QStringLiteral("m1"),
                                    QStringLiteral("m2"), QStringLiteral("m3")}));
    EXPECT_EQ(store.itemOrder(), ids(store.messages()));
    EXPECT_EQ(access.oldestID(), QStringLiteral("m-1"));
    EXPECT_FALSE(store.hasMoreBefore());
    EXPECT_FALSE(store.isLoadingOlder());

    // Nothing more to load: refused without an error.
    startTask(store.loadOlder());
    // Still two requests: with hasMore false, loadOlder returns without asking the client.
    EXPECT_EQ(client->pages.size(), 2u);
    EXPECT_FALSE(store.errorMessage());
}

// A failed load must leave the cursor at m1 and hasMore set. The same page can then be asked for
// again; moving the cursor early would leave a gap in the history.
TEST_F(ConversationStoreHistoryTest, FailedOlderPageKeepsTheCursorForAnotherTry)
{
    auto done = startTask(store.loadOlder());
    client->pages[1]->fail(APIError::httpError(500, QStringLiteral("no")));
    ASSERT_TRUE(settle([&] { return done.done(); }));
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Unable to load earlier messages."));
    EXPECT_EQ(access.oldestID(), QStringLiteral("m1"));
    EXPECT_TRUE(store.hasMoreBefore());
    EXPECT_EQ(store.messages().size(), 3u);
}

// Refreshes asked for while a pass is running return at once and are combined into a single
// further pass. Five calls therefore lead to one more request, not five.
TEST_F(ConversationStoreHistoryTest, RefreshesAskedForDuringAPassMakeOneMorePass)
{
    auto first = startTask(store.refresh(false));
    ASSERT_EQ(client->pages.size(), 2u);
    std::vector<Started<bool>> others;
    // Only the fourth call asks for a reset, and the fifth does not. The remembered request must
    // keep the reset once it is set, instead of taking the value of the last call.
    for (int i = 0; i < 5; ++i)
        others.push_back(startTask(store.refresh(i == 3)));
    for (const auto& other : others)
        EXPECT_TRUE(other.done());

    ConversationPage page = makePage(
        {userMessage(QStringLiteral("m3")), userMessage(QStringLiteral("m2")), userMessage(QStringLiteral("m1"))});
    // A cursor that matches no message, so it is easy to see whether a pass took it over. The
    // first pass is no reset and must leave m1 in place; the extra one must store "y".
    page.lastID = QStringLiteral("x");
    client->pages[1]->resolve(page);
    ASSERT_TRUE(settle([&] { return client->pages.size() == 3; }));
    // The first caller also waits for the extra pass, so its task is still open after its own page
    // has been applied.
    EXPECT_FALSE(first.done());
    EXPECT_EQ(access.oldestID(), QStringLiteral("m1")); // not a reset pass

    page.lastID = QStringLiteral("y");
    page.hasMore = false;
    client->pages[2]->resolve(page);
    ASSERT_TRUE(settle([&] { return first.done(); }));
    EXPECT_EQ(client->pages.size(), 3u);
    EXPECT_EQ(access.oldestID(), QStringLiteral("y")); // the extra pass was a reset pass
    EXPECT_FALSE(store.hasMoreBefore());
}

// Earlier loads and refreshes share the one reading slot. The refresh returns at once without a
// request, and its page is asked for after the earlier page has been applied.
TEST_F(ConversationStoreHistoryTest, RefreshDuringAnOlderLoadRunsAfterIt)
{
    startTask(store.loadOlder());
    auto refreshed = startTask(store.refresh(true));
    EXPECT_TRUE(refreshed.done());
    EXPECT_EQ(client->pages.size(), 2u);
    ConversationPage older = makePage({userMessage(QStringLiteral("m0"))});
    older.lastID = QStringLiteral("m0");
    older.hasMore = true;
    client->pages[1]->resolve(older);
    ASSERT_TRUE(settle([&] { return client->pages.size() == 3; }));
    // Without a cursor this is the remembered refresh of the newest page, not another earlier one.
    EXPECT_FALSE(client->pages[2]->after);
    client->pages[2]->resolve(makePage({userMessage(QStringLiteral("m3"))}));
    settle();
    // The recorded reset request made this a reset pass, but the earlier page it loaded stays the
    // cursor: the next earlier page comes from before m0, not from the newest page again.
    EXPECT_EQ(access.oldestID(), QStringLiteral("m0"));
    EXPECT_TRUE(store.hasMoreBefore());
    EXPECT_EQ(ids(store.messages()).front(), QStringLiteral("m0"));
}

// Ten thousand messages, twenty a page, read back to the first one while the stream reconnects
// now and then: every "ready" refreshes the newest page, and no earlier page is asked for twice.
TEST_F(ConversationStoreTest, AllHistoryLoadsToItsFirstMessageAcrossReconnects)
{
    constexpr int count = 10000;
    constexpr int pageSize = 20;
    // Plays the server for messages m0 to m9999. After "m9980" the number is cut out, end is 9980,
    // and the page holds m9979 down to m9960 with m9960 as its cursor. After "m20" it holds m19 to
    // m0, and 20 - 20 > 0 is false, so nothing more is announced.
    const auto pageBefore = [](std::optional<QString> after) {
        const int end = after ? after->mid(1).toInt() : count;
        ConversationPage p = makePage({});
        for (int i = end - 1; i >= std::max(0, end - pageSize); --i)
            p.data.push_back(userMessage(QStringLiteral("m%1").arg(i)));
        // back() on an empty vector is undefined, so an empty page keeps the cursor makePage gave
        // it.
        if (!p.data.empty())
            p.lastID = p.data.back().id;
        p.hasMore = end - pageSize > 0;
        return p;
    };
    connect(pageBefore(std::nullopt));

    QSet<QString> asked;
    int loads = 0;
    while (store.hasMoreBefore()) {
        // Ends the test when the store keeps asking. The whole history needs fewer than 500
        // earlier loads, so a cursor that does not advance fails here instead of looping for ever.
        ASSERT_LT(loads, count / pageSize) << "earlier pages keep coming";
        startTask(store.loadOlder());
        ASSERT_TRUE(access.reading());
        const std::optional<QString> after = lastPage()->after;
        ASSERT_TRUE(after);
        // A cursor that jumps back shows up here: every earlier page may be requested once.
        EXPECT_FALSE(asked.contains(*after)) << "asked again for the page before " << after->toStdString();
        asked.insert(*after);
        lastPage()->resolve(pageBefore(after));
        ASSERT_TRUE(settle([&] { return !access.reading(); }));
        // Happens after loads 50, 100 and so on up to 450, nine times in all, each time with the
        // cursor deep in the history.
        if (++loads % 50 == 0) {
            // A quiet spell ends: the stream opens again and its "ready" refreshes the newest page.
            const auto pages = client->pages.size();
            deliver(typed(QStringLiteral("ready")));
            ASSERT_TRUE(settle([&] { return client->pages.size() > pages; }));
            // The answer to this refresh ends at m9980. If the store took that as its cursor, the
            // next earlier load would ask for a page it already has and the check on `asked` would
            // fail.
            ASSERT_FALSE(lastPage()->after);
            lastPage()->resolve(pageBefore(std::nullopt));
            ASSERT_TRUE(settle([&] { return !access.reading(); }));
        }
    }
    // 10000 messages make 500 pages of 20. The first came with connecting, which leaves 499
    // earlier loads.
    EXPECT_EQ(loads, count / pageSize - 1);
    // The refreshed newest pages repeat messages already held. An exact count shows that none was
    // added twice and none was lost.
    ASSERT_EQ(store.messages().size(), std::size_t(count));
    EXPECT_EQ(store.messages().front().id, QStringLiteral("m0"));
    EXPECT_EQ(store.messages().back().id, QStringLiteral("m9999"));
}

// The load outlives stop(), so its failure arrives when nobody is waiting for it. The task must
// still finish and release the reading flag, but no error is shown.
TEST_F(ConversationStoreHistoryTest, PageAfterStopIsDroppedWithItsError)
{
    auto done = startTask(store.refresh(false));
    store.stop();
    client->pages[1]->fail(APIError::httpError(500, QStringLiteral("no")));
    ASSERT_TRUE(settle([&] { return done.done(); }));
    EXPECT_FALSE(store.errorMessage());
    EXPECT_FALSE(access.reading());
}

// A page that comes back after stop() or reset() is dropped even when it succeeded, for the
// newest page and an earlier one alike.
struct LatePage {
    const char* name;
    // Selects loadOlder; otherwise the load is a plain refresh of the newest page.
    bool older;
    bool reset; // else stop
    // GoogleTest finds this through the argument's type and prints the case name; without it the
    // struct would be shown as raw bytes.
    friend void PrintTo(const LatePage& c, std::ostream* out) { *out << c.name; }
};

// Joins the history fixture with the parameter interface, so TEST_P gets the same three loaded
// messages and cursor m1 as the other history tests.
class ConversationStoreLatePageTest : public ConversationStoreHistoryTest,
                                      public ::testing::WithParamInterface<LatePage> { };

TEST_P(ConversationStoreLatePageTest, SuccessfulPageAfterStopOrResetIsDropped)
{
    const LatePage& c = GetParam();
    // Taken before the load starts, so any later step of the revision, including one caused by the
    // late page, would be noticed.
    const auto revision = access.historyRevision();
    auto done = startTask(c.older ? store.loadOlder() : store.refresh(false));
    ASSERT_EQ(client->pages.size(), 2u);
    if (c.reset)
        store.reset();
    else
        store.stop();
    // Recorded after the stop or reset, because a reset changes the timeline itself. The late page
    // is measured against what that call left behind.
    const auto before = ids(store.messages());
    const auto order = store.itemOrder();

    // Brings new messages, a different cursor, another hasMore value and its own item order, so
    // that taking over even a part of it shows in one of the checks below.
    ConversationPage late = makePage({userMessage(QStringLiteral("late")), userMessage(QStringLiteral("m0"))});
    late.lastID = QStringLiteral("m0");
    late.hasMore = false;
    late.itemOrder = std::vector<QString>{QStringLiteral("m0"), QStringLiteral("late")};
    client->pages[1]->resolve(late);
    ASSERT_TRUE(settle([&] { return done.done(); }));

    EXPECT_EQ(ids(store.messages()), before);
    EXPECT_EQ(store.itemOrder(), order);
    // A reset forgets the cursor, while a stop keeps m1 so that paging can go on later. In neither
    // case may it become m0 from the late page.
    EXPECT_EQ(access.oldestID(), c.reset ? std::nullopt : std::optional<QString>(QStringLiteral("m1")));
    EXPECT_EQ(store.hasMoreBefore(), !c.reset);
    EXPECT_EQ(access.historyRevision(), revision);
    EXPECT_FALSE(store.errorMessage());
    EXPECT_FALSE(access.reading());
    EXPECT_FALSE(store.isLoadingOlder());
    EXPECT_EQ(client->pages.size(), 2u);
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Loads, ConversationStoreLatePageTest,
                         ::testing::Values(LatePage{"RefreshAfterStop", false, false},
                                           LatePage{"RefreshAfterReset", false, true},
                                           LatePage{"OlderAfterStop", true, false},
                                           LatePage{"OlderAfterReset", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed refresh sets an error but leaves the three messages alone. The reading flag must be
// released as well, since further loads wait while it is set.
TEST_F(ConversationStoreHistoryTest, FailedRefreshKeepsWhatIsLoaded)
{
    auto done = startTask(store.refresh(false));
    client->pages[1]->fail(APIError::networkError(ErrorValue{}));
    ASSERT_TRUE(settle([&] { return done.done(); }));
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Unable to refresh your assistant. Try again."));
    EXPECT_EQ(store.messages().size(), 3u);
    EXPECT_FALSE(access.reading());
}

// A page from session s2 means the chat has been replaced. The old messages and the draft are
// dropped, the page becomes the whole timeline, and a new stream is opened for s2.
TEST_F(ConversationStoreHistoryTest, PageOfAnotherSessionReplacesTheTimelineAndReopensTheStream)
{
    const QUuid draft = QUuid::createUuid();
    store.restorePending(QStringLiteral("kept?"), {}, draft, std::nullopt);
    auto done = startTask(store.refresh(false));
    client->pages[1]->resolve(makePage({userMessage(QStringLiteral("n1"))}, QStringLiteral("s2")));
    // Waits for the second stream too, not just for the task, because the checks below depend on
    // the switch being finished.
    ASSERT_TRUE(settle([&] { return done.done() && client->streams.size() == 2; }));
    EXPECT_EQ(ids(store.messages()), std::vector<QString>{QStringLiteral("n1")});
    EXPECT_TRUE(access.drafts().isEmpty());
    EXPECT_EQ(access.subscribedSessionID(), QStringLiteral("s2"));
    // An event left on the old stream belongs to the replaced session. It must not reach the new
    // timeline, and the store must have let go of that stream.
    stream(0).push(messageEvent(userMessage(QStringLiteral("stale"))));
    settle();
    EXPECT_TRUE(stream(0).isReleased());
    EXPECT_EQ(ids(store.messages()), std::vector<QString>{QStringLiteral("n1")});
}

// The wait for a reply ends with a final answer that is newer than the user's own message. An
// older answer on the same page must not end it.
TEST_F(ConversationStoreHistoryTest, ReplyArrivalNeedsANewerFinalAnswerThanTheAwaitedMessage)
{
    const QUuid turn = QUuid::createUuid();
    auto sent = startTask(store.send(QStringLiteral("q"), {}, turn, std::nullopt));
    client->submits[0]->resolve(ConversationReceipt{QStringLiteral("ok")});
    ASSERT_TRUE(settle([&] { return sent.done(); }));
    ASSERT_EQ(access.waitingForReply(), turn);

    // Has the client turn of the request, so it replaces the draft, and the server turn t1, which
    // the store learns from this page instead of from a created event.
    ConversationMessage echo = userMessage(QStringLiteral("u1"), turn);
    echo.turnID = QStringLiteral("t1");
    auto refresh = startTask(store.refresh(false));
    // Newest first, so "old" stands before the echo in time. It is a finished answer, but to an
    // earlier question, and the store goes on waiting.
    client->pages[1]->resolve(makePage({echo, finalAnswer(QStringLiteral("old"), QStringLiteral("t0"))}));
    ASSERT_TRUE(settle([&] { return refresh.done(); }));
    EXPECT_EQ(access.waitingForReply(), turn);
    EXPECT_EQ(access.activityTurnID(), QStringLiteral("t1"));
    EXPECT_FALSE(access.pendingRequestInput());
    EXPECT_TRUE(access.drafts().isEmpty());
    // Exactly one row for the request: the echo took the draft's place and was not added next to
    // it.
    EXPECT_EQ(std::count_if(store.messages().begin(), store.messages().end(),
                            [&](const ConversationMessage& m) { return m.clientTurnID == turn; }),
              1);

    refresh = startTask(store.refresh(false));
    // Now the answer a1 is listed ahead of the echo, so it is newer, and the wait and the typing
    // sign both end.
    client->pages[2]->resolve(makePage({finalAnswer(QStringLiteral("a1"), QStringLiteral("t1")), echo}));
    ASSERT_TRUE(settle([&] { return refresh.done(); }));
    EXPECT_FALSE(access.waitingForReply());
    EXPECT_FALSE(store.showsTyping());
}

// A snapshot is only a stopgap until newer data arrives. It may add messages that are absent, but
// it does not replace a loaded message, duplicate a draft or go in after a newer page.
TEST_F(ConversationStoreTest, SnapshotRestoresMessagesButNeverOverDraftsOrAfterANewerPage)
{
    // Stream task of a loaded chat: snapshot first, then the stream.
    connect(makePage({userMessage(QStringLiteral("m1"))}));
    const QUuid pending = QUuid::createUuid();
    store.restorePending(QStringLiteral("draft"), {}, pending, std::nullopt);
    // Stop and start again to get a new snapshot request; the first one was made when connecting.
    store.stop();
    startTask(store.start(QStringLiteral("tok")));
    ASSERT_TRUE(settle([&] { return client->snapshots.size() == 2 && client->streams.size() == 2; }));

    ConversationSnapshot snapshot;
    snapshot.sessionID = QStringLiteral("s1");
    // Carries the draft's client turn, which is how the store recognises it as the server's copy
    // of the same message.
    ConversationMessage copy = userMessage(QStringLiteral("server-copy"), pending);
    ConversationMessage changed = userMessage(QStringLiteral("m1"));
    changed.content[0].text = QStringLiteral("changed");
    snapshot.data = {finalAnswer(QStringLiteral("a2"), QStringLiteral("t2")), copy, changed};
    client->snapshots[1]->resolve(snapshot);
    settle();
    // The draft stays (it was last, so it stays last) and the server's copy of it is left out.
    EXPECT_EQ(ids(store.messages()),
              (std::vector<QString>{QStringLiteral("m1"), QStringLiteral("a2"), uuidUpper(pending)}));
    // The snapshot had "changed" for m1, but the loaded copy wins. In the expected order above,
    // the draft's row id is the upper-case text of its UUID.
    EXPECT_EQ(store.messages()[0].content[0].text, QStringLiteral("m1"));

    // A snapshot requested before a newer page was applied is dropped.
    store.stop();
    startTask(store.start(QStringLiteral("tok")));
    ASSERT_TRUE(settle([&] { return client->snapshots.size() == 3; }));
    auto refresh = startTask(store.refresh(false));
    lastPage()->resolve(makePage({userMessage(QStringLiteral("m1"))}));
    ASSERT_TRUE(settle([&] { return refresh.done(); }));
    // The snapshot was requested first, yet it is answered after the refresh has been applied, so
    // by then it is the older view and "late" must not appear.
    snapshot.data = {finalAnswer(QStringLiteral("late"), QStringLiteral("t3"))};
    client->snapshots[2]->resolve(snapshot);
    settle();
    EXPECT_TRUE(std::none_of(store.messages().begin(), store.messages().end(),
                             [](const ConversationMessage& m) { return m.id == u"late"; }));
}

// An earlier download is hidden once the same file is shown by a publication. The first file has
// an artifact id and the second only a URL, so a match has to work without an id.
TEST_F(ConversationStoreHistoryTest, EarlierDownloadsHideFilesShownElsewhere)
{
    ConversationPage page = makePage({userMessage(QStringLiteral("m3"))});
    page.earlierDownloads = {ConversationFile{QStringLiteral("f1"), QStringLiteral("a"), QStringLiteral("u1")},
                             ConversationFile{std::nullopt, QStringLiteral("b"), QStringLiteral("u2")}};
    auto refresh = startTask(store.refresh(false));
    client->pages[1]->resolve(page);
    ASSERT_TRUE(settle([&] { return refresh.done(); }));
    EXPECT_EQ(store.earlierDownloads().size(), 2u);

    ConversationEvent published = typed(QStringLiteral("attachments"));
    // Has no id and a different filename, but the same URL u2. That is enough to hide "b", and f1
    // is left as the single entry.
    published.attachments = std::vector{ConversationFile{std::nullopt, QStringLiteral("b2"), QStringLiteral("u2")}};
    deliver(published);
    ASSERT_EQ(store.earlierDownloads().size(), 1u);
    EXPECT_EQ(store.earlierDownloads()[0].artifactID, QStringLiteral("f1"));
}

// Here the failed status comes with a page instead of a stream event. The page's messages are
// still taken in, so m4 is the last row, but the stream ends and no further page is requested.
TEST_F(ConversationStoreHistoryTest, PageReportingAFailedSessionStopsStreamingAndDropsQueuedPasses)
{
    auto done = startTask(store.refresh(false));
    // Remembers a further pass while the first is running. The count of 2 below shows that it is
    // given up when the session turns out to have failed.
    startTask(store.refresh(true));
    client->pages[1]->resolve(
        makePage({userMessage(QStringLiteral("m4"))}, QStringLiteral("s1"), QStringLiteral("failed")));
    ASSERT_TRUE(settle([&] { return done.done(); }));
    EXPECT_EQ(client->pages.size(), 2u);
    EXPECT_EQ(store.messages().back().id, QStringLiteral("m4"));
    EXPECT_FALSE(access.hasStreamTask());
    EXPECT_FALSE(access.connectionRequested());
    EXPECT_EQ(store.errorMessage(), QStringLiteral("This chat couldn\u2019t reconnect."));
}

TEST_F(ConversationStoreHistoryTest, AnAssistantMessageWithTheDraftsTurnDoesNotConfirmIt)
{
    const QUuid turn = QUuid::createUuid();
    // The draft has one picture on purpose. An echo with fewer pictures leaves its draft in place
    // but confirmed, so a wrong match with the assistant message would show in confirmedDrafts.
    store.restorePending(QStringLiteral("q"), std::vector<ConversationPreparedImage>(1), turn, std::nullopt);
    ConversationMessage assistant = finalAnswer(QStringLiteral("a1"), QStringLiteral("t1"));
    // The client turn alone is not enough to confirm a draft; the message must also come from the
    // user.
    assistant.clientTurnID = turn;
    auto refresh = startTask(store.refresh(false));
    client->pages[1]->resolve(makePage({assistant}));
    ASSERT_TRUE(settle([&] { return refresh.done(); }));
    EXPECT_TRUE(access.drafts().contains(turn));
    EXPECT_FALSE(access.confirmedDrafts().contains(turn));
}

// A snapshot is compared with the loaded session before anything is merged. This one is for
// another session, so it is dropped whole; unlike a page, it does not switch the chat over.
TEST_F(ConversationStoreTest, SnapshotOfAnotherSessionChangesNothing)
{
    connect(makePage({userMessage(QStringLiteral("m1"))}));
    store.stop();
    startTask(store.start(QStringLiteral("tok")));
    ASSERT_TRUE(settle([&] { return client->snapshots.size() == 2; }));
    ConversationSnapshot snapshot;
    snapshot.sessionID = QStringLiteral("s-other");
    snapshot.data = {finalAnswer(QStringLiteral("x"), QStringLiteral("t9"))};
    client->snapshots[1]->resolve(snapshot);
    settle();
    EXPECT_EQ(ids(store.messages()), std::vector<QString>{QStringLiteral("m1")});
    EXPECT_EQ(access.loadedSessionID(), QStringLiteral("s1"));
}

} // namespace
} // namespace tessary::test
