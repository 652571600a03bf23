#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/AssistantNumberClient.h"
#include "tests/support/RunTask.h"

#include <QCoroSignal>

#include <gtest/gtest.h>

#include <deque>

using namespace tessary;
using tessary::test::runTask;

namespace {

class Gate : public QObject {
    Q_OBJECT
public:
    int held = 0;
    QCoro::Task<> pass(bool hold)
    {
        if (!hold)
            co_return;
        ++held;
        co_await qCoro(this, &Gate::opened);
    }
    void open() { emit opened(); }
signals:
    void opened();
};

AssistantNumber number(const char* status, bool available = true)
{
    return AssistantNumber{available, QString::fromLatin1(status), QStringLiteral("+15550001111"),
                           QStringLiteral("enabled")};
}

// Answers in order; an absent answer is a failure. A held answer waits for the gate.
class FakeNumbers : public AssistantNumberClient {
public:
    std::deque<std::optional<AssistantNumber>> answers;
    bool postFails = false;
    bool holdGets = false;
    bool holdPost = false;
    int gets = 0;
    int posts = 0;
    Gate gate;

    QCoro::Task<AssistantNumber> assistantNumber(QString) override
    {
        ++gets;
        std::optional<AssistantNumber> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_await gate.pass(holdGets);
        if (!answer)
            throw APIError::httpError(500, QStringLiteral("down"));
        co_return AssistantNumber(*answer);
    }
    QCoro::Task<> enableNumber(QString) override
    {
        ++posts;
        co_await gate.pass(holdPost);
        if (postFails)
            throw APIError::httpError(500, QStringLiteral("down"));
    }
    QCoro::Task<> disableNumber(QString) override { co_return; }
    QCoro::Task<> releaseNumber(QString, QString) override { co_return; }
};

const QString token = QStringLiteral("tok");

} // namespace

TEST(SmsNumberStore, LoadsKeepTheNewestAndTheAccount)
{
    FakeNumbers api;
    NativeSMSNumberStore store(api);
    api.answers = {number("connected")};
    runTask(store.load(token));
    EXPECT_EQ(store.summary(), number("connected"));

    // A failed load keeps the summary and shows the failure.
    api.answers = {std::nullopt};
    runTask(store.load(token));
    EXPECT_EQ(store.summary(), number("connected"));
    EXPECT_EQ(store.error(), QString::fromLatin1(NativeSMSNumberStore::loadFailedText));

    // Of two loads in flight only the second one's answer counts, whichever lands first.
    api.holdGets = true;
    api.answers = {number("release_pending"), number("disable_pending")};
    auto first = store.load(token);
    auto second = store.load(token);
    api.holdGets = false;
    api.gate.open();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(store.summary(), number("disable_pending"));
    EXPECT_FALSE(store.error());

    // Signing out empties the store and sends nothing.
    const int gets = api.gets;
    const qint64 revision = store.revision();
    runTask(store.load(std::nullopt));
    EXPECT_EQ(api.gets, gets);
    EXPECT_GT(store.revision(), revision);
    EXPECT_FALSE(store.summary());
    EXPECT_FALSE(store.account());

    // A cancelled load changes nothing.
    CancellationToken cancel;
    api.holdGets = true;
    api.answers = {number("connected")};
    auto cancelled = store.load(token, cancel);
    cancel.cancel();
    api.holdGets = false;
    api.gate.open();
    runTask(std::move(cancelled));
    EXPECT_FALSE(store.summary());
}

TEST(SmsNumberStore, EnableGuardsSendNothing)
{
    struct Case {
        const char* name;
        AssistantNumber summary;
        bool withError;
    };
    const Case cases[] = {
        {"connected", number("connected"), false},
        {"disable pending", number("disable_pending"), false},
        {"provisioning unknown", number("provisioning_unknown"), false},
        {"release pending", number("release_pending"), false},
        {"not available", number("disabled", false), false},
        {"an error is shown", number("disabled"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNumbers api;
        NativeSMSNumberStore store(api);
        api.answers = {c.summary};
        runTask(store.load(token));
        if (c.withError) {
            api.answers = {std::nullopt};
            runTask(store.load(token));
        }
        runTask(store.enable(token));
        EXPECT_EQ(api.posts, 0);
    }
    FakeNumbers api;
    NativeSMSNumberStore store(api);
    api.answers = {number("disabled")};
    runTask(store.load(token));
    runTask(store.enable(QStringLiteral("another token")));
    EXPECT_EQ(api.posts, 0);
}

TEST(SmsNumberStore, EnableConfirmsWithAReload)
{
    struct Case {
        const char* name;
        bool postFails;
        std::optional<AssistantNumber> confirmation;
        std::optional<AssistantNumber> summary;
        std::optional<QString> error;
    };
    const QString confirmFailed = QString::fromLatin1(NativeSMSNumberStore::confirmFailedText);
    AssistantNumber activating = number("connected");
    activating.smsReadiness = QStringLiteral("activating");
    const Case cases[] = {
        {"posted, still activating", false, activating, activating, std::nullopt},
        {"post failed, yet connected", true, number("connected"), number("connected"), std::nullopt},
        {"post failed, not connected", true, number("disabled"), number("disabled"), confirmFailed},
        {"confirmation failed", false, std::nullopt, number("disabled"), confirmFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNumbers api;
        NativeSMSNumberStore store(api);
        api.answers = {number("disabled"), c.confirmation};
        api.postFails = c.postFails;
        runTask(store.load(token));
        runTask(store.enable(token));
        EXPECT_EQ(api.posts, 1);
        EXPECT_EQ(store.summary(), c.summary);
        EXPECT_EQ(store.error(), c.error);
        EXPECT_FALSE(store.busy());
    }
}

TEST(SmsNumberStore, AResetDuringActivationDropsItsOutcome)
{
    FakeNumbers api;
    NativeSMSNumberStore store(api);
    api.answers = {number("disabled"), number("connected")};
    runTask(store.load(token));
    api.holdPost = true;
    auto enabling = store.enable(token);
    EXPECT_TRUE(store.busy());
    runTask(store.load(token)); // skipped while activating
    EXPECT_EQ(api.gets, 1);
    store.reset();
    EXPECT_FALSE(store.busy());
    api.gate.open();
    runTask(std::move(enabling));
    EXPECT_FALSE(store.summary());
    EXPECT_FALSE(store.busy());
    EXPECT_EQ(api.gets, 1) << "a stale activation confirms nothing";
}

#include "SmsNumberStoreTest.moc"
