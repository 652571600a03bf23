// Link and QuickBooks as a newcomer meets them: Link connected from its own screen through the
// browser's Link sign-in, the wallet's balance card and payment methods, a purchase approved on
// the stand-in's Link page, a past month's transactions narrowed, searched and read off the chart,
// one handed to the chat and its context removed there (the Undo gone after a while), a balance
// set up in Link that the card shows once Link has it; QuickBooks connected the same way and
// opened from its connection page, and its status.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/LinkModule.h"
#include "StandInBackend/modules/QuickBooksModule.h"
#include "TessaryCore/money/NativeWalletModels.h"

namespace tessary::e2e {
namespace {

using standin::LinkModule;

class LinkRoads : public Road {
protected:
    LinkModule& link() { return server->module<LinkModule>(); }
    QList<standin::RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.method == method && (r.target == path || r.target.startsWith(path + '?')))
                out << r;
        return out;
    }
    // Settings › Connections › Available › the service, its connect button and the browser's
    // "Allow"; true once the page says so and Settings is closed again.
    bool connectInSettings(App& app, const QString& service)
    {
        if (!openAvailableConnections(app) || !app.click(Match::button(service)))
            return fail(app, "no such service");
        desktop->setBrowserChoice(QStringLiteral("allow"));
        if (!app.click(Match::button(QStringLiteral("Connect ") + service)))
            return fail(app, "no connect button");
        if (!app.waitFor(Match::named(QStringLiteral("Connected.")), 60000))
            return fail(app, "not connected");
        // Escape: back to the list, back to Settings, and Settings closes.
        desktop->key(QStringLiteral("Escape"));
        if (!app.waitGone(Match::named(QStringLiteral("Connected."))))
            return fail(app, "the page stayed");
        desktop->key(QStringLiteral("Escape"));
        if (!app.waitFor(Match::button(QStringLiteral("Connections"))))
            return fail(app, "the list stayed");
        desktop->key(QStringLiteral("Escape"));
        return app.waitGone(Match::button(QStringLiteral("Connections"))) || fail(app, "Settings stayed");
    }
    // Whether all of the element shows: no area or window around it cuts any of it off.
    bool whole(App& app, const Match& match)
    {
        const std::vector<Element> all = app.elements();
        for (const Element& e : all) {
            if (!match.accepts(e))
                continue;
            QRect area(QPoint(0, 0), desktop->screenSize());
            for (int p = e.parent; p >= 0; p = all[static_cast<std::size_t>(p)].parent)
                if (!all[static_cast<std::size_t>(p)].rect.isEmpty())
                    area &= all[static_cast<std::size_t>(p)].rect;
            return area.contains(e.rect);
        }
        return false;
    }
    bool opened(const QString& part) const
    {
        for (const QString& url : desktop->openedLinks())
            if (url.contains(part))
                return true;
        return false;
    }
};

