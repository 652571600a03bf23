/*
 * Drives one secret through reveal, hide, copy, failure and late answers against a fake client.
 * The client holds each request until the test answers or fails it, so a test can act while the
 * secret is busy. Results arrive through the event loop, which is why tests wait or pump events
 * before they look at the value, the error or the clipboard.
 */
#include "TessaryCore/vault/NativeVaultSecret.h"
#include "tests/core/vault/FakeVaultClient.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

const QString item = QStringLiteral("5B1D3E0A-1111-4222-8333-944455556666");
const QString field = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

class VaultSecretTest : public ::testing::Test {
public:
    // Runs before the fixture's members are destroyed, so requests a test left open are dealt with
    // while the secret and the clipboard still exist.
    void TearDown() override { client.settleAll(); }

    void start(bool copy)
    {
        // The last argument reads the member when it is called, not when the load starts, so a
        // test can end the session while a request is open.
        secret.load(item, field, QStringLiteral("tok"), copy, client, [this] { return current; });
    }
    void settle()
    {
        // Used where nothing is expected to change, so there is no condition to wait for; a few
        // rounds give a stray result the chance to show up.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    FakeVaultClient client;
    std::vector<QString> clipboard;
    bool current = true;
    // Declared last and so destroyed first, because its callback writes to the clipboard vector
    // above.
    NativeVaultSecret secret{[this](const QString& v) { clipboard.push_back(v); }};
};

TEST_F(VaultSecretTest, RevealShowsTheValueOnceAndASecondRevealHidesIt)
{
    start(false);
    start(false); // a second tap while the first runs sends nothing
    ASSERT_EQ(client.reveals.size(), 1u);
    EXPECT_EQ(client.reveals[0].get<0>(), item); // sent as received, upper case kept
    client.reveals[0].answer(QStringLiteral("hunter2"));
    ASSERT_TRUE(waitUntil([&] { return !secret.busy(); }));
    EXPECT_EQ(secret.value(), QStringLiteral("hunter2"));
    EXPECT_TRUE(clipboard.empty());

    const qint64 generation = secret.generation();
    start(false);
    EXPECT_FALSE(secret.value());
    EXPECT_GT(secret.generation(), generation);
    EXPECT_EQ(client.reveals.size(), 1u);
}

TEST_F(VaultSecretTest, CopyingAShownValueSendsNothingAndAHiddenOneStaysHidden)
{
    start(false);
    client.reveals[0].answer(QStringLiteral("shown"));
    ASSERT_TRUE(waitUntil([&] { return !secret.busy(); }));
    // The value is already shown, so the copy finishes inside the call and needs no waiting.
    start(true);
    EXPECT_EQ(client.reveals.size(), 1u);
    EXPECT_EQ(clipboard, std::vector<QString>{QStringLiteral("shown")});
    EXPECT_TRUE(secret.copied());

    secret.clear();
    start(true);
    client.reveals[1].answer(QStringLiteral("fetched"));
    ASSERT_TRUE(waitUntil([&] { return !secret.busy(); }));
    EXPECT_EQ(clipboard.back(), u"fetched");
    EXPECT_TRUE(secret.copied());
    EXPECT_FALSE(secret.value()); // a value fetched for copying is never kept
}

TEST_F(VaultSecretTest, FailuresSayWhatWasAttemptedAndANewAttemptClearsThem)
{
    for (const bool copy : {false, true}) {
        start(copy);
        client.reveals.back().failStatus(500);
        ASSERT_TRUE(waitUntil([&] { return !secret.busy(); }));
        EXPECT_EQ(secret.error(), copy ? NativeVaultSecret::copyFailed() : NativeVaultSecret::revealFailed());
    }
    // The old error goes as soon as the new attempt starts, before any answer.
    start(false);
    EXPECT_FALSE(secret.error());
}

TEST_F(VaultSecretTest, LateAnswersLeaveNoTrace)
{
    struct Case {
        const char* name;
        std::function<void(VaultSecretTest&)> meanwhile;
        // Clearing ends the busy state at once. A changed session is noticed when the answer
        // arrives, so the secret stays busy until then.
        bool busyAtOnce;
    } cases[] = {
        {"cleared", [](VaultSecretTest& t) { t.secret.clear(); }, false},
        {"session changed", [](VaultSecretTest& t) { t.current = false; }, true},
    };
    for (const bool copy : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The previous round may have left the session ended, so both the flag and the secret
            // are reset first.
            current = true;
            secret.clear();
            start(copy);
            c.meanwhile(*this);
            EXPECT_EQ(secret.busy(), c.busyAtOnce);
            client.reveals.back().answer(QStringLiteral("late"));
            settle();
            EXPECT_FALSE(secret.value());
            EXPECT_FALSE(secret.error());
            EXPECT_FALSE(secret.copied());
            EXPECT_FALSE(secret.busy());
            EXPECT_TRUE(clipboard.empty());
        }
}

TEST_F(VaultSecretTest, IdsThatAreNotUUIDsFailWithoutARequest)
{
    secret.load(QStringLiteral("abc"), field, QStringLiteral("tok"), false, client, [] { return true; });
    settle();
    // The same id as the valid one but without hyphens: 32 hex digits alone are not accepted.
    secret.load(item, QStringLiteral("0f9ea6a6c3133e594c286efe3b064325"), QStringLiteral("tok"), false, client,
                [] { return true; });
    settle();
    EXPECT_TRUE(client.reveals.empty());
    EXPECT_EQ(secret.error(), NativeVaultSecret::revealFailed());
}

} // namespace
