// Natural as a newcomer meets it: connected at the stand-in, its activity narrowed and searched,
// money moved on the keypad and confirmed once; a confirmation whose connection drops is only
// ever checked, also after the application was quit and started again.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/NaturalModule.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>
#include <utility>

namespace tessary::e2e {
namespace {

using standin::NaturalModule;

class NaturalRoads : public Road {
protected:
    NaturalModule& natural() { return server->module<NaturalModule>(); }
    // The amounts of the proposals the stand-in was asked for, in order, one space apart.
    std::string proposalsSent() const
    {
        QStringList amounts;
        for (const auto& r : server->requests())
            if (r.method == "POST" && r.target == "/api/v1/connections/natural/money/proposals")
                amounts << QJsonDocument::fromJson(r.body).object().value("amount").toString();
        return amounts.join(u' ').toStdString();
    }
    qsizetype confirmsOf(const QString& approval) const
    {
        qsizetype n = 0;
        for (const auto& r : server->requests())
            n += r.method == "POST" && r.target.endsWith("/" + approval.toUtf8() + "/confirm");
        return n;
    }
    // Moves the picker showing `current` with the keys and closes it with Return, then waits until it
    // shows `chosen` with its list closed: a click aimed past an open list would only close it.
    void pick(App& app, const QString& current, const QStringList& keys, const QString& chosen)
    {
        ASSERT_TRUE(app.click(Match::named(current, QStringLiteral("combo box")))) << app.dump().toStdString();
        for (const QString& key : keys)
            desktop->key(key);
        desktop->key(QStringLiteral("Return"));
        ASSERT_TRUE(app.waitUntil([&] {
            return !app.find(Match::named(current, QStringLiteral("list item")))
                   && app.findAnywhere(Match::named(chosen, QStringLiteral("combo box")));
        })) << app.dump().toStdString();
    }
    // From the first screen of the app: the keypad, an amount, the details and the authorisation.
    void move(App& app, const QString& amount, const QString& recipient)
    {
        ASSERT_TRUE(app.click(Match::button(QStringLiteral("Move money")))) << app.dump().toStdString();
        for (const QChar c : amount)
            ASSERT_TRUE(app.click(Match::button(c == u'.' ? QStringLiteral("Decimal point") : QString(c))))
                << app.dump().toStdString();
        ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Amount, ") + amount + QStringLiteral(" dollars"))));
        shot(QStringLiteral("natural-keypad-") + amount);
        ASSERT_TRUE(app.click(Match::button(QStringLiteral("Send")).enabled()));
        ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Recipient"), QStringLiteral("text")), recipient));
        // The wallet: the only one that moves dollars, chosen again from the picker.
        ASSERT_NO_FATAL_FAILURE(pick(app, QStringLiteral("Everyday"), {}, QStringLiteral("Everyday")));
        shot(QStringLiteral("natural-details-") + amount);
        ASSERT_TRUE(app.click(
            Match::button(QStringLiteral("Send $") + (amount.contains(u'.') ? amount : amount + QStringLiteral(".00")))
                .enabled()))
            << app.dump().toStdString();
    }
};

TEST_F(NaturalRoads, MoneyMovesOnceAndAnUnconfirmedMovementIsOnlyCheckedAcrossARestart)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    // Settings › Connections › Available › Natural, connected through the browser's sign-in page.
    ASSERT_TRUE(openAvailableConnections(app));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Natural")))) << app.dump().toStdString();
    desktop->setBrowserChoice(QStringLiteral("allow"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect Natural"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Connected.")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Open Natural")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Move money")).enabled())) << app.dump().toStdString();
    shot(QStringLiteral("natural-top"));

    // The first screen: balances and the first page of activity.
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Everyday, $12,500.00")))) << app.dump().toStdString();
    ASSERT_TRUE(
        app.reveal(Match::containing(QStringLiteral("Lunch at the Ferry Building"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    shot(QStringLiteral("natural-first"));
    const auto none = [&](const QString& part) {
        return app.waitUntil([&] { return !app.findAnywhere(Match::containing(part, QStringLiteral("list item"))); });
    };
    // "Pending" keeps the unsettled entries only; a search narrows what is loaded.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Pending"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    ASSERT_TRUE(none(QStringLiteral("Completed ·"))) << app.dump().toStdString();
    EXPECT_TRUE(app.findAnywhere(Match::containing(QStringLiteral("Pending claim ·"), QStringLiteral("list item"))));
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Search activity"), QStringLiteral("text")), QStringLiteral("train")));
    ASSERT_TRUE(none(QStringLiteral("Bike repair")));
    EXPECT_TRUE(
        app.reveal(Match::containing(QStringLiteral("Train tickets, Pending claim"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    shot(QStringLiteral("natural-filtered"));

    // 12.50 to Sam, confirmed at once: the outcome says so and "Done" brings the new entry in.
    ASSERT_NO_FATAL_FAILURE(move(app, QStringLiteral("12.50"), QStringLiteral("sam@example.com")));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Payment completed")))) << app.dump().toStdString();
    shot(QStringLiteral("natural-completed"));
    ASSERT_EQ(natural().movements(signedInUser()).size(), 1u);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done"))));
    // The sheet must be gone before the next click is aimed where it stood.
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Payment completed")))) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search activity"), QStringLiteral("text")),
                             QStringLiteral("Payment to")));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("All statuses"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    ASSERT_TRUE(
        app.reveal(Match::containing(QStringLiteral("Payment to sam@example.com"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    EXPECT_TRUE(app.waitUntil(
        [&] { return app.findAnywhere(Match::containing(QStringLiteral("Everyday, $12,487.50"))).has_value(); }));
    // The new entry's own page, and back. Its last button sits at the fold of the window.
    // On a loaded machine the press can land while the list takes the refreshed activity in, and be
    // lost: a user clicks again.
    const Match entry = Match::containing(QStringLiteral("Payment to sam@example.com"), QStringLiteral("list item"));
    const Match copy = Match::button(QStringLiteral("Copy reference"));
    ASSERT_TRUE(app.click(entry)) << app.dump().toStdString();
    for (int attempt = 0; attempt < 2 && !app.waitUntil([&] { return app.findAnywhere(copy).has_value(); }, 5000);
         ++attempt)
        if (app.find(entry))
            app.click(entry);
    ASSERT_TRUE(app.reveal(copy)) << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("Outgoing"))));
    shot(QStringLiteral("natural-transaction"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));

    // The next confirmation reaches the stand-in, which moves the money and drops the connection.
    natural().dropAfterConfirm = true;
    ASSERT_NO_FATAL_FAILURE(move(app, QStringLiteral("3"), QStringLiteral("ana@example.com")));
    // The outcome's actions end the sheet's page, which scrolls in a window this short.
    ASSERT_TRUE(app.reveal(Match::button(QStringLiteral("Check confirmation state")))) << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::button(QStringLiteral("Done"))));
    EXPECT_FALSE(app.find(Match::button(QStringLiteral("Confirm payment"))));
    shot(QStringLiteral("natural-unconfirmed"));
    ASSERT_EQ(natural().movements(signedInUser()).size(), 2u);
    const QString dropped = natural().movements(signedInUser()).front().value(QStringLiteral("description")).toString();
    EXPECT_EQ(dropped, QStringLiteral("Payment to ana@example.com"));
    QString approval;
    for (const auto& r : server->requests())
        if (r.method == "POST" && r.target.endsWith("/confirm"))
            approval = QString::fromUtf8(r.target.split('/').at(r.target.split('/').size() - 2));
    ASSERT_EQ(confirmsOf(approval), 1);

    // Quit and start again: the saved reference brings the sheet back to the check alone.
    app.quit();
    App& again = launch();
    ASSERT_TRUE(again.click(Match::named(QStringLiteral("View"), QStringLiteral("menu item"))));
    ASSERT_TRUE(again.click(Match::named(QStringLiteral("Show Apps"), QStringLiteral("menu item"))));
    ASSERT_TRUE(again.click(Match::button(QStringLiteral("Natural")))) << again.dump().toStdString();
    natural().failNext(NaturalModule::Route::status, 503);
    ASSERT_TRUE(again.click(Match::button(QStringLiteral("Move money")))) << again.dump().toStdString();
    ASSERT_TRUE(again.waitFor(Match::named(QStringLiteral("Check your previous movement"))))
        << again.dump().toStdString();
    EXPECT_FALSE(again.find(Match::button(QStringLiteral("Send"))));
    shot(QStringLiteral("natural-gate"));
    ASSERT_TRUE(again.click(Match::button(QStringLiteral("Check confirmation state")).enabled()));
    ASSERT_TRUE(again.waitFor(Match::named(QStringLiteral("Payment completed")))) << again.dump().toStdString();
    EXPECT_EQ(confirmsOf(approval), 1) << "checked, never sent again";
    EXPECT_EQ(natural().movements(signedInUser()).size(), 2u) << "the stand-in's ledger moved the dropped one once";
    ASSERT_TRUE(again.click(Match::button(QStringLiteral("Done"))));
    EXPECT_TRUE(again.running());
}

// A window of 800 × 600, with saved references that no longer read and a write of them cut short:
// the sheet holds every movement until the user says the earlier one was checked in Natural, and
// from then on no more. It opens under the menu bar with every key and "Send" and "Request" in
// reach, the keys stay put as the amount grows, and a payment past the balance is said over a
// "Send" that cannot be pressed; the screen never shows an overdrawn wallet as money available.
class NaturalRoadsSmall : public NaturalRoads {
protected:
    QSize screenSize() const override { return {800, 600}; }
    // Presses the key where it shows, without scrolling to it first, and waits for the amount it gives.
    bool pressInView(App& app, const QString& key, const QString& amount)
    {
        const auto shown = app.find(Match::button(key));
        if (!shown)
            return fail(app, "the key does not show");
        desktop->click(shown->rect.center());
        return app.waitFor(Match::named(QStringLiteral("Amount, ") + amount + QStringLiteral(" dollars")), 10000)
                   .has_value()
               || fail(app, "the press did not reach the key");
    }
};

TEST_F(NaturalRoadsSmall, MoveMoneyFitsASmallWindowAndNoPaymentPassesTheBalance)
{
    const QDir settings(desktop->environment().value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Tessary"));
    ASSERT_TRUE(settings.mkpath(QStringLiteral(".")));
    const auto plant = [&](const QString& name, const QByteArray& bytes) {
        QFile f(settings.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    plant(QStringLiteral("natural-money-pending.json"), "{\"natural.money.pending.");
    plant(QStringLiteral(".natural-money-pending.json.partial-q7Rk2Z"), "{\"natural.money.pending.x\":\"nap_9\"}");
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    EXPECT_FALSE(settings.exists(QStringLiteral(".natural-money-pending.json.partial-q7Rk2Z")))
        << "what a write cut short left goes when the application starts";
    server->module<standin::ConnectionsModule>().setConnection(signedInUser(), QStringLiteral("natural"),
                                                               QJsonObject{{"status", "connected"}});
    ASSERT_TRUE(openTile(app, QStringLiteral("Natural")));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Everyday, $12,500.00")))) << app.dump().toStdString();

    // References that do not read hold the sheet at the gate until the user has checked in Natural.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Move money")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("saved payment reference can’t be read"))))
        << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::button(QStringLiteral("Send"))));
    shot(QStringLiteral("natural-small-unreadable"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("I’ve checked it in Natural")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Amount, 0 dollars")))) << app.dump().toStdString();
    EXPECT_TRUE(settings.exists(QStringLiteral("natural-money-pending.json.unreadable"))) << "set aside, not lost";
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Move money"), QStringLiteral("dialog"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Move money")).enabled())) << app.dump().toStdString();

    const auto sheet = app.waitFor(Match::named(QStringLiteral("Move money"), QStringLiteral("dialog")));
    ASSERT_TRUE(sheet) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Amount, 0 dollars")))) << "no longer held";
    const auto menu = app.find(Match::named(QStringLiteral("File"), QStringLiteral("menu item")));
    ASSERT_TRUE(menu);
    EXPECT_GT(sheet->rect.top(), menu->rect.bottom()) << "the sheet leaves the menu bar uncovered";
    for (const QString& choice : {QStringLiteral("Send"), QStringLiteral("Request")}) {
        const auto button = app.find(Match::button(choice));
        ASSERT_TRUE(button) << app.dump().toStdString();
        EXPECT_TRUE(sheet->rect.contains(button->rect)) << choice.toStdString() << " shows without scrolling";
    }
    expectSheetPresentation(app, QStringLiteral("Move money"), QStringLiteral("Close"));
    shot(QStringLiteral("natural-small-keypad"));
    // The lower rows take presses where they show.
    const struct {
        const char* key;
        const char* amount;
    } lower[] = {{"7", "7"},
                 {"8", "78"},
                 {"9", "789"},
                 {"Decimal point", "789."},
                 {"0", "789.0"},
                 {"Delete last digit", "789."},
                 {"Delete last digit", "789"},
                 {"Delete last digit", "78"},
                 {"Delete last digit", "7"},
                 {"Delete last digit", "0"}};
    for (const auto& k : lower)
        ASSERT_TRUE(pressInView(app, QString::fromLatin1(k.key), QString::fromLatin1(k.amount))) << k.key;

    // $1,000,000,000 out of $12,500: said before "Send", refused, and nothing moves. The keys stay
    // where they are as the amount's digits shrink.
    const auto firstKey = app.find(Match::button(QStringLiteral("1")));
    ASSERT_TRUE(firstKey);
    const char* const billion[] = {"1",       "10",        "100",        "1,000",       "10,000",
                                   "100,000", "1,000,000", "10,000,000", "100,000,000", "1,000,000,000"};
    for (const char* amount : billion)
        ASSERT_TRUE(pressInView(app, amount == billion[0] ? QStringLiteral("1") : QStringLiteral("0"),
                                QString::fromLatin1(amount)));
    const auto keyNow = app.find(Match::button(QStringLiteral("1")));
    ASSERT_TRUE(keyNow);
    EXPECT_EQ(keyNow->rect, firstKey->rect) << "the keys stay put";
    shot(QStringLiteral("natural-small-billion"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Send")).enabled()));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Recipient"), QStringLiteral("text")),
                             QStringLiteral("sam@example.com")));
    EXPECT_TRUE(
        app.waitFor(Match::named(QStringLiteral("The amount is more than the $12,500.00 available in Everyday."))))
        << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("$1,000,000,000.00"), QStringLiteral("label"))));
    // The line and the button stay in view over the scrolling details; the button cannot be pressed.
    const auto send = app.find(Match::button(QStringLiteral("Send $1,000,000,000.00")));
    ASSERT_TRUE(send) << app.dump().toStdString();
    EXPECT_FALSE(send->enabled);
    EXPECT_TRUE(sheet->rect.contains(send->rect));
    desktop->click(send->rect.center());
    shot(QStringLiteral("natural-small-past-balance"));

    // Another amount: the balance's line goes, and the heading and the button write the amount alike.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Edit amount"))));
    for (int i = static_cast<int>(std::size(billion)) - 2; i >= 0; --i)
        ASSERT_TRUE(pressInView(app, QStringLiteral("Delete last digit"), QString::fromLatin1(billion[i])));
    for (const auto& [key, amount] :
         {std::pair{"Delete last digit", "0"}, {"1", "1"}, {"2", "12"}, {"Decimal point", "12."}, {"5", "12.5"}})
        ASSERT_TRUE(pressInView(app, QString::fromLatin1(key), QString::fromLatin1(amount)));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Send")).enabled()));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Send $12.50")).enabled())) << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("$12.50"), QStringLiteral("label"))));
    EXPECT_FALSE(app.find(Match::containing(QStringLiteral("available in Everyday"))));
    shot(QStringLiteral("natural-small-edited"));
    EXPECT_EQ(proposalsSent(), "") << "the payment past the balance never reached the stand-in";
    EXPECT_TRUE(natural().movements(signedInUser()).empty());

    // Meanwhile the wallet was overdrawn elsewhere: the screen, read again as the sheet closes, shows
    // nothing available and what the wallet owes.
    natural().setAvailable(signedInUser(), -99998750000);
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Move money"), QStringLiteral("dialog"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(
        Match::containing(QStringLiteral("Everyday, $0.00, Available · USD, Overdrawn by $999,987,500.00"))))
        << app.dump().toStdString();
    EXPECT_FALSE(app.findAnywhere(Match::containing(QStringLiteral("−$999"))));
    shot(QStringLiteral("natural-small-overdrawn"));
}

