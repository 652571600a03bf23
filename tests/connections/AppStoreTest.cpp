/*
 * Drives the connector store at two levels. The first test questions the store's model directly
 * about sections, actions and outcomes; the others build the screen through ConnectionScreens and
 * press its widgets, watching the request log, the opened destinations or the navigation bar. Both
 * levels read the fixture's store, so connection states are set on the fixture's module before a
 * refresh picks them up. The screen tests wait for a row or button before they press it, because
 * the list fills only when an answer has arrived.
 */
#include "Tessary/features/connections/ConnectionScreens.h"
#include "Tessary/features/connections/NativeConnectorStoreModel.h"
#include "Tessary/features/connections/ui/NativeConnectorStoreView.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Metrics.h"
#include "tests/connections/ConnectionsFixture.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include <QJsonArray>

namespace tessary::test {
namespace {

// Adds two helpers for the window tests: one puts the store on show, the other finds a listing in
// it.
class AppStore : public ConnectionsFixture {
protected:
    // The store alone in a window of the given size, signed in with the fixture's account.
    NativeConnectorStoreView* showStore(QWidget& host, QSize size)
    {
        // The account is handed over as a callback, so the view can ask for it again at any later
        // time. The two empty arguments are the factories for the set-up page and the custom
        // server page, which the tests using this helper do not open.
        auto* view = ConnectionScreens::connectorStore(
            *store, [this]() -> std::optional<QString> { return token; }, {}, {}, &host);
        host.resize(size);
        // The host has no layout that would stretch its child, so the view is given the same size
        // by hand.
        view->resize(size);
        host.show();
        return view;
    }
    // The button that views the named service, where its listing shows.
    static QPushButton* shownListing(NativeConnectorStoreView* view, const QString& name)
    {
        // Visibility is judged relative to the view: a listing counts even if the window itself is
        // not on screen, but one on a hidden page does not.
        for (auto* b : view->findChildren<QPushButton*>())
            if (b->accessibleName() == QStringLiteral("View ") + name && b->isVisibleTo(view))
                return b;
        // Null is the normal answer while the list is still loading, which lets callers poll with
        // this function.
        return nullptr;
    }
};

// Takes the model through its states in order: loading, ready, then partial after a failing
// refresh. Entries picked up in the ready state are used again in the later steps, so the steps
// cannot be reordered freely.
TEST_F(AppStore, SectionsSearchStatusesAndActions)
{
    NativeConnectorStoreModel model(*store);
    EXPECT_TRUE(model.loading());
    EXPECT_FALSE(model.visitOutcome());
    // One Google connection covers several services through its capabilities. Only gmail is
    // granted here, so Gmail moves to "Already added" while "Google apps" keeps the services that
    // can still be set up.
    module().setConnection(user, QStringLiteral("google"),
                           QJsonObject{{"status", "connected"}, {"capabilities", QJsonArray{"gmail"}}});
    module().setConnection(user, QStringLiteral("natural"), QJsonObject{{"status", "unavailable"}});
    // Both halves of the store are refreshed, the catalogue's connections and the custom servers,
    // before the outcome is expected to be ready.
    runTask(store->refresh(token));
    runTask(store->customMCP().refresh(token));
    EXPECT_EQ(model.visitOutcome(), MiniAppLoadVisit::Outcome::ready);
    const auto sections = model.sections(QString());
    QStringList titles;
    for (const auto& s : sections)
        titles << s.title;
    EXPECT_EQ(titles, (QStringList{"On your Desktop", "Google apps", "More apps", "Already added"}));
    // Asserted, not just expected, because the next line reads the first entry and keeps it for
    // the rest of the test.
    ASSERT_EQ(sections.back().entries.size(), 1u);
    const auto gmail = sections.back().entries[0];
    EXPECT_EQ(gmail.service.name, QStringLiteral("Gmail"));
    EXPECT_EQ(NativeConnectorStoreModel::actionTitle(model.status(gmail)), QStringLiteral("Open"));
    EXPECT_EQ(model.perform(gmail, true), NativeConnectorStoreModel::Action::open);
    // The indexes used from here on rely on the titles checked above: 1 is "Google apps" and 2 is
    // "More apps".
    for (const auto& e : sections[2].entries)
        EXPECT_NE(e.service.provider, QStringLiteral("natural")) << "unavailable services are not listed";

    const auto calendar = sections[1].entries.at(0);
    EXPECT_EQ(model.perform(calendar, false), NativeConnectorStoreModel::Action::none)
        << "set-up waits for the store on screen";
    EXPECT_EQ(model.perform(calendar, true), NativeConnectorStoreModel::Action::setUp);

    // Link counts as connected when either of its ids is.
    const NativeConnectorStoreModel::Entry link{ConnectionService::others()[0]};
    // Neither id has been connected in this test, so the result is the plain disconnected state.
    EXPECT_EQ(model.status(link), QStringLiteral("disconnected"));

    EXPECT_EQ(model.entries(QStringLiteral("gmail")).size(), 1u);
    // The custom server row is kept apart from the entries. A search for "MCP" therefore finds no
    // service, yet the list is not empty because that row matches; "zzz" matches neither and
    // leaves it empty.
    EXPECT_TRUE(model.entries(QStringLiteral("MCP")).empty());
    EXPECT_TRUE(model.showsCustomMCP(QStringLiteral("MCP")));
    EXPECT_FALSE(model.empty(QStringLiteral("MCP")));
    EXPECT_FALSE(model.showsCustomMCP(QStringLiteral("zzz")));
    EXPECT_TRUE(model.empty(QStringLiteral("zzz")));

    // A failure after a good load gives a partial outcome. The Gmail entry that could be opened a
    // moment ago now yields no action, even with the store on screen.
    server->script("GET", QStringLiteral("/api/v1/connections/summary"),
                   standin::Scripted{.status = 500, .body = "{}"});
    runTask(store->refresh(token));
    EXPECT_TRUE(model.unavailable());
    EXPECT_EQ(model.perform(gmail, true), NativeConnectorStoreModel::Action::none);
    EXPECT_EQ(model.visitOutcome(), MiniAppLoadVisit::Outcome::partial);
    EXPECT_EQ(model.title(), QStringLiteral("Connect Store"));
}

// One long visit in which each step starts from what the last one left: opening an app, setting
// one up, the detail page, a change of account and back, a custom server and an empty search.
TEST_F(AppStore, TheScreenListsSetsUpInASheetOpensAndFollowsTheAccount)
{
    module().setConnection(user, QStringLiteral("google"),
                           QJsonObject{{"status", "connected"}, {"capabilities", QJsonArray{"gmail"}}});
    // Read by the view through its token callback. Assigning to it changes the account, but the
    // view looks again only when tokenChanged() is called.
    std::optional<QString> current = token;
    QWidget host;
    std::vector<NativeConnectorDestination> opened;
    auto* environment = new ScreenEnvironment(
        nullptr, nullptr, {[&](const NativeConnectorDestination& d) { opened.push_back(d); }}, &host);
    environment->install(&host);
    std::vector<QString> setUp;
    int customScreens = 0;
    auto* view = ConnectionScreens::connectorStore(
        *store, [&] { return current; },
        [&](const ConnectionService& service, QWidget* parent) {
            // A blank widget is enough, since the test checks which service a page was asked for
            // and not what the page contains.
            setUp.push_back(service.id);
            return new QWidget(parent);
        },
        [&](QWidget* parent) {
            ++customScreens;
            return new QWidget(parent);
        },
        &host);
    host.resize(800, 900);
    view->resize(800, 900);
    host.show();
    // Looks the button up anew for each use, because the list is rebuilt as it changes and a
    // pointer kept from before may no longer be valid.
    const auto actionNamed = [&](const QString& name) -> QPushButton* {
        for (auto* b : view->findChildren<QPushButton*>(QStringLiteral("store-action")))
            if (b->accessibleName() == name && b->isVisible())
                return b;
        return nullptr;
    };
    // No refresh is called by the test up to here, so this wait also shows that the screen loads
    // the statuses itself.
    ASSERT_TRUE(waitUntil([&] { return actionNamed(QStringLiteral("Open Gmail")) != nullptr; }));
    actionNamed(QStringLiteral("Open Gmail"))->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], NativeConnectorDestination::feature(QStringLiteral("gmail")));