TEST_F(LinkRoads, WalletPurchaseAccountsAndABalanceSetUpInLink)
{
    link().today = QDate(2026, 3, 18);
    // The Link pages are the stand-in's own, and the application is told so as a deployment would be.
    link().webOrigin = baseUrl.toString();
    QProcessEnvironment linkWeb;
    linkWeb.insert(QString::fromLatin1(linkWebOriginVariable), baseUrl.toString());
    App& app = launch({}, linkWeb);
    ASSERT_TRUE(signIn(app));
    auto& connections = server->module<standin::ConnectionsModule>();

    // Link, connected at Settings › Connections: the browser's Link sign-in grants payment access.
    ASSERT_TRUE(connectInSettings(app, QStringLiteral("Link")));
    EXPECT_TRUE(opened(baseUrl.toString() + QStringLiteral("/link/connect/")));
    const QJsonObject linkConnection = connections.connection(signedInUser(), QStringLiteral("link"));
    EXPECT_EQ(linkConnection.value("status").toString(), QStringLiteral("connected"));
    EXPECT_TRUE(linkConnection.value("payment_access").toBool());
    ASSERT_TRUE(openTile(app, QStringLiteral("Link")));

    // The Wallet tab: the balance card not set up yet, and the saved methods.
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Set up in Link")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.reveal(Match::button(QStringLiteral("Visa Signature")))) << app.dump().toStdString();
    shot(QStringLiteral("link-wallet"));

    // Purchases: the one waiting for approval goes to Link's approval page, where the user approves it.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Purchases"), QStringLiteral("check box"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Wireless headphones")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Needs approval")))) << app.dump().toStdString();
    shot(QStringLiteral("link-purchase"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Review in Link"))));
    ASSERT_TRUE(app.waitUntil([&] { return opened(baseUrl.toString() + QStringLiteral("/approve/0?")); }))
        << desktop->openedLinks().join(u' ').toStdString();
    EXPECT_TRUE(app.waitUntil([&] { return link().decision(signedInUser(), 0) == QStringLiteral("approved"); }))
        << desktop->openedLinks().join(u' ').toStdString();
    // The purchase's page shows the list's record at once and reads it meanwhile.
    EXPECT_TRUE(app.waitUntil(
        [&] { return !requestsTo("GET", "/link/purchases/" + QByteArray(LinkModule::pendingPurchase)).isEmpty(); }));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));

    // Accounts: a month back, one account's money out, a search, the chart read by dragging.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Accounts"), QStringLiteral("check box"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Month, March 2026"))))
        << app.dump().toStdString() << app.output().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("March"), QStringLiteral("combo box"))))
        << app.dump().toStdString();
    desktop->key(QStringLiteral("Up"));
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done")).enabled()));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Month, February 2026")))) << app.dump().toStdString();
    // The month chosen names the button before its read reaches the stand-in.
    EXPECT_TRUE(app.waitUntil([&] { return requestsTo("GET", "/link/money").back().target.contains("month=2026-02"); }))
        << requestsTo("GET", "/link/money").back().target.toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Filters"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("All accounts"), QStringLiteral("combo box"))))
        << app.dump().toStdString();
    desktop->key(QStringLiteral("Down"));
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Out"), QStringLiteral("check box"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done"))));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search transactions"), QStringLiteral("text")),
                             QStringLiteral("bottle")));
    ASSERT_TRUE(app.waitUntil([&] {
        return !app.findAnywhere(Match::containing(QStringLiteral("Corner Grocer"), QStringLiteral("list item")));
    })) << app.dump().toStdString();
    ASSERT_TRUE(app.reveal(Match::containing(QStringLiteral("Blue Bottle Cafe, -$"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    const auto chart = app.waitFor(Match::named(QStringLiteral("Spending chart"), QStringLiteral("slider")));
    ASSERT_TRUE(chart) << app.dump().toStdString();
    desktop->drag(chart->rect.center() + QPoint(chart->rect.width() / 3, 0),
                  chart->rect.center() - QPoint(chart->rect.width() / 4, 0));
    shot(QStringLiteral("link-chart"));
    ASSERT_TRUE(app.waitUntil([&] {
        const auto readOut = app.find(Match::containing(QStringLiteral("Through day "), QStringLiteral("label")));
        return readOut && !readOut->shown().startsWith(u"Through day 28:");
    })) << app.dump().toStdString();
    shot(QStringLiteral("link-accounts"));

    // One transaction's page hands it to the chat, where the composer holds the question.
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Blue Bottle Cafe, -$"), QStringLiteral("list item"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Ask Quibb")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Remove attached context")))) << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("Blue Bottle Cafe"), QStringLiteral("label"))));
    EXPECT_TRUE(app.find(Match::containing(QStringLiteral("2026-02-01 – 2026-02-28"), QStringLiteral("label"))));
    shot(QStringLiteral("link-handoff"));
    // Removed, the context may be brought back for a short while; then the Undo goes.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Remove attached context"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Undo")))) << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("Context removed"), QStringLiteral("label"))));
    shot(QStringLiteral("link-context-removed"));
    EXPECT_TRUE(app.waitGone(Match::button(QStringLiteral("Undo")), 30000)) << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::named(QStringLiteral("Context removed"), QStringLiteral("label"))));

    // A balance of $50 set up in Link: the card shows it once Link has it, without a click.
    ASSERT_TRUE(openTile(app, QStringLiteral("Link")));
    ASSERT_TRUE(app.check(Match::named(QStringLiteral("Wallet"), QStringLiteral("check box"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Set up in Link")).enabled())) << app.dump().toStdString();
    expectSheetPresentation(app, QStringLiteral("Link balance"), QStringLiteral("Cancel"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add 50 dollars")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Amount to add, 50 dollars"))));
    // Return in the limit field presses no preset and keeps the sheet: the amount that reaches Link
    // below is still the one chosen.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Per-purchase limit in dollars"), QStringLiteral("text"))))
        << app.dump().toStdString();
    desktop->key(QStringLiteral("Return"));
    // A limit past $500 says why "Continue in Link" is not taken, next to the field.
    const Match limit = Match::named(QStringLiteral("Per-purchase limit in dollars"), QStringLiteral("text"));
    ASSERT_TRUE(app.typeInto(limit, QStringLiteral("600")));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("The limit can be at most $500 per purchase."))))
        << app.dump().toStdString();
    const auto refused = app.find(Match::button(QStringLiteral("Continue in Link")));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->enabled);
    const Match footnote = Match::containing(QStringLiteral("You’ll review and add the money in Link."));
    EXPECT_TRUE(whole(app, footnote)) << "the footnote shows whole\n" << app.dump().toStdString();
    shot(QStringLiteral("link-setup-limit"));
    ASSERT_TRUE(app.typeInto(limit, QStringLiteral("25")));
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("The limit can be at most $500 per purchase."))));
    EXPECT_TRUE(whole(app, footnote)) << app.dump().toStdString();
    shot(QStringLiteral("link-setup"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Continue in Link")).enabled()));
    ASSERT_TRUE(app.waitUntil([&] { return opened(baseUrl.toString() + QStringLiteral("/balance/setup?")); }))
        << desktop->openedLinks().join(u' ').toStdString();
    ASSERT_EQ(link().setups(signedInUser()).size(), 1u);
    EXPECT_EQ(link().setups(signedInUser())[0].balance, 5000);
    EXPECT_EQ(link().setups(signedInUser())[0].limit, 2500);
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Link balance, $50.00")), 60000))
        << app.dump().toStdString();
    shot(QStringLiteral("link-balance"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Close"))));

    // QuickBooks, connected the same way and opened from its connection page: its screen shows the status it reads.
    ASSERT_TRUE(openAvailableConnections(app));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("QuickBooks")))) << app.dump().toStdString();
    desktop->setBrowserChoice(QStringLiteral("allow"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect QuickBooks")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Connected.")), 60000)) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Open QuickBooks")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Status, Connected")))) << app.dump().toStdString();
    EXPECT_GE(server->module<standin::QuickBooksModule>().statusReads(), 1);
    EXPECT_TRUE(app.find(Match::button(QStringLiteral("Review my accounting"))));
    shot(QStringLiteral("quickbooks"));
    // "Manage access" opens the connection page in the kit's sheet, "Done" in its bar.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Manage access")))) << app.dump().toStdString();
    expectSheetPresentation(app, QStringLiteral("QuickBooks"), QStringLiteral("Done"));
    shot(QStringLiteral("quickbooks-access"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done"))));
    EXPECT_TRUE(app.waitGone(Match::named(QStringLiteral("QuickBooks"), QStringLiteral("dialog"))));
}

} // namespace
} // namespace tessary::e2e
