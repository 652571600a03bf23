/*
 * Drives the Notion list model and the model of a single page against a fake client and a clock
 * moved by hand. A call on a model leaves a request held in the client's lists, homes or pages;
 * the test answers or fails it, lets the event loop or runTask finish the work, and then reads
 * what the model shows. Nothing is answered until the test does so, which makes the moments before
 * and after an answer both visible.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/notes/NotionPagesStore.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

struct Pages {
    FakeNotionClient notion;
    ManualClock clock;
    std::optional<QString> token = QStringLiteral("tok");
    // Declared last because it is built from the members above, and so it is also destroyed before
    // them. The lambda reads token at each call, so a test changes the account by assigning it; it
    // also holds this, so a Pages must not be copied or moved.
    NotionPagesStore model{notion, [this] { return token; }, clock};
};

TEST(NotionPagesModel, TheSearchTextIsTrimmedCutAndWaitedFor)
{
    Pages p;
    p.model.setQuery(QStringLiteral(" \n\t "));
    EXPECT_TRUE(p.model.searchText().isEmpty()) << "white space and line breaks only is no search";
    p.model.setSection(NativeNotionSection::shared);
    p.model.keyedLoad({});
    ASSERT_EQ(p.notion.lists.size(), 1u) << "no pause without a search";
    // With a section chosen the request goes to the lists, not to the home.
    EXPECT_EQ(p.notion.lists[0].get<1>(), NativeNotionSection::shared);
    p.notion.lists[0].answer(notionCollection({"a"}, std::nullopt));
    // The model takes in the answer from the event loop, so its state is read only after this.
    QCoreApplication::processEvents();
    EXPECT_EQ(p.model.outcome(), MiniAppLoadVisit::Outcome::ready);
    EXPECT_EQ(p.model.navigationTitle(), QStringLiteral("Shared"));
    EXPECT_EQ(p.model.listHeader(), QStringLiteral("Shared"));

    // 600 characters are cut to 500, and the task key and the request below both carry the cut
    // text.
    p.model.setQuery(QString(600, u'x'));
    EXPECT_EQ(p.model.searchText().size(), 500);
    EXPECT_TRUE(p.model.taskKey().contains(u':' + QString(500, u'x') + QStringLiteral(":shared")));
    p.model.keyedLoad({});
    // Still one request: a search first waits for the clock, and advancing it by 250 ms is enough
    // to send it.
    EXPECT_EQ(p.notion.lists.size(), 1u);
    p.clock.advance(std::chrono::milliseconds(250));
    QCoreApplication::processEvents();
    ASSERT_EQ(p.notion.lists.size(), 2u);
    EXPECT_EQ(p.notion.lists[1].get<0>(), QString(500, u'x'));
    EXPECT_FALSE(p.notion.lists[1].get<1>()) << "a search asks without the section";
    p.notion.lists[1].answer(notionCollection({"s"}, std::nullopt));
    QCoreApplication::processEvents();
    EXPECT_EQ(p.model.listHeader(), QStringLiteral("Search results"));

    // Another collection during a search: the title follows, the store already holds the search.
    p.model.setSection(NativeNotionSection::favorites);
    EXPECT_EQ(p.model.navigationTitle(), QStringLiteral("Favorites"));
    p.model.keyedLoad({});
    p.clock.advance(std::chrono::milliseconds(500));
    QCoreApplication::processEvents();
    // The key of a search is its text, whatever the section, so even after a further 500 ms
    // nothing is asked again.
    EXPECT_EQ(p.notion.lists.size(), 2u);

    // The new token is in place before the reset, as it would be for anything the reset reads. The
    // text, the section and the stored collection all go.
    p.token = QStringLiteral("other");
    p.model.accountReset();
    EXPECT_TRUE(p.model.query().isEmpty());
    EXPECT_FALSE(p.model.section());
    EXPECT_FALSE(p.model.store().collection());
}

TEST(NotionPagesModel, OutcomeFollowsTheHomesSectionsAndTheAccess)
{
    Pages p;
    // With neither a search nor a section this asks for the home, and there is no outcome until
    // that is answered.
    p.model.keyedLoad({});
    EXPECT_EQ(p.model.outcome(), std::nullopt);
    // The home itself is ready but one of its two sections is in error, which makes the outcome
    // partial.
    p.notion.homes[0].answer(
        NativeNotionHome{QStringLiteral("ready"),
                         {{QStringLiteral("recent"), notionCollection({"r"}, std::nullopt)},
                          {QStringLiteral("shared"), notionCollection({}, std::nullopt, QStringLiteral("error"))}},
                         std::nullopt});
    QCoreApplication::processEvents();
    EXPECT_EQ(p.model.outcome(), MiniAppLoadVisit::Outcome::partial);
    // The request goes out during the call, before the task is run to its end, so homes[1] is
    // already there to be failed.
    auto lost = p.model.loadPages(false, std::nullopt);
    p.notion.homes[1].failStatus(409);
    runTask(std::move(lost));
    EXPECT_EQ(p.model.outcome(), MiniAppLoadVisit::Outcome::accessRequired);
}

TEST(NotionDetailModel, ShowsOnlyTheAskedPageOfTheCurrentAccount)
{
    // The client and the token come before the model so that they outlive it; the token is
    // captured by reference and read afresh.
    FakeNotionClient notion;
    std::optional<QString> token = QStringLiteral("tok");
    NotionPageStore model(QStringLiteral("p1"), notion, [&] { return token; });
    auto first = model.keyed({});
    NativeNotionContent content{notionPage(QStringLiteral("p1")), {}, std::nullopt};
    // The title is emptied so that the hand-off can be seen to pass it on as it is, without a
    // substitute.
    content.page.title.clear();
    notion.pages[0].answer(content);
    runTask(std::move(first));
    ASSERT_TRUE(model.data());
    EXPECT_EQ(model.openAddress(), QUrl(QStringLiteral("https://www.notion.so/p1")));
    const QuibbHandoff handoff = model.handoff();
    EXPECT_EQ(handoff.question, QStringLiteral("Help me with this Notion page."));
    EXPECT_TRUE(handoff.title.isEmpty()) << "the hand-off carries the title as received";
    EXPECT_EQ(handoff.source->source, QuibbSourceReference::Source::notion);
    EXPECT_EQ(handoff.source->id, QStringLiteral("p1"));
    EXPECT_FALSE(handoff.scopeDetail);

    struct Refresh {
        const char* name;
        // Gets the held request itself, so a row can answer it or fail it.
        std::function<void(HeldRequest<NativeNotionContent, QString, QString>&)> answer;
        bool pageKept;
        QString error;
    };
    // An answer for p2 to a request for p1 counts as a failed load: p1 stays, with the same
    // message as without a network. Only the 409 takes the page away.
    const std::vector<Refresh> cases{
        {"another page",
         [](auto& r) {
             r.answer(NativeNotionContent{notionPage(QStringLiteral("p2")), {}, std::nullopt});
         },
         true, QStringLiteral("Couldn’t load page. Try again when you’re connected.")},
        {"no network", [](auto& r) { r.fail(APIError::networkError({})); }, true,
         QStringLiteral("Couldn’t load page. Try again when you’re connected.")},
        {"409", [](auto& r) { r.failStatus(409); }, false, QStringLiteral("Reconnect to restore access.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto refresh = model.loadPage();
        c.answer(notion.pages.back());
        runTask(std::move(refresh));
        EXPECT_EQ(model.data().has_value(), c.pageKept);
        EXPECT_EQ(model.error(), c.error);
        // A good load puts p1 back, so each row starts from a shown page whatever the row before
        // it left.
        auto again = model.loadPage();
        notion.pages.back().answer(content);
        runTask(std::move(again));
    }

    // The account changes while the request is held. Its answer is for the right page, yet it is
    // dropped, and dropping it is not reported as an error.
    auto late = model.loadPage();
    token = QStringLiteral("other");
    model.tokenChanged();
    notion.pages.back().answer(content);
    runTask(std::move(late));
    EXPECT_FALSE(model.data());
    EXPECT_FALSE(model.error());
}

} // namespace
} // namespace tessary::test