    // "Get" sets the service up in a sheet; closing it reads the statuses again.
    QPushButton* get = actionNamed(QStringLiteral("Get Notion"));
    ASSERT_TRUE(get);
    get->click();
    ASSERT_TRUE(view->setupSheet());
    EXPECT_EQ(setUp, std::vector<QString>{QStringLiteral("notion")});
    // Counted just before the sheet closes, so the wait below needs a further request and is not
    // met by those of the first load.
    const auto summaries = requestsTo("GET", "/api/v1/connections/summary").size();
    view->setupSheet()->reject();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/api/v1/connections/summary").size() > summaries; }));

    // The detail page of a connected entry leads to its management; another account closes it.
    const std::vector<ConnectionService> services = ConnectionService::all();
    const auto named = [&services](QStringView id) {
        // The result of the search is used without a check, so the id has to be one that
        // ConnectionService::all() contains.
        return *std::find_if(services.begin(), services.end(), [id](const ConnectionService& s) { return s.id == id; });
    };
    const ConnectionService gmail = named(u"gmail");
    view->inspect(NativeConnectorStoreModel::Entry{gmail});
    ASSERT_TRUE(view->detailPage());
    EXPECT_TRUE(view->detailPage()->findChild<QWidget*>(QStringLiteral("store-manage-connection")));
    EXPECT_FALSE(view->findChild<QLineEdit*>(QStringLiteral("store-search"))->isVisible())
        << "the search is the list's";
    view->perform(NativeConnectorStoreModel::Entry{named(u"github")});
    ASSERT_TRUE(view->setupSheet());
    // Two things are open at this point, the detail page and a set-up sheet, and the change of
    // account has to end both. The page is gone as soon as tokenChanged() returns, whereas the
    // sheet is given time to close.
    current = QStringLiteral("another-account");
    view->tokenChanged();
    EXPECT_FALSE(view->detailPage());
    EXPECT_TRUE(view->findChild<QLineEdit*>(QStringLiteral("store-search"))->isVisible());
    ASSERT_TRUE(waitUntil([&] { return view->setupSheet() == nullptr; }));

