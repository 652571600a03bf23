/*
 * Checks the connections list at two levels: first the model alone, then the whole screen with
 * real clicks. Tests set the server's state through the fixture, refresh the store, and read what
 * the model presents or the widgets show. The model draws on the store, an assistant name and a
 * contacts status held by the test class. Screen tests also hand in factories for the pages it
 * opens, so a page's services and the arguments it was asked for are under the test's control.
 */
#include "Tessary/features/connections/ConnectionScreens.h"
#include "Tessary/features/connections/ConnectionDetailStore.h"
#include "Tessary/features/connections/NativeConnectionsListModel.h"
#include "Tessary/features/connections/ui/ConnectionDetailView.h"
#include "Tessary/features/connections/ui/NativeConnectionsView.h"
#include "Tessary/features/connections/NativeCustomMCPModel.h"
#include "Tessary/features/connections/ui/NativeCustomMCPView.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "tests/connections/ConnectionsFixture.h"

#include <QJsonArray>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tessary::test {
namespace {

class ConnectionsList : public ConnectionsFixture {
protected:
    NativeConnectionsListModel::Sources sources()
    {
        // The contacts source reads the member whenever it is called, so assigning a new status
        // changes what an existing model presents. The store is lent as a raw pointer and stays
        // owned by the fixture.
        return {store.get(), [] { return QStringLiteral("Wren"); }, [this] { return contacts; }, {}};
    }
    static QStringList names(const NativeConnectionsListModel::Section& section)
    {
        QStringList out;
        // Row order is kept, so comparing the result with a list checks the sorting as well as the
        // membership.
        for (const auto& row : section.rows)
            out << row.service.name;
        return out;
    }
    // Empty until a test sets it, which leaves the contacts sync among the available entries.
    std::optional<DeviceSyncStatus> contacts;
};

TEST_F(ConnectionsList, ServicesSitUnderTheirTabsByState)
{
    NativeConnectionsListModel list(sources());
    // Nothing has been refreshed yet, so the model reports loading and has no outcome for the
    // visit.
    EXPECT_TRUE(list.present(true).loading);
    EXPECT_FALSE(list.visitOutcome());

    // An unavailable service counts as no connection at all: the Connected tab has no sections and
    // shows the welcome instead.
    module().setConnection(user, QStringLiteral("natural"), QJsonObject{{"status", "unavailable"}});
    runTask(store->refresh(token));
    auto connected = list.present(true);
    EXPECT_TRUE(connected.sections.empty());
    EXPECT_TRUE(connected.welcome);
    EXPECT_EQ(connected.welcomeMessage, QStringLiteral("Connect the apps you use with Wren."));
    EXPECT_EQ(names(list.present(false).sections.at(0)), (QStringList{"Desktop Contacts", "Desktop Health"}))
        << "device syncs follow their own state";
    EXPECT_EQ(list.visitOutcome(), MiniAppLoadVisit::Outcome::ready);

    // One provider connection becomes a row for each capability: "gmail" and "calendar" give Gmail
    // and Google Calendar, while Google Drive, not listed here, stays available.
    module().setConnection(user, QStringLiteral("google"),
                           QJsonObject{{"status", "connected"}, {"capabilities", QJsonArray{"gmail", "calendar"}}});
    module().setConnection(user, QStringLiteral("notion"),
                           QJsonObject{{"status", "reconnect_required"}, {"account", "Team"}});
    module().setConnection(user, QStringLiteral("github"), QJsonObject{{"status", "connected"}, {"account", "   "}});
    // Moves Desktop Contacts to the Connected tab, and the count of 1 becomes its second line.
    contacts = DeviceSyncStatus{true, 1};
    runTask(store->refresh(token));
    connected = list.present(true);
    // Asserted, since the sections are indexed below and a shorter list would be read past its
    // end.
    ASSERT_EQ(connected.sections.size(), 2u);
    EXPECT_EQ(connected.sections[0].title, QStringLiteral("Needs attention"));
    ASSERT_EQ(names(connected.sections[0]), (QStringList{"Notion"}));
    // The need to reconnect takes the place of the account name "Team" on this line.
    EXPECT_EQ(connected.sections[0].rows[0].secondLine, QStringLiteral("Reconnect needed"));
    EXPECT_EQ(connected.sections[0].rows[0].trailing, QStringLiteral("Reconnect"));
    // Device syncs and services share one alphabetical order, with the attention row kept out of
    // it.
    EXPECT_EQ(names(connected.sections[1]), (QStringList{"Desktop Contacts", "GitHub", "Gmail", "Google Calendar"}));
    EXPECT_EQ(connected.sections[1].rows[0].secondLine, QStringLiteral("1 contacts"));
    EXPECT_FALSE(connected.sections[1].rows[1].secondLine) << "a detail of spaces shows no second line";

    const auto available = list.present(false);
    ASSERT_EQ(available.sections.size(), 2u);
    EXPECT_EQ(available.sections[0].title, QStringLiteral("On this device"));
    EXPECT_EQ(names(available.sections[0]), (QStringList{"Desktop Health"}));
    const QStringList more = names(available.sections[1]);
    EXPECT_TRUE(more.contains(QStringLiteral("Google Drive")));
    EXPECT_FALSE(more.contains(QStringLiteral("Gmail")) || more.contains(QStringLiteral("Natural")))
        << "connected and unavailable services are on neither list";
    EXPECT_TRUE(available.addCustom);
}

TEST_F(ConnectionsList, TheScreenOpensAProvidersPageAndTheWelcomeNamesTheAssistant)
{
    runTask(store->refresh(token));
    const std::unique_ptr<NativeConnectionsView> screen(ConnectionScreens::connectionsList(
        sources(), [this]() -> std::optional<QString> { return token; },
        [this](const ConnectionService& service, QWidget* parent) -> QWidget* {
            ConnectionPageServices services{store.get(), [this] { return std::optional(token); }, {}};
            return ConnectionScreens::detail(new ConnectionDetailStore(service, services, false), parent);
        }));
    NativeConnectionsView& view = *screen;
    view.resize(800, 900);
    view.show();
    // Looks for an exact label text among the labels not hidden within the view, so text on a
    // hidden page doesn't count.
    const auto shows = [&view](const QString& text) {
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&view) && label->text() == text)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Connect the apps you use with Wren.")); }));
    view.setConnectedTab(false);
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Google Drive")); }));
    // Opening the Drive service leads to the page of its provider, which is why the title expected
    // below is "Google" and not "Google Drive".
    for (const ConnectionService& s : ConnectionService::google()) {
        if (s.id == u"drive")
            view.open(s);
    }
    // Either text is accepted as the sign that the provider's page has been filled in.
    ASSERT_TRUE(
        waitUntil([&] { return shows(QStringLiteral("Continue with Google")) || shows(QStringLiteral("Services")); }));
    EXPECT_TRUE(shows(QStringLiteral("Google")));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Google")) << "the bar names the opened page";
    // Outside a navigation stack the page brings the kit's one back control, named for the list.
    auto* back = view.openedPage()->findChild<KitTextButton*>(QString(), Qt::FindDirectChildrenOnly);
    // Only direct children of the page were searched, so a text button nested deeper can't be
    // mistaken for this one. Its text names the list it returns to, while its accessible name
    // stays "Back".
    ASSERT_TRUE(back) << "the back control is the kit's text button";
    EXPECT_TRUE(back->isVisibleTo(&view));
    EXPECT_EQ(back->text(), QStringLiteral("Connections"));
    EXPECT_EQ(back->symbol(), std::optional<QString>(QStringLiteral("chevron.left")));
    EXPECT_EQ(back->accessibleName(), QStringLiteral("Back"));
    EXPECT_EQ(back->font(), MiniDesignText::font(TextStyle::body));
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    EXPECT_FALSE(view.openedPage());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Connections"));
}

