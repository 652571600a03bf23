/*
 * Follows a message from send through draft, submission and receipt, and a cancel from request to
 * confirmation. A draft is filed under its client turn identifier, which ties together the shown
 * message, the submission, a retry and the server's own copy. The test chooses when a submission
 * succeeds or fails and whether an echo, a page or a reset comes first, since that order decides
 * what the user sees and what send returns.
 */
#include "ConversationStoreTest.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary::test {
namespace {

class ConversationStoreSendingTest : public ConversationStoreTest {
protected:
    // connect already uses pages[0], so a history reload caused by a test appears as pages[1] and
    // a page count of 1 means no reload.
    void SetUp() override { connect(); }

    // Finds a message by client turn, or returns null. The pointer leads into the store's message
    // list, so look it up again after a step that may change the list.
    const ConversationMessage* shown(const QUuid& turn) const
    {
        for (const auto& m : store.messages()) {
            if (m.clientTurnID == turn)
                return &m;
        }
        return nullptr;
    }
};

TEST_F(ConversationStoreSendingTest, TextLimitAndEmptinessAreCheckedBeforeAnyDraft)
{
    struct Case {
        QString text;
        std::size_t images;
        bool sent;
    };
    // Lies outside the basic plane and takes two UTF-16 units in a QString: 3999 + 2 = 4001, one
    // over the limit of 4000, although a reader would count 4000 characters.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    // Blank text is refused by itself but accepted with an image; it is then submitted as an empty
    // string because send trims.
    const std::vector<Case> cases{
        {QString(4000, u'a'), 0, true},           {QString(4001, u'a'), 0, false},
        {QString(3999, u'a') + astral, 0, false}, // the emoji counts as two units
        {QStringLiteral(" \n\t "), 0, false},     {QStringLiteral(" \n\t "), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        const auto submitsBefore = client->submits.size();
        const QUuid turn = QUuid::createUuid();
        auto result =
            startTask(store.send(c.text, std::vector<ConversationPreparedImage>(c.images), turn, std::nullopt));
        EXPECT_EQ(client->submits.size(), submitsBefore + (c.sent ? 1 : 0));
        EXPECT_EQ(access.drafts().contains(turn), c.sent);
        if (c.sent) {
            EXPECT_EQ(client->submits.back()->text, c.text.trimmed());
            const auto pagesBefore = client->pages.size();
            // Failing the submission and answering the reload that follows lets send finish, so
            // the next case starts with nothing in flight.
            client->submits.back()->fail(APIError::networkError(ErrorValue{}));
            ASSERT_TRUE(settle([&] { return client->pages.size() == pagesBefore + 1; }));
            client->pages.back()->resolve(makePage({}));
            ASSERT_TRUE(settle([&] { return result.done(); }));
        } else {
            // A refusal completes within the call with false; no settling is needed.
            EXPECT_TRUE(result.done());
            EXPECT_FALSE(result.value());
        }
    }
}

// The trimmed draft is visible as soon as send is called, under the upper-case form of its turn
// identifier and without a server turn. During the submission the user may go on editing but
// cannot send.
TEST_F(ConversationStoreSendingTest, AcceptedDraftIsShownAcceptedWithoutReload)
{
    const QUuid turn = QUuid::createUuid();
    auto sent = startTask(store.send(QStringLiteral("  Hello  "), {}, turn, std::nullopt));
    const ConversationMessage* draft = shown(turn);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->id, uuidUpper(turn));
    EXPECT_EQ(draft->turnID, QString());
    EXPECT_EQ(draft->content[0].text, QStringLiteral("Hello"));
    EXPECT_EQ(draft->delivery, ConversationDeliveryState::sending);
    EXPECT_TRUE(store.isSending());
    EXPECT_FALSE(store.canSend());
    EXPECT_TRUE(store.canEdit());

    client->submits[0]->resolve(ConversationReceipt{QStringLiteral("ok")});
    ASSERT_TRUE(settle([&] { return sent.done(); }));
    EXPECT_TRUE(sent.value());
    EXPECT_EQ(shown(turn)->delivery, ConversationDeliveryState::accepted);
    // The stored draft still says sending while the shown message says accepted, so read the state
    // from messages, not from the draft.
    EXPECT_EQ(access.drafts().value(turn).delivery, ConversationDeliveryState::sending);
    EXPECT_FALSE(store.isSending());
    EXPECT_EQ(client->pages.size(), 1u);

    // The same identifier sends the stored draft again, ignoring the new text.
    auto again = startTask(store.send(QStringLiteral("other"), {}, turn, std::nullopt));
    ASSERT_EQ(client->submits.size(), 2u);
    EXPECT_EQ(client->submits[1]->text, QStringLiteral("Hello"));
    EXPECT_EQ(client->submits[1]->clientTurnID, turn);
}

// With images, a receipt is not the end: history is read again and send completes only after that
// page, unlike a plain text message.
TEST_F(ConversationStoreSendingTest, AcceptedImagesReloadHistoryWithoutReset)
{
    auto sent = startTask(store.send(QStringLiteral("pic"), std::vector<ConversationPreparedImage>(1),
                                     QUuid::createUuid(), std::nullopt));
    client->submits[0]->resolve(ConversationReceipt{QStringLiteral("ok")});
    ASSERT_TRUE(settle([&] { return client->pages.size() == 2; }));
    EXPECT_FALSE(sent.done());
    client->pages[1]->resolve(makePage({}));
    ASSERT_TRUE(settle([&] { return sent.done(); }));
    EXPECT_TRUE(sent.value());
}

// A failed submission may still have reached the server, so the draft becomes uncertain and
// history is read to look for it. The page here lacks the message, and the draft stays uncertain
// until a retry.
TEST_F(ConversationStoreSendingTest, FailedDeliveryTurnsUncertainAndRetrySendsTheSameTurn)
{
    const QUuid turn = QUuid::createUuid();
    auto sent = startTask(store.send(QStringLiteral("Hello"), {}, turn, std::nullopt));
    client->submits[0]->fail(APIError::networkError(ErrorValue{}));
    ASSERT_TRUE(settle([&] { return client->pages.size() == 2; }));
    EXPECT_EQ(shown(turn)->delivery, ConversationDeliveryState::uncertain);
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Delivery is unconfirmed. Refresh or retry the same message."));
    EXPECT_FALSE(access.waitingForReply());
    EXPECT_TRUE(store.isCheckingDelivery()); // a refresh runs
    client->pages[1]->resolve(makePage({}));
    ASSERT_TRUE(settle([&] { return sent.done(); }));
    EXPECT_FALSE(sent.value());
    EXPECT_FALSE(store.isCheckingDelivery());
    EXPECT_EQ(shown(turn)->delivery, ConversationDeliveryState::uncertain); // the page did not hold it

    auto retried = startTask(store.retry(turn));
    EXPECT_EQ(shown(turn)->delivery, ConversationDeliveryState::sending);
    ASSERT_EQ(client->submits.size(), 2u);
    // The retry keeps the identifier and the stored text, so the message does not gain a second
    // identity.
    EXPECT_EQ(client->submits[1]->clientTurnID, turn);
    EXPECT_EQ(client->submits[1]->text, QStringLiteral("Hello"));
    client->submits[1]->resolve(ConversationReceipt{QStringLiteral("ok")});
    ASSERT_TRUE(settle([&] { return retried.done(); }));
    EXPECT_TRUE(retried.value());

    // An identifier without a draft gives false at once.
    auto unknown = startTask(store.retry(QUuid::createUuid()));
    EXPECT_FALSE(unknown.value());
}

TEST_F(ConversationStoreSendingTest, FailureAfterTheServerEchoedKeepsTheDraftQuiet)
{
    const QUuid turn = QUuid::createUuid();
    auto sent = startTask(store.send(QString(), std::vector<ConversationPreparedImage>(2), turn, std::nullopt));
    ConversationMessage echo = message(QStringLiteral(
        "{'id':'u1','role':'user','turn_id':'t1','content':[{'type':'image','text':''}],'attachments':[]}"));
    echo.clientTurnID = turn;
    // The echo has to arrive before the failure. It confirms the draft, so the later network error
    // shows no message and does not make the draft uncertain, though send still reloads history
    // and returns false.
    deliver(messageEvent(echo));
    ASSERT_TRUE(access.confirmedDrafts().contains(turn));

    client->submits[0]->fail(APIError::networkError(ErrorValue{}));
    ASSERT_TRUE(settle([&] { return client->pages.size() == 2; }));
    EXPECT_FALSE(store.errorMessage());
    EXPECT_EQ(access.drafts().value(turn).delivery, ConversationDeliveryState::sending);
    client->pages[1]->resolve(makePage({}));
    ASSERT_TRUE(settle([&] { return sent.done(); }));
    EXPECT_FALSE(sent.value());
}

// The receipt reports success but belongs to a chat that has been cleared: send returns false and
// the acceptance is not recorded.
TEST_F(ConversationStoreSendingTest, AResetWhileSubmittingDropsTheAnswer)
{
    auto sent = startTask(store.send(QStringLiteral("Hello"), {}, QUuid::createUuid(), std::nullopt));
    store.reset();
    client->submits[0]->resolve(ConversationReceipt{QStringLiteral("ok")});
    ASSERT_TRUE(settle([&] { return sent.done(); }));
    EXPECT_FALSE(sent.value());
    EXPECT_FALSE(access.requestAccepted());
    EXPECT_TRUE(store.messages().empty());
}

TEST_F(ConversationStoreSendingTest, CanonicalCopyAndRestoredDraftsAreNotSentTwice)
{
    const QUuid turn = QUuid::createUuid();
    ConversationMessage copy = textMessage(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("hi"));
    copy.clientTurnID = turn;
    deliver(messageEvent(copy));
    // The server's copy already carries this turn, so send reports true without submitting.
    auto sent = startTask(store.send(QStringLiteral("hi"), {}, turn, std::nullopt));
    EXPECT_TRUE(sent.value());
    EXPECT_TRUE(client->submits.empty());

    store.restorePending(QStringLiteral("again"), {}, turn, std::nullopt); // a message carries it
    EXPECT_TRUE(access.drafts().isEmpty());
    const QUuid lost = QUuid::createUuid();
    // A restored draft keeps its surrounding spaces, whereas send trims them. It is shown as
    // uncertain and is not submitted by itself.
    store.restorePending(QStringLiteral(" exact "), {}, lost, std::nullopt);
    ASSERT_TRUE(shown(lost));
    EXPECT_EQ(shown(lost)->delivery, ConversationDeliveryState::uncertain);
    EXPECT_EQ(shown(lost)->content[0].text, QStringLiteral(" exact "));
    EXPECT_TRUE(client->submits.empty());
}

TEST_F(ConversationStoreSendingTest, CancelSettlesOnceTheSessionStopsRunning)
{
    deliver(sessionEvent(QStringLiteral("s1"), QStringLiteral("in_progress")));
    auto cancelled = startTask(store.cancel());
    EXPECT_TRUE(store.isCancelling());
    EXPECT_EQ(store.notice(), QStringLiteral("Stopping\u2026"));
    EXPECT_FALSE(store.canSend());
    // A second cancel while the first is running sends no request.
    startTask(store.cancel());
    ASSERT_EQ(client->cancels.size(), 1u);

    // The receipt confirms the request, not the stop. Cancelling lasts until the session itself
    // reports that it is no longer in progress, here with idle.
    client->cancels[0]->resolve(ConversationReceipt{QStringLiteral("ok")});
    ASSERT_TRUE(settle([&] { return cancelled.done(); }));
    EXPECT_TRUE(store.isCancelling()); // still running on the server
    EXPECT_EQ(store.activityState().lifecycle, QuibbActivityLifecycle::stopping);

    deliver(sessionEvent(QStringLiteral("s1"), QStringLiteral("idle")));
    EXPECT_FALSE(store.isCancelling());
    EXPECT_EQ(store.notice(), QStringLiteral("Quibb is no longer working."));
}

// A failed cancel clears the stopping notice and allows another attempt. That attempt gets a fresh
// request identifier, unlike a message retry, which keeps its own.
TEST_F(ConversationStoreSendingTest, UnconfirmedCancelShowsTheError)
{
    auto cancelled = startTask(store.cancel());
    const QUuid firstRequest = client->cancels[0]->clientRequestID;
    client->cancels[0]->fail(APIError::httpError(500, QStringLiteral("no")));
    ASSERT_TRUE(settle([&] { return cancelled.done(); }));
    EXPECT_FALSE(store.isCancelling());
    EXPECT_FALSE(store.notice());
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Stop could not be confirmed. Try again."));
    startTask(store.cancel());
    EXPECT_NE(client->cancels[1]->clientRequestID, firstRequest);
}

} // namespace
} // namespace tessary::test
