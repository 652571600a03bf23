/*
 * Hands hand-built stream events to a connected conversation store and checks the state each one
 * leaves: messages and their order, the current turn, drafts, notices, connection flags and
 * reported row changes. The fixture connects first, so a test starts with one stream open and one
 * history page already requested. Requests go to a fake `client` that answers when the test says
 * so, which lets a test hold a request open while events arrive. Inner state is read through
 * `access`, and `settle` is used where the store does its work after the call has returned.
 */
#include "ConversationStoreTest.h"
#include "RowChangeMirror.h"

namespace tessary::test {
namespace {

class ConversationStoreEventsTest : public ConversationStoreTest {
protected:
    void SetUp() override
    {
        // Installed before connect(), so a reply announced during connecting would count too.
        // GoogleTest builds a new fixture object for each test, which is why the counter needs no
        // reset.
        store.onReplyArrival = [this] { ++replies; };
        connect();
    }
    int replies = 0;
};

TEST_F(ConversationStoreEventsTest, OneTurnFromSubmissionToFinalAnswer)
{
    // The client makes this id before anything is sent. It is the one link between the request,
    // the local draft and the server's later copy of the message.
    const QUuid turn = QUuid::createUuid();
    auto sent = startTask(store.send(QStringLiteral("Hello"), {}, turn, std::nullopt));
    ASSERT_EQ(client->submits.size(), 1u);
    client->submits[0]->resolve(ConversationReceipt{QStringLiteral("accepted")});
    ASSERT_TRUE(settle([&] { return sent.done(); }));
    // Accepting the request names no server turn, so the current turn stays empty until the
    // created event below brings t1.
    EXPECT_EQ(access.activityTurnID(), QString());

    deliver(turnEvent(QStringLiteral("agent.session.turn.created"), QStringLiteral("t1")));
    EXPECT_EQ(access.activityTurnID(), QStringLiteral("t1"));
    EXPECT_TRUE(access.requestAccepted());

    ConversationMessage echo =
        textMessage(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("Hello"), QStringLiteral("t1"));
    // Matches the echo to the draft, since its server id u1 says nothing about the request. With
    // the match the echo takes the draft's place and one row remains; without it the same text
    // would stand there twice.
    echo.clientTurnID = turn;
    deliver(messageEvent(echo));
    EXPECT_FALSE(access.pendingRequestInput());
    EXPECT_TRUE(access.drafts().isEmpty());
    ASSERT_EQ(store.messages().size(), 1u);
    EXPECT_EQ(store.messages()[0].id, QStringLiteral("u1"));
    EXPECT_EQ(store.messages()[0].delivery, ConversationDeliveryState::canonical);

    // Deltas carry the whole text so far and replace the stored copy.
    auto partial = textMessage(QStringLiteral("a1"), QStringLiteral("assistant"), QStringLiteral("Hi"),
                               QStringLiteral("t1"), QStringLiteral("in_progress"));
    deliver(messageEvent(partial, QStringLiteral("text_delta")));
    partial.content[0].text = QStringLiteral("Hi there");
    deliver(messageEvent(partial, QStringLiteral("text_delta")));
    // Two rows: u1 and a1. The second delta has the same id a1, so it neither adds a third row nor
    // appends to give "HiHi there".
    ASSERT_EQ(store.messages().size(), 2u);
    EXPECT_EQ(store.messages()[1].content[0].text, QStringLiteral("Hi there"));
    EXPECT_EQ(access.progress(), ConversationProgress::working);
    EXPECT_FALSE(store.showsTyping());

    // The finished reply is announced once, and a completed copy is never overwritten.
    deliver(messageEvent(finalAnswer(QStringLiteral("a1"), QStringLiteral("t1"), QStringLiteral("Hi there!"))));
    deliver(messageEvent(finalAnswer(QStringLiteral("a1"), QStringLiteral("t1"), QStringLiteral("changed"))));
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(store.messages()[1].content[0].text, QStringLiteral("Hi there!"));
    EXPECT_FALSE(access.waitingForReply());
    // The final answer alone ends the wait and marks t1 finished; the turn's own completed event
    // arrives only below.
    EXPECT_TRUE(store.finishedBrowserTurns().contains(QStringLiteral("t1")));

    // The count before the event is the baseline, so the check does not depend on how many pages
    // earlier steps asked for. A failed turn behaves differently, as the next test shows.
    const auto pages = client->pages.size();
    deliver(turnEvent(QStringLiteral("agent.session.turn.completed"), QStringLiteral("t1")));
    ASSERT_TRUE(access.turnResult());
    EXPECT_EQ(access.turnResult()->type, QStringLiteral("agent.session.turn.completed"));
    EXPECT_EQ(client->pages.size(), pages); // a completed turn schedules no refresh
    EXPECT_FALSE(store.notice());
}

// An ending for a turn the store does not know yet is kept under its turn id instead of being
// applied. Once a user message shows that t9 is the current turn, the kept ending is taken out,
// becomes the turn's result and sets the notice and the failed activity state.
TEST_F(ConversationStoreEventsTest, TerminalOfAnotherTurnWaitsUntilThatTurnIsKnown)
{
    deliver(turnEvent(QStringLiteral("agent.session.turn.failed"), QStringLiteral("t9")));
    EXPECT_FALSE(access.turnResult());
    EXPECT_EQ(access.reconnectTerminals().value(QStringLiteral("t9")), QStringLiteral("agent.session.turn.failed"));
    // The first page came from connecting, the second is this refresh. It stays unanswered for the
    // rest of the test, so what follows comes from the events alone.
    ASSERT_TRUE(settle([&] { return client->pages.size() == 2; })); // a failed turn refreshes history
    // No cursor means the newest page is asked for, not an earlier one.
    EXPECT_FALSE(client->pages[1]->after);

    deliver(messageEvent(
        textMessage(QStringLiteral("u9"), QStringLiteral("user"), QStringLiteral("q"), QStringLiteral("t9"))));
    EXPECT_EQ(access.activityTurnID(), QStringLiteral("t9"));
    ASSERT_TRUE(access.turnResult());
    EXPECT_EQ(access.turnResult()->type, QStringLiteral("agent.session.turn.failed"));
    EXPECT_TRUE(access.reconnectTerminals().isEmpty());
    EXPECT_EQ(store.notice(), QStringLiteral("Quibb could not finish this request."));
    EXPECT_EQ(store.activityState().lifecycle, QuibbActivityLifecycle::failed);
    EXPECT_EQ(store.activityState().label, QStringLiteral("Couldn\u2019t finish"));
}

// The two statuses are ranked, not simply last one wins: "ready" arriving after "connected" leaves
// "connected" in place.
TEST_F(ConversationStoreEventsTest, EnvironmentReadyNeverReplacesConnected)
{
    auto environment = [](const QString& status) {
        ConversationEvent e = typed(QStringLiteral("environment_state"));
        e.environment = ConversationEvent::Environment{status};
        return e;
    };
    deliver(environment(QStringLiteral("connected")));
    deliver(environment(QStringLiteral("ready")));
    EXPECT_EQ(access.environmentStatus(), QStringLiteral("connected"));

    // Without an environment the general path still applies what the event carries.
    ConversationEvent bare = typed(QStringLiteral("environment_state"));
    // The type still says environment_state, but the environment itself is unset. The event must
    // then not be swallowed by the environment handling: its activity is stored, and the known
    // status stays as it was.
    bare.activity = decodeJson<ConversationActivity>(
        QStringLiteral("{'id':'a1','turn_id':'t1','label':'Searching','status':'running','kind':'searching'}"));
    deliver(bare);
    EXPECT_EQ(store.activities().size(), 1u);
    EXPECT_EQ(access.environmentStatus(), QStringLiteral("connected"));
}

// The submission is never answered here, so the request is pending from start to end. A "ready" in
// that state has to drop what described the live turn without forgetting that a reply is still
// owed.
TEST_F(ConversationStoreEventsTest, ReadyWhileARequestIsPendingKeepsTheResultButClearsLiveState)
{
    const QUuid turn = QUuid::createUuid();
    startTask(store.send(QStringLiteral("Hello"), {}, turn, std::nullopt));
    deliver(turnEvent(QStringLiteral("agent.session.turn.created"), QStringLiteral("t1")));
    ConversationEvent activity = typed(QStringLiteral("activity"));
    activity.activity = decodeJson<ConversationActivity>(
        QStringLiteral("{'id':'a1','turn_id':'t1','label':'Reading','status':'running','kind':'reading'}"));
    deliver(activity);
    EXPECT_EQ(store.activityState().label, QStringLiteral("Reading\u2026"));

    // Clears the current turn and its progress, while the stored activity and the awaited client
    // turn survive. If the awaited turn were cleared as well, the store would no longer know which
    // request the coming reply belongs to.
    deliver(typed(QStringLiteral("ready")));
    EXPECT_EQ(access.activityTurnID(), QString());
    EXPECT_FALSE(access.progress());
    EXPECT_EQ(store.activities().size(), 1u);
    EXPECT_EQ(access.waitingForReply(), turn);
}

// One event carries both a failed session and a finished answer. The session is handled first and
// ends the processing of the event, so the answer does not reach the timeline.
TEST_F(ConversationStoreEventsTest, FailedSessionStopsStreamingAndSkipsTheRestOfTheEvent)
{
    ConversationEvent e = sessionEvent(QStringLiteral("s1"), QStringLiteral("failed"));
    // Turns the session event into one that would also add a1. Without a message on board, the
    // check for an empty timeline would hold whether or not the rest is skipped.
    e.type = QStringLiteral("message");
    e.message = finalAnswer(QStringLiteral("a1"), QStringLiteral("t1"));
    deliver(e);
    EXPECT_EQ(store.session()->status, QStringLiteral("failed"));
    EXPECT_TRUE(store.messages().empty());
    EXPECT_FALSE(access.hasStreamTask());
    EXPECT_FALSE(access.connectionRequested());
    EXPECT_FALSE(store.isConnected());
    EXPECT_EQ(store.errorMessage(), QStringLiteral("This chat couldn\u2019t reconnect."));
    EXPECT_EQ(store.activityState().lifecycle, QuibbActivityLifecycle::failed);

    // A failed chat is not reconnected by start.
    startTask(store.start(QStringLiteral("tok")));
    // Gives a stream that start might open time to appear. The count of 1 is the stream from
    // SetUp; start still records that a connection is wanted, although it opens none.
    settle();
    EXPECT_EQ(client->streams.size(), 1u);
    EXPECT_TRUE(access.connectionRequested());
}

// A draft is confirmed as soon as its echo arrives, but it is dropped only when the echo shows as
// many pictures as were sent. Here 2 of 3 confirms and keeps it, and 3 of 3 removes it.
TEST_F(ConversationStoreEventsTest, EchoWithFewerPicturesThanTheDraftConfirmsButKeepsIt)
{
    const QUuid turn = QUuid::createUuid();
    ConversationPreparedImage image;
    image.filename = QStringLiteral("a.jpg");
    startTask(store.send(QString(), {image, image, image}, turn, std::nullopt));
    ConversationMessage echo = message(QStringLiteral(
        "{'id':'u1','role':'user','turn_id':'t1','content':[{'type':'image','text':''},{'type':'image','text':''}],"
        "'attachments':[]}"));
    // The JSON above holds no client turn, so it is set by hand; it is what ties the echo to the
    // draft.
    echo.clientTurnID = turn;
    deliver(messageEvent(echo));
    EXPECT_TRUE(access.drafts().contains(turn));
    EXPECT_TRUE(access.confirmedDrafts().contains(turn));
    ASSERT_EQ(store.messages().size(), 1u);
    EXPECT_EQ(store.messages()[0].localAttachments.size(), 3u); // the draft lends its pictures

    // The third image entry brings the echo up to the draft's count. The same message u1 is
    // delivered again, the draft goes, and the message no longer borrows local pictures.
    echo.content.push_back(ConversationContent{QStringLiteral("image"), QString(), std::nullopt});
    deliver(messageEvent(echo));
    EXPECT_FALSE(access.drafts().contains(turn));
    EXPECT_FALSE(access.confirmedDrafts().contains(turn));
    EXPECT_TRUE(store.messages()[0].localAttachments.empty());
}

// An attachments event carries files together with the messages that show them. Those messages are
// merged by id: a1 is replaced in its place and a2 is added behind it.
TEST_F(ConversationStoreEventsTest, PublishedAttachmentsReplaceMessagesAndHideEarlierDownloads)
{
    deliver(messageEvent(finalAnswer(QStringLiteral("a1"), QStringLiteral("t1"))));
    EXPECT_EQ(replies, 1);
    ConversationEvent e = decodeJson<ConversationEvent>(QStringLiteral(
        "{'type':'attachments','attachments':[{'id':'f1','filename':'r.pdf','url':'u1'}],"
        "'messages':[{'id':'a1','role':'assistant','status':'completed','phase':'final_answer','turn_id':'t1',"
        "'content':[{'type':'output_text','text':'See "
        "file'}],'attachments':[{'id':'f1','filename':'r.pdf','url':'u1'}]},"
        "{'id':'a2','role':'assistant','status':'completed','turn_id':'t1','content':[{'type':'output_text','text':'"
        "More'}],'attachments':[]}]}"));
    deliver(e);
    ASSERT_EQ(store.messages().size(), 2u);
    // a1 was already completed, and a plain message event would have left such a copy alone, as
    // the first test shows. A publication may overwrite it, and the message is marked as coming
    // from one.
    EXPECT_EQ(store.messages()[0].content[0].text, QStringLiteral("See file"));
    EXPECT_TRUE(store.messages()[0].fromPublication);
    EXPECT_EQ(store.messages()[1].id, QStringLiteral("a2"));
    EXPECT_EQ(replies, 2); // a2 is new; a1 was announced before

    // Without attachments nothing of the event applies.
    ConversationEvent empty = e;
    // Unset, which is not the same as an empty list. The event still holds a message under the new
    // id a3, so a third row would appear if its messages were applied anyway.
    empty.attachments.reset();
    empty.messages->at(1).id = QStringLiteral("a3");
    deliver(empty);
    EXPECT_EQ(store.messages().size(), 2u);
}

// A request snapshot tells the store about a turn it may have missed. A running one becomes the
// current turn without a result, and an ended one also gets the result, the finished mark and the
// notice that a live ending would bring.
TEST_F(ConversationStoreEventsTest, RecoveredRequestBecomesTheCurrentTurnUnlessARequestIsPending)
{
    // Ends a different turn first, so that the checks below would notice if t0's ending were taken
    // for t1's.
    deliver(turnEvent(QStringLiteral("agent.session.turn.completed"), QStringLiteral("t0")));
    ConversationEvent snapshot = typed(QStringLiteral("request_snapshot"));
    snapshot.latestRequest = ConversationRequest{QStringLiteral("t1"), QStringLiteral("in_progress")};
    deliver(snapshot);
    EXPECT_EQ(access.activityTurnID(), QStringLiteral("t1"));
    EXPECT_FALSE(access.turnResult());
    EXPECT_FALSE(store.finishedBrowserTurns().contains(QStringLiteral("t1")));

    // The status is turned into the matching event type: "cancelled" gives
    // "agent.session.turn.cancelled", the same form a live ending has.
    snapshot.latestRequest = ConversationRequest{QStringLiteral("t2"), QStringLiteral("cancelled")};
    deliver(snapshot);
    ASSERT_TRUE(access.turnResult());
    EXPECT_EQ(access.turnResult()->type, QStringLiteral("agent.session.turn.cancelled"));
    EXPECT_TRUE(store.finishedBrowserTurns().contains(QStringLiteral("t2")));
    EXPECT_EQ(store.notice(), QStringLiteral("This request was stopped."));

    // Leaves a request of this client unanswered. While it is pending, a recovered turn might
    // belong to something else, so t3 is not taken over and the current turn stays empty.
    startTask(store.send(QStringLiteral("next"), {}, QUuid::createUuid(), std::nullopt));
    snapshot.latestRequest = ConversationRequest{QStringLiteral("t3"), QStringLiteral("in_progress")};
    deliver(snapshot);
    EXPECT_EQ(access.activityTurnID(), QString());
}

// Place in the timeline follows the output index, not the time of arrival: with 1 and 3 present,
// index 2 goes between them. m0 is given no index and stays where it arrived, at the end, despite
// its name.
TEST_F(ConversationStoreEventsTest, ItemsOfOneTurnAreOrderedByOutputIndex)
{
    auto placed = [&](const QString& id, qint64 index) {
        ConversationEvent e = messageEvent(textMessage(id, QStringLiteral("assistant"), QStringLiteral("x"),
                                                       QStringLiteral("t1"), QStringLiteral("in_progress")),
                                           QStringLiteral("text_delta"));
        e.outputIndex = index;
        deliver(e);
    };
    placed(QStringLiteral("m1"), 1);
    placed(QStringLiteral("m3"), 3);
    placed(QStringLiteral("m2"), 2);
    deliver(messageEvent(textMessage(QStringLiteral("m0"), QStringLiteral("assistant"), QStringLiteral("y"))));
    EXPECT_EQ(store.itemOrder(), (std::vector<QString>{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"),
                                                       QStringLiteral("m0")}));
}

// A connection error marks the store interrupted and disconnected but keeps the loaded history and
// the open stream. The next "ready" on that stream undoes both flags, and the count of 1 shows
// that no second stream was opened.
TEST_F(ConversationStoreEventsTest, ConnectionErrorKeepsReadingTheSameStreamUntilReady)
{
    deliver(typed(QStringLiteral("connection_error")));
    EXPECT_TRUE(access.interrupted());
    EXPECT_FALSE(store.isConnected());
    EXPECT_TRUE(store.hasLoadedInitialHistory());
    deliver(typed(QStringLiteral("ready")));
    EXPECT_TRUE(store.isConnected());
    EXPECT_FALSE(access.interrupted());
    EXPECT_EQ(client->streams.size(), 1u);
}

// Whether a reply is announced depends on the event type as well as on the message: the same
// finished answer counts when it arrives as a message event. As a delta it is stored without a
// signal.
TEST_F(ConversationStoreEventsTest, FinishedReplyOnADeltaIsNotAnnounced)
{
    deliver(messageEvent(finalAnswer(QStringLiteral("a1"), QStringLiteral("t1")), QStringLiteral("text_delta")));
    EXPECT_EQ(replies, 0);
    ASSERT_EQ(store.messages().size(), 1u);
}

// Keeps copies of both lists up to date from the rowsChanged signal alone, the way a list view
// would, and compares them after each kind of update. An update that is not reported, or reported
// with the wrong rows, leaves a copy behind.
TEST_F(ConversationStoreEventsTest, RowChangesLetAListFollowTheTimelineAndADeltaTouchesOneRow)
{
    using Field = ConversationStore::Field;
    // The copies must be taken before any event is delivered, because a row change describes a
    // step from the previous state and cannot repair a wrong start.
    std::vector<ConversationMessage> messages = store.messages();
    std::vector<QString> order = store.itemOrder();
    std::vector<std::pair<Field, RowChange>> reported;
    QObject::connect(&store, &ConversationStore::rowsChanged, [&](Field field, RowChange change) {
        reported.emplace_back(field, change);
        // Messages and item order are reported separately, each with its own rows. The store's
        // list is read during the signal, so it must already contain the change that is being
        // reported.
        if (field == Field::messages)
            applyRowChange(messages, change, store.messages());
        else
            applyRowChange(order, change, store.itemOrder());
    });
    const auto follows = [&] { return messages == store.messages() && order == store.itemOrder(); };

    deliver(messageEvent(
        textMessage(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("Hi"), QStringLiteral("t1"))));
    ConversationMessage reply = textMessage(QStringLiteral("a1"), QStringLiteral("assistant"), QStringLiteral("He"),
                                            QStringLiteral("t1"), QStringLiteral("in_progress"));
    deliver(messageEvent(reply, QStringLiteral("text_delta")));
    EXPECT_TRUE(follows());

    // A delta changes its message's row and nothing else.
    reported.clear();
    reply.content[0].text = QStringLiteral("Hello");
    deliver(messageEvent(reply, QStringLiteral("text_delta")));
    using Kind = RowChange::Kind;
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, Field::messages);
    // u1 is row 0 and a1 row 1. No change of the item order is reported, because a1 already has
    // its place there.
    EXPECT_EQ(reported[0].second, (RowChange{Kind::changed, 1, 1}));
    EXPECT_TRUE(follows());