// "Add custom MCP" and each server of the section open the custom MCP screen in place, for a new
// server or for that one; the Connected tab offers no "Add custom MCP", and no heading over no rows.
TEST_F(ConnectionsList, CustomConnectionsOpenTheirScreenInPlace)
{
    // Created and then removed, the server remains listed as disconnected. That puts it on the
    // Available tab and leaves the Connected tab without a custom section. The refresh afterwards
    // brings this state into the store.
    const CustomMCPConnection docs =
        runTask(custom->create(QStringLiteral("https://docs.example/mcp"), QStringLiteral("Docs"), token));
    runTask(custom->remove(docs.id, token));
    runTask(store->refresh(token));
    // Records the argument of each request for a custom MCP page: nullopt for a new server,
    // otherwise the id of an existing one.
    std::vector<std::optional<QUuid>> asked;
    const std::unique_ptr<NativeConnectionsView> screen(ConnectionScreens::connectionsList(
        sources(), [this]() -> std::optional<QString> { return token; },
        [](const ConnectionService&, QWidget* parent) { return new QWidget(parent); },
        [&](const std::optional<QUuid>& server, QWidget* parent) {
            asked.push_back(server);
            CustomMCPScreenServices services{&store->customMCP(), [this] { return std::optional(token); }, {}, {}};
            return new NativeCustomMCPView(new NativeCustomMCPModel(server, false, services), parent);
        }));
    NativeConnectionsView& view = *screen;
    view.resize(800, 900);
    view.show();
    // Finds a button by its accessible name, skipping hidden ones, and returns null when there is
    // none, so it serves both absence checks and waits.
    const auto button = [&view](const QString& name) -> QAbstractButton* {
        for (QAbstractButton* b : view.findChildren<QAbstractButton*>())
            if (b->isVisibleTo(&view) && b->accessibleName() == name)
                return b;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return !view.model().present(true).loading; }));
    // The next checks expect things to be absent, which would also hold on a screen not yet
    // filled. Waiting for the model and then running pending events gives the widgets a chance to
    // catch up first.
    QCoreApplication::processEvents();
    EXPECT_FALSE(button(QStringLiteral("Add custom MCP")));
    const auto heading = [&view] {
        for (const QLabel* label : view.findChildren<QLabel*>())
            if (label->isVisibleTo(&view) && label->text() == QStringLiteral("Custom connections"))
                return true;
        return false;
    };
    EXPECT_FALSE(view.model().present(true).customSection) << "the one server is disconnected";
    EXPECT_FALSE(heading());
    view.setConnectedTab(false);
    ASSERT_TRUE(waitUntil(heading)) << "the Available tab lists the server and the way to add one";
    QAbstractButton* add = nullptr;
    // The predicate assigns the pointer as it polls, so the button that ended the wait is the one
    // clicked. On a timeout the assertion stops the test before the null is used.
    ASSERT_TRUE(waitUntil([&] { return (add = button(QStringLiteral("Add custom MCP"))) != nullptr; }));
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    // Comparing the whole vector proves that the click asked for exactly one page, and did so
    // before mouseClick returned.
    ASSERT_EQ(asked, (std::vector<std::optional<QUuid>>{std::nullopt}));
    ASSERT_TRUE(view.openedPage());
    EXPECT_TRUE(waitUntil([&] { return view.openedPage()->findChild<QLineEdit*>(QStringLiteral("custom-mcp-url")); }))
        << "the page for a new server asks for its address";
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Custom MCP"));

    // Goes back to the list, whose server button has to be visible before it can be found and
    // clicked.
    view.closeOpened();
    QAbstractButton* server = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (server = button(QStringLiteral("Docs"))) != nullptr; }));
    QTest::mouseClick(server, Qt::LeftButton, {}, server->rect().center());
    EXPECT_EQ(asked.back(), std::optional<QUuid>(docs.id));
    EXPECT_TRUE(view.openedPage());
    // An existing server's page is titled with its own name, where the page for a new one said
    // "Custom MCP".
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Docs"));
}

} // namespace
} // namespace tessary::test
