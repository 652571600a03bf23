/*
 * Checks what ConversationClient does by itself for calls an implementation leaves out.
 * MinimalClient answers the required calls with fixed values and records submitted turns, and the
 * test calls it through the base class so that the inherited fallbacks run. The helpers turn a
 * coroutine's thrown APIError into a value that can be compared.
 */
#include "TessaryCore/net/ConversationClient.h"
#include "TessaryCore/net/APIError.h"

#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Supplies only the calls every implementation must have, and records turn submissions.
class MinimalClient : public ConversationClient {
public:
    using ConversationClient::submitTurn;

    // The count and the text show whether the longer submitTurn, the one with a context, was
    // passed on to the override below.
    int submissions = 0;
    QString lastText;

    QCoro::Task<ConversationSession> conversationSession(QString) override { co_return ConversationSession{"s", {}}; }
    QCoro::Task<ConversationPage> conversationPage(QString, std::optional<QString>) override
    {
        co_return ConversationPage{};
    }
    QCoro::AsyncGenerator<ConversationEvent> conversationEvents(QString, CancellationToken) override
    {
        co_yield ConversationEvent{QStringLiteral("connected")};
    }
    QCoro::Task<ConversationReceipt> submitTurn(QString, QUuid, QString text,
                                                std::vector<ConversationPreparedImage>) override
    {
        ++submissions;
        lastText = text;
        co_return ConversationReceipt{QStringLiteral("accepted")};
    }
    QCoro::Task<ConversationReceipt> cancelTurn(QString, QUuid) override
    {
        co_return ConversationReceipt{QStringLiteral("cancelled")};
    }
};

// runTask waits for the task to return; a failure is caught inside the coroutine.
template <typename T>
QCoro::Task<std::optional<APIError>> failureOf(QCoro::Task<T> task)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame until the await is
    // over.
    try {
        co_await std::move(task);
    } catch (const APIError& error) {
        co_return error;
    }
    co_return std::nullopt;
}

// Runs the task to its end and returns the APIError it threw. An exception of another type is not
// caught here.
template <typename T>
APIError failure(QCoro::Task<T>&& task)
{
    const std::optional<APIError> error = test::runTask(failureOf(std::move(task)));
    if (!error) {
        // ADD_FAILURE marks the test as failed but does not leave the function, so some error
        // still has to be returned.
        ADD_FAILURE() << "the call did not fail";
        return APIError::unauthorized();
    }
    return *error;
}

} // namespace

TEST(ConversationClient, FallbacksOfOptionalCalls)
{
    MinimalClient client;
    ConversationClient& protocol = client;

    EXPECT_FALSE(test::runTask(protocol.conversationSnapshot("token")));

    // A client that cannot reset reports it as status 501 with a readable body, not as a silent
    // success.
    const APIError reset = failure(protocol.resetConversation("token", "s"));
    EXPECT_EQ(reset.kind(), APIError::Kind::httpError);
    EXPECT_EQ(reset.statusCode(), 501);
    EXPECT_EQ(reset.body(), "Could not start a new chat.");

    // Without a context the longer call falls back to the plain one, so the turn is submitted once
    // with its text.
    const auto receipt = test::runTask(protocol.submitTurn("token", QUuid::createUuid(), "hello", {}, std::nullopt));
    EXPECT_EQ(receipt.status, "accepted");
    EXPECT_EQ(client.submissions, 1);
    EXPECT_EQ(client.lastText, "hello");

    QuibbHandoff context;
    context.question = QStringLiteral("q");
    context.title = QStringLiteral("t");
    // With a context the fallback refuses, because the plain call has no place for it and the
    // question would go out without it.
    EXPECT_EQ(failure(protocol.submitTurn("token", QUuid::createUuid(), "hello", {}, context)).kind(),
              APIError::Kind::invalidURL);
    EXPECT_EQ(client.submissions, 1); // nothing sent
}
