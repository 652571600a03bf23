#include "Tessary/features/connections/NativeConnectorStoreModel.h"
#include "tests/connections/ConnectionsFixture.h"

#include <QJsonArray>

namespace tessary::test {
namespace {

class AppStore : public ConnectionsFixture {};

TEST_F(AppStore, SectionsSearchStatusesAndActions)
{
    NativeConnectorStoreModel model(*store);
    EXPECT_TRUE(model.loading());
    EXPECT_FALSE(model.loadOutcome());
    module().setConnection(user, QStringLiteral("google"),
                           QJsonObject{{"status", "connected"}, {"capabilities", QJsonArray{"gmail"}}});
    runTask(store->refresh(token));
    runTask(store->customMCP().refresh(token));
    EXPECT_EQ(model.loadOutcome(), MiniAppLoadVisit::Outcome::ready);
    const auto sections = model.sections(QString());
    QStringList titles;
    for (const auto& s : sections)
        titles << s.title;
    EXPECT_EQ(titles, (QStringList{"On your iPhone", "Google apps", "More apps", "Already added"}));
    ASSERT_EQ(sections.back().entries.size(), 1u);
    const auto gmail = sections.back().entries[0];
    EXPECT_EQ(gmail.service.name, QStringLiteral("Gmail"));
    EXPECT_EQ(NativeConnectorStoreModel::actionTitle(model.status(gmail)), QStringLiteral("Open"));
    EXPECT_EQ(model.perform(gmail, true), NativeConnectorStoreModel::Action::open);
    for (const auto& e : sections[2].entries)
        EXPECT_NE(e.service.provider, QStringLiteral("natural")) << "unavailable services are not listed";

    const auto calendar = sections[1].entries.at(0);
    EXPECT_EQ(model.perform(calendar, false), NativeConnectorStoreModel::Action::none) << "set-up waits for the store on screen";
    EXPECT_EQ(model.perform(calendar, true), NativeConnectorStoreModel::Action::setUp);

    // Link counts as connected when either of its ids is.
    const NativeConnectorStoreModel::Entry link{ConnectionService::others()[0]};
    EXPECT_EQ(model.status(link), QStringLiteral("disconnected"));

    EXPECT_EQ(model.entries(QStringLiteral("gmail")).size(), 1u);
    EXPECT_TRUE(model.entries(QStringLiteral("MCP")).empty());
    EXPECT_TRUE(model.showsCustomMCP(QStringLiteral("MCP")));
    EXPECT_FALSE(model.empty(QStringLiteral("MCP")));
    EXPECT_FALSE(model.showsCustomMCP(QStringLiteral("zzz")));
    EXPECT_TRUE(model.empty(QStringLiteral("zzz")));

    server->script("GET", QStringLiteral("/api/v1/connections/summary"), standin::Scripted{.status = 500, .body = "{}"});
    runTask(store->refresh(token));
    EXPECT_TRUE(model.unavailable());
    EXPECT_EQ(model.perform(gmail, true), NativeConnectorStoreModel::Action::none);
    EXPECT_EQ(model.loadOutcome(), MiniAppLoadVisit::Outcome::partial);
    EXPECT_EQ(model.title(), QStringLiteral("Connect Store"));
}

} // namespace
} // namespace tessary::test