    // A newest page that completes the reply and brings one more, with the paging cursor.
    ConversationPage page = makePage(
        {textMessage(QStringLiteral("u2"), QStringLiteral("user"), QStringLiteral("More"), QStringLiteral("t2")),
         finalAnswer(QStringLiteral("a1"), QStringLiteral("t1"), QStringLiteral("Hello!")),
         textMessage(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("Hi"), QStringLiteral("t1"))});
    // Without these two values there would be nothing for loadOlder below to ask for. The refresh
    // is a reset pass, the kind that takes over the page's cursor.
    page.lastID = QStringLiteral("u1");
    page.hasMore = true;
    auto refreshed = startTask(store.refresh(true));
    lastPage()->resolve(page);
    ASSERT_TRUE(settle([&] { return refreshed.done(); }));
    EXPECT_EQ(store.messages().size(), 3u);
    EXPECT_TRUE(follows());

    // An earlier page goes in front.
    auto older = startTask(store.loadOlder());
    ConversationPage earlier =
        makePage({textMessage(QStringLiteral("a0"), QStringLiteral("assistant"), QStringLiteral("Old")),
                  textMessage(QStringLiteral("u0"), QStringLiteral("user"), QStringLiteral("Old?"))});
    lastPage()->resolve(earlier);
    ASSERT_TRUE(settle([&] { return older.done(); }));
    // Pages list the newest message first, so a0 and u0 are turned round and u0 becomes the first
    // row.
    EXPECT_EQ(store.messages().front().id, QStringLiteral("u0"));
    EXPECT_TRUE(follows());

    // Published files replace a stored message and add another.
    deliver(decodeJson<ConversationEvent>(QStringLiteral(
        "{'type':'attachments','attachments':[{'id':'f1','filename':'r.pdf','url':'u1'}],"
        "'messages':[{'id':'a1','role':'assistant','status':'completed','turn_id':'t1','content':[],"
        "'attachments':[{'id':'f1','filename':'r.pdf','url':'u1'}]},"
        "{'id':'a3','role':'assistant','status':'completed','turn_id':'t2','content':[],'attachments':[]}]}")));
    EXPECT_EQ(store.messages().back().id, QStringLiteral("a3"));
    EXPECT_TRUE(follows());

    // Clearing has to be reported like any other change, or a list that follows the signal would
    // keep showing the old rows.
    store.reset();
    EXPECT_TRUE(store.messages().empty());
    EXPECT_TRUE(follows());
}

} // namespace
} // namespace tessary::test