// A window of 1280 × 900: the amount typed on the keyboard as on the drawn keys, Return going on
// to the details; a payment past the balance cannot be sent, and one the balance read earlier
// allowed is declined by the ledger with its reason.
class NaturalRoadsWide : public NaturalRoads {
protected:
    QSize screenSize() const override { return {1280, 900}; }
};

TEST_F(NaturalRoadsWide, TheKeyboardTypesTheAmountAndNoPaymentPassesTheBalance)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    server->module<standin::ConnectionsModule>().setConnection(signedInUser(), QStringLiteral("natural"),
                                                               QJsonObject{{"status", "connected"}});
    ASSERT_TRUE(openTile(app, QStringLiteral("Natural")));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Everyday, $12,500.00")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Move money")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Amount, 0 dollars")))) << app.dump().toStdString();

    const auto amount = [&](const char* shown) {
        return app.waitFor(Match::named(QStringLiteral("Amount, %1 dollars").arg(QLatin1StringView(shown))), 10000)
                   .has_value()
               || fail(app, "the keys did not give the amount");
    };
    desktop->type(QStringLiteral("12600"));
    ASSERT_TRUE(amount("12,600"));
    shot(QStringLiteral("natural-wide-typed"));
    desktop->key(QStringLiteral("BackSpace"));
    ASSERT_TRUE(amount("1,260"));
    desktop->type(QStringLiteral(".5"));
    ASSERT_TRUE(amount("1,260.5"));
    desktop->key(QStringLiteral("BackSpace"));
    desktop->key(QStringLiteral("BackSpace"));
    desktop->type(QStringLiteral("0"));
    ASSERT_TRUE(amount("12,600"));
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Recipient"), QStringLiteral("text")),
                             QStringLiteral("ana@example.com")))
        << app.dump().toStdString();
    ASSERT_TRUE(
        app.waitFor(Match::named(QStringLiteral("The amount is more than the $12,500.00 available in Everyday."))))
        << app.dump().toStdString();
    const auto send = app.find(Match::button(QStringLiteral("Send $12,600.00")));
    ASSERT_TRUE(send) << app.dump().toStdString();
    EXPECT_FALSE(send->enabled);
    desktop->click(send->rect.center());
    shot(QStringLiteral("natural-wide-past-balance"));

    // Meanwhile another payment spent most of it: $200 is within the balance the screen read, and
    // the ledger declines it, saying why.
    natural().setAvailable(signedInUser(), 10000);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Edit amount")))) << app.dump().toStdString();
    ASSERT_TRUE(amount("12,600"));
    for (int i = 0; i < 5; ++i)
        desktop->key(QStringLiteral("BackSpace"));
    ASSERT_TRUE(amount("0"));
    desktop->type(QStringLiteral("200"));
    ASSERT_TRUE(amount("200"));
    desktop->key(QStringLiteral("KP_Enter"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Send $200.00")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Declined")))) << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("The wallet's available balance is too low."))))
        << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::containing(QStringLiteral("differs from the details"))));
    EXPECT_FALSE(app.find(Match::containing(QStringLiteral("Could not prepare"))));
    shot(QStringLiteral("natural-wide-declined"));
    EXPECT_EQ(proposalsSent(), "200.00") << "never the payment past the balance";
    EXPECT_TRUE(natural().movements(signedInUser()).empty());
    EXPECT_EQ(natural().available(signedInUser()), 10000);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Move money"), QStringLiteral("dialog"))))
        << app.dump().toStdString();
}

} // namespace
} // namespace tessary::e2e