    current = token;
    // Returning to the signed-in account has to cause a new summary request of its own; the count
    // is taken before the view is told.
    const auto asked = requestsTo("GET", "/api/v1/connections/summary").size();
    view->tokenChanged();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/api/v1/connections/summary").size() > asked; }));
    // Presented anew (its mini app shown again), it reads the statuses again.
    const auto before = requestsTo("GET", "/api/v1/connections/summary").size();
    view->hide();
    view->show();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/api/v1/connections/summary").size() > before; }));
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QWidget*>(QStringLiteral("add-custom-mcp")) != nullptr; }));
    view->findChild<QPushButton*>(QStringLiteral("add-custom-mcp"))->click();
    // One click builds exactly one page through the second factory.
    EXPECT_EQ(customScreens, 1);
    view->searchField()->setText(QStringLiteral("zzz"));
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QWidget*>(QStringLiteral("store-empty")) != nullptr; }));
}

// Types a word letter by letter to show that rebuilding the list leaves the search field, its text
// and its focus in place.
TEST_F(AppStore, AWordTypedIntoTheSearchFiltersAsItGoesAndKeepsTheFocus)
{
    QWidget host;
    NativeConnectorStoreView* view = showStore(host, QSize(800, 900));
    // Keyboard focus needs an active window, so being exposed on screen would not be enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    const auto shownRow = [&](const QString& name) { return shownListing(view, name) != nullptr; };
    // Gmail is seen before typing starts, so its absence at the end is the filter's work and not
    // that of a list still loading.
    ASSERT_TRUE(waitUntil([&] { return shownRow(QStringLiteral("Gmail")); }));
    QLineEdit* search = view->searchField();
    search->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return search->hasFocus(); }));

    // Keys go where the window's focus is, as the keyboard's do; each letter rebuilds the list.
    const QString word = QStringLiteral("notion");
    for (qsizetype i = 0; i < word.size(); ++i) {
        // Sent to the window handle and not to the field, so a rebuild that took the focus away
        // would show at once: the next letter would not reach the text.
        QTest::keyClick(host.windowHandle(), char(word[i].toLatin1()));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), search) << "after " << i + 1 << " letters";
        // Checked after each key, for example "not" after three letters, so a lost or doubled
        // letter is reported at the step where it happens.
        EXPECT_EQ(search->text(), word.left(i + 1));
    }
    EXPECT_TRUE(search->isVisible());
    ASSERT_TRUE(waitUntil([&] { return shownRow(QStringLiteral("Notion")); }));
    EXPECT_FALSE(shownRow(QStringLiteral("Gmail")));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("store-empty")));
}

