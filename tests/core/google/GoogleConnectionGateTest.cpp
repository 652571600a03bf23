#include "TessaryCore/google/GoogleConnectionGate.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Shows = GoogleConnectionGate::Shows;
using Outcome = MiniAppLoadVisit::Outcome;

ServiceConnection connection(QString status, std::optional<std::vector<QString>> capabilities,
                             std::optional<QString> email = std::nullopt)
{
    ServiceConnection c = ServiceConnection::withStatus(std::move(status));
    c.capabilities = std::move(capabilities);
    c.email = std::move(email);
    return c;
}

struct GateFixture {
    FakeConnectionStatusClient client;
    std::optional<QString> session = QStringLiteral("tok-a");
    GoogleConnectionGate gate{client, [this] { return session; }, GoogleConnectionTarget::gmail()};
};

TEST(GoogleConnectionGate, DecidesWhatShowsFromTheAnsweredStatus)
{
    struct Case {
        const char* name;
        ServiceConnection answer;
        Shows shows;
        QString title;
        bool manage;
        std::optional<Outcome> outcome;
    };
    const std::vector<Case> cases{
        {"connected with the capability",
         connection("connected", std::vector<QString>{"calendar", "gmail"}),
         Shows::content,
         {},
         true,
         std::nullopt},
        {"connected without it", connection("connected", std::vector<QString>{"calendar"}), Shows::connectionPage,
         QStringLiteral("Connect Gmail"), true, Outcome::accessRequired},
        {"connected, capabilities absent", connection("connected", std::nullopt), Shows::connectionPage,
         QStringLiteral("Connect Gmail"), true, Outcome::accessRequired},
        {"reconnect", connection("reconnect_required", std::vector<QString>{"gmail"}), Shows::connectionPage,
         QStringLiteral("Reconnect Gmail"), true, Outcome::accessRequired},
        {"unavailable", connection("unavailable", std::nullopt), Shows::connectionPage,
         QStringLiteral("Gmail isn’t available yet"), false, Outcome::accessRequired},
        {"disconnected", connection("disconnected", std::nullopt), Shows::connectionPage,
         QStringLiteral("Connect Gmail"), true, Outcome::accessRequired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GateFixture f;
        EXPECT_EQ(f.gate.shows(), Shows::skeleton);
        EXPECT_EQ(f.gate.skeletonLabel(), QStringLiteral("Loading Gmail"));
        auto task = f.gate.refresh();
        ASSERT_EQ(f.client.checks.size(), 1u);
        EXPECT_EQ(f.client.checks[0].get<0>(), QStringLiteral("google"));
        EXPECT_FALSE(f.gate.tryAgainEnabled());
        f.client.checks[0].answer(c.answer);
        runTask(std::move(task));
        EXPECT_EQ(f.gate.shows(), c.shows);
        if (c.shows == Shows::connectionPage) {
            EXPECT_EQ(f.gate.pageTitle(), c.title);
            EXPECT_EQ(f.gate.pageMessage(), QStringLiteral("Manage access in Connections."));
        }
        EXPECT_EQ(f.gate.offersManageConnection(), c.manage);
        EXPECT_EQ(f.gate.outcome(), c.outcome);
    }
}

TEST(GoogleConnectionGate, FailuresKeepUsableContentUnderABanner)
{
    GateFixture f;
    auto first = f.gate.refresh();
    f.client.checks[0].failStatus(500);
    runTask(std::move(first));
    EXPECT_EQ(f.gate.shows(), Shows::connectionPage);
    EXPECT_EQ(f.gate.pageTitle(), QStringLiteral("Couldn’t check connection"));
    EXPECT_EQ(f.gate.pageMessage(), QStringLiteral("Please try again."));
    EXPECT_EQ(f.gate.outcome(), Outcome::error);

    auto second = f.gate.load();
    f.client.checks[1].answer(connection("connected", std::vector<QString>{"gmail"}, QStringLiteral("a@x.test")));
    runTask(std::move(second));
    EXPECT_EQ(f.gate.shows(), Shows::content);
    EXPECT_EQ(f.gate.contentIdentity(), QStringLiteral("a@x.testtok-a"));

    // A failed re-check keeps the content and shows the banner; a new check hides it at once.
    auto third = f.gate.load();
    EXPECT_EQ(f.gate.shows(), Shows::content) << "a background check does not hide content";
    f.client.checks[2].failStatus(409);
    runTask(std::move(third));
    EXPECT_TRUE(f.gate.showsRefreshBanner());
    EXPECT_EQ(f.gate.outcome(), std::nullopt);
    auto fourth = f.gate.load();
    EXPECT_FALSE(f.gate.showsRefreshBanner());
    f.client.checks[3].answer(connection("connected", std::vector<QString>{"gmail"}, QStringLiteral("a@x.test")));
    runTask(std::move(fourth));
}

TEST(GoogleConnectionGate, OnlyTheNewestCheckForTheSameSessionCounts)
{
    GateFixture f;
    auto older = f.gate.load();
    auto newer = f.gate.load();
    // The older answer arrives last and must not replace the newer one, nor end loading early.
    f.client.checks[1].answer(connection("reconnect_required", std::nullopt));
    runTask(std::move(newer));
    f.client.checks[0].answer(connection("connected", std::vector<QString>{"gmail"}));
    runTask(std::move(older));
    EXPECT_EQ(f.gate.pageTitle(), QStringLiteral("Reconnect Gmail"));
    EXPECT_FALSE(f.gate.loading());

    // Another account signs in: the held summary no longer counts and a late answer for the old
    // session is dropped.
    auto late = f.gate.load();
    f.session = QStringLiteral("tok-b");
    EXPECT_EQ(f.gate.outcome(), std::nullopt) << "still loading";
    auto fresh = f.gate.refresh();
    EXPECT_FALSE(f.gate.summary().has_value());
    EXPECT_EQ(f.gate.shows(), Shows::skeleton);
    f.client.checks[2].answer(connection("connected", std::vector<QString>{"gmail"}));
    runTask(std::move(late));
    EXPECT_FALSE(f.gate.summary().has_value());
    EXPECT_EQ(f.client.checks[3].get<1>(), QStringLiteral("tok-b"));
    f.client.checks[3].answer(connection("connected", std::vector<QString>{"gmail"}));
    runTask(std::move(fresh));
    EXPECT_EQ(f.gate.contentToken(), QStringLiteral("tok-b"));

    // No session: nothing is sent and nothing changes.
    f.session.reset();
    runTask(f.gate.load());
    EXPECT_EQ(f.client.checks.size(), 4u);
    EXPECT_EQ(f.gate.shows(), Shows::connectionPage) << "a summary without a session is not usable";
}

} // namespace
} // namespace tessary::test
