/*
 * Drives the Monday and GitHub entry stores against fake clients that hold a read open until the
 * test answers or fails it. Calling load() puts a request into the fake's items list and returns a
 * task; runTask() then lets that task finish with whatever was answered. Because the two steps are
 * apart, a test can answer reads out of order or reset a store while a read is still out.
 */
#include "TessaryCore/worktools/GitHubStores.h"
#include "TessaryCore/worktools/MondayStores.h"
#include "tests/support/RunTask.h"
#include "tests/worktools/FakeWorkToolClients.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QString entryToken = QStringLiteral("tok");

// The two entry stores side by side: what each holds once its read is answered or failed.
struct Entries {
    // The clients are handed to the stores below, so they have to be declared, and thereby built,
    // first.
    FakeMondayClient monday;
    FakeGitHubClient github;
    MondayItemStore item{monday, QStringLiteral("1"), QStringLiteral("i2")};
    GitHubItemStore entry{github, *gitHubPage({7}, false).items[0].reference(NativeGitHubKind::pulls)};
};

TEST(WorkToolEntryStores, AnAnswerForAnotherAccountOrAnOlderReadIsDropped)
{
    const auto named = [](const char* name) {
        NativeMondayPage page = boardPage(QStringLiteral("1"), {"i1", "i2"}, std::nullopt, std::nullopt);
        page.items[1].name = QString::fromLatin1(name);
        return page;
    };
    Entries e;
    // An entry's screen shows it loading from the start, before its first read is asked for.
    EXPECT_TRUE(e.item.loading());
    EXPECT_TRUE(e.entry.loading());
    auto older = e.item.load(entryToken);
    auto newer = e.item.load(entryToken);
    // The newer read is answered first and the older one last, so a store that simply kept the
    // latest arrival would end up with "Stale".
    e.monday.items[1].answer(named("Launch"));
    runTask(std::move(newer));
    e.monday.items[0].answer(named("Stale"));
    runTask(std::move(older));
    ASSERT_TRUE(e.item.item());
    EXPECT_EQ(e.item.item()->name, u"Launch");
    EXPECT_FALSE(e.item.loading());

    // Another account while a read is out: nothing of its answer is kept.
    auto read = e.item.load(entryToken);
    e.item.reset();
    e.monday.items[2].answer(named("Other account"));
    runTask(std::move(read));
    EXPECT_FALSE(e.item.page());

    auto entry = e.entry.load(entryToken);
    e.entry.reset();
    e.github.items[0].answer(gitHubPage({7}, false).items[0]);
    runTask(std::move(entry));
    EXPECT_FALSE(e.entry.item());

    // A reset store stays usable: the next read is accepted and ends the loading state.
    auto answered = e.entry.load(entryToken);
    e.github.items[1].answer(gitHubPage({7}, false).items[0]);
    runTask(std::move(answered));
    EXPECT_FALSE(e.entry.loading());
}

TEST(WorkToolEntryStores, LostAccessIsMarkedAndAForbiddenEntryIsCleared)
{
    struct Case {
        int status;
        bool revoked;
    };
    for (const Case c : {Case{401, true}, Case{409, true}, Case{403, false}, Case{500, false}}) {
        SCOPED_TRACE(c.status);
        Entries e;
        auto loaded = e.entry.load(entryToken);
        e.github.items[0].answer(gitHubPage({7}, false).items[0]);
        runTask(std::move(loaded));
        ASSERT_TRUE(e.entry.item());
        // The second read fails over an entry that is already held, so the status alone decides
        // whether the entry stays.
        auto again = e.entry.load(entryToken);
        e.github.items[1].failStatus(c.status);
        runTask(std::move(again));
        EXPECT_EQ(e.entry.accessRevoked(), c.revoked);
        // 401, 409 and 403 all clear the held entry, yet 403 does not count as lost access:
        // clearing and revoking are separate rules.
        EXPECT_EQ(e.entry.item().has_value(), c.status == 500) << "kept only through a passing failure";
        EXPECT_TRUE(e.entry.error());

        auto item = e.item.load(entryToken);
        e.monday.items[0].failStatus(c.status);
        runTask(std::move(item));
        EXPECT_EQ(e.item.accessRevoked(), c.revoked);
        EXPECT_TRUE(e.item.error());
        EXPECT_FALSE(e.item.loading());
    }
}

} // namespace
} // namespace tessary::test