TEST_F(AppStore, InAWideWindowTheSearchLinesUpWithTheListsColumn)
{
    QWidget host;
    // Far wider than the column's limit of 820, so it is the limit and not the window that decides
    // the widths.
    NativeConnectorStoreView* view = showStore(host, QSize(1920, 1000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QPushButton* row = nullptr;
    // The assignment inside the condition keeps the button that ended the wait, so it need not be
    // searched for again.
    ASSERT_TRUE(waitUntil([&] { return (row = shownListing(view, QStringLiteral("Gmail"))) != nullptr; }));
    // Pending layout events are handled before geometry is read, since a row can be found before
    // it has its final place.
    QCoreApplication::processEvents();
    // The listing holds the row's button and its action across the list's column.
    QWidget* listing = row->parentWidget();
    QLineEdit* search = view->searchField();
    // Both rectangles are mapped into the view, because widgets with different parents do not
    // share coordinates.
    const QRect field(search->mapTo(view, QPoint(0, 0)), search->size());
    const QRect list(listing->mapTo(view, QPoint(0, 0)), listing->size());
    EXPECT_LE(field.width(), 820);
    EXPECT_EQ(field.width(), list.width());
    // The list's column is centred beside its scroll bar, the field over the whole page.
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The scroll bar takes its width from one side of the list, which moves the centre by half of
    // it, and the extra 1 covers rounding to whole pixels. A bar of 15 allows 15 / 2 + 1 = 8
    // pixels.
    EXPECT_LE(std::abs(field.center().x() - list.center().x()), bar / 2 + 1);
}

// A listing's page goes back with the kit's one back control: the chevron and the store's name.
TEST_F(AppStore, ThePageOfAListingGoesBackWithTheKitsBackControl)
{
    QWidget host;
    NativeConnectorStoreView* view = showStore(host, QSize(800, 900));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QPushButton* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = shownListing(view, QStringLiteral("Gmail"))) != nullptr; }));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_TRUE(view->detailPage());
    // Searched by type as well as by name, so another kind of button with the same name would give
    // null.
    auto* back = view->detailPage()->findChild<KitTextButton*>(QStringLiteral("store-back"));
    ASSERT_TRUE(back) << "the back control is the kit's text button";
    EXPECT_TRUE(back->isVisibleTo(view));
    EXPECT_EQ(back->symbol(), std::optional<QString>(QStringLiteral("chevron.left")));
    EXPECT_EQ(back->accessibleName(), QStringLiteral("Back"));
    EXPECT_FALSE(back->text().isEmpty());
    // U+2039 is the single left-pointing angle quotation mark, which looks like a chevron when put
    // into a label.
    EXPECT_FALSE(back->text().contains(QChar(0x2039))) << "the chevron is the symbol, not a character";
    EXPECT_EQ(back->font(), MiniDesignText::font(TextStyle::body));
    EXPECT_GE(back->height(), Metrics::barItemHeight);

    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    // The page is gone directly after the click, so the back pointer, which belongs to that page,
    // must not be used from here on.
    EXPECT_FALSE(view->detailPage());
    EXPECT_TRUE(view->searchField()->isVisible()) << "the list shows again";
}

// Under the window's bar a listing's page goes back with the bar's one back control, named for the store, and
// the bar names the listing.
TEST_F(AppStore, UnderTheWindowsBarAListingsPageHasTheBarsOneBack)
{
    QWidget host;
    // Made without a parent because it becomes the root screen of the stack below, and it is the
    // stack that the host shows.
    auto* view = ConnectionScreens::connectorStore(
        *store, [this]() -> std::optional<QString> { return token; }, {}, {}, nullptr);
    // With Bar::always the bar is there on the root screen too, so it has a title before any
    // listing is opened.
    NavigationStack stack(view, {}, NavigationStack::Bar::always, &host);
    host.resize(800, 900);
    stack.resize(800, 900);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QPushButton* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = shownListing(view, QStringLiteral("Gmail"))) != nullptr; }));
    EXPECT_EQ(stack.title(), QStringLiteral("Connect Store"));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_TRUE(view->detailPage());
    // Under a bar the page leaves out its own back button, which the same page does have when the
    // view stands alone.
    EXPECT_FALSE(view->detailPage()->findChild<KitTextButton*>(QStringLiteral("store-back")))
        << "no second back on the page";
    // The bar follows the page opened inside the view: its title becomes the listing's, and the
    // back button takes over the title shown before.
    EXPECT_EQ(stack.title(), QStringLiteral("Gmail"));
    EXPECT_TRUE(stack.backButton()->isVisibleTo(&host));
    EXPECT_EQ(stack.backButton()->text(), QStringLiteral("Connect Store"));

    // Going back through the bar has to close the view's own detail page, with the same result as
    // the page's back button in the test above.
    stack.goBack();
    EXPECT_FALSE(view->detailPage());
    EXPECT_EQ(stack.title(), QStringLiteral("Connect Store"));
    EXPECT_TRUE(view->searchField()->isVisible()) << "the list shows again";
}

} // namespace
} // namespace tessary::test
