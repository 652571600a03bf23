// Trips and the vault as a new user meets them: the bookings scrolled to their end, a flight's
// reference copied, its itinerary saved as a PDF through the file dialog and its eligibility
// checked again; then the vault searched, a login's password revealed and copied, a field edited,
// a card typed in through the new-item flow and an item deleted after the confirmation.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/TripsModule.h"
#include "StandInBackend/modules/VaultModule.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QProcessEnvironment>
#include <QPdfDocument>

namespace tessary::e2e {
namespace {

class TravelVaultRoads : public Road {
protected:
    qsizetype received(const QByteArray& method, const QByteArray& fragment) const
    {
        qsizetype n = 0;
        for (const auto& r : server->requests())
            n += r.method == method && r.target.contains(fragment);
        return n;
    }
};

TEST_F(TravelVaultRoads, ABookingIsSavedAsPDFAndAVaultLoginIsRevealedEditedAndAnItemDeleted)
{
    // The scanner's camera: a test picture through GStreamer, as on a computer without one.
    QProcessEnvironment camera;
    camera.insert(QStringLiteral("TESSARY_CAMERA"), QStringLiteral("videotestsrc pattern=black"));
    App& app = launch({}, camera);
    ASSERT_TRUE(signIn(app));
    const QUuid user = signedInUser();

    ASSERT_TRUE(openTile(app, QStringLiteral("Trips")));
    const Match bookings = Match::named(QStringLiteral("Bookings"), QStringLiteral("list"));
    const auto list = app.waitFor(bookings);
    ASSERT_TRUE(list) << app.dump().toStdString();
    // Scrolled to its end, the list asks for every page.
    const QByteArray lastPage = "offset=" + QByteArray::number((standin::TripsModule::defaultTripCount - 1) / 8 * 8);
    ASSERT_TRUE(app.waitUntil(
        [&] {
            desktop->scroll(list->rect.center(), 40);
            return received("GET", "/api/v1/trips?" + lastPage) > 0;
        },
        60000))
        << [&] {
               shot(QStringLiteral("trips-stuck"));
               QByteArray sent;
               for (const auto& r : server->requests())
                   sent += r.method + ' ' + r.target + '\n';
               return sent.toStdString();
           }();
    shot(QStringLiteral("trips-list"));

    const QString reference = standin::TripsModule::bookingReference(0);
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Booking ") + reference, QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Copy booking reference")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Reference copied"))));

    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Share trip")))) << app.dump().toStdString();
    // The menu's second entry; its popup is read by the keyboard.
    desktop->key(QStringLiteral("Down"));
    desktop->key(QStringLiteral("Down"));
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Save as PDF"), QStringLiteral("dialog"))))
        << app.dump().toStdString();
    const QString saved = desktop->homePath() + QStringLiteral("/Trip.pdf");
    desktop->key(QStringLiteral("ctrl+a"));
    desktop->type(saved);
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.waitUntil([&] { return QFileInfo(saved).size() > 0; })) << app.dump().toStdString();
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(saved), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Travel itinerary"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Northwind Air"))) << text.toStdString();

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Refresh change and refund eligibility"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return received("GET", "check_eligibility=true") == 1; }));
    EXPECT_TRUE(app.waitUntil([&] { return app.shownText().contains(QStringLiteral("Eligibility checked ")); }, 20000))
        << app.dump().toStdString();
    shot(QStringLiteral("trip-detail"));
    desktop->key(QStringLiteral("Escape"));

    ASSERT_TRUE(openTile(app, QStringLiteral("Vault")));
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Search Vault"), QStringLiteral("text")), QStringLiteral("mail")));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Mail, Login"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Reveal Password")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Hide Password"))));
    EXPECT_EQ(server->module<standin::VaultModule>().reveals(user), 1);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Copy Password"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Copied Password"))));
    EXPECT_EQ(server->module<standin::VaultModule>().reveals(user), 1); // the shown value, copied without a request
    shot(QStringLiteral("vault-detail"));

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Edit"))));
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Username"), QStringLiteral("text")), QStringLiteral("grace")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("More options")))) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Additional approved websites"), QStringLiteral("text")),
                             QStringLiteral("https://webmail.example.org")))
        << app.dump().toStdString();
    shot(QStringLiteral("vault-editor"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save to vault")).enabled())) << app.dump().toStdString();
    const QString mailID = standin::VaultModule::seedID(1);
    ASSERT_TRUE(app.waitUntil([&] { return server->module<standin::VaultModule>().version(user, mailID) == 2; }))
        << app.dump().toStdString();
    for (const auto& item : server->module<standin::VaultModule>().items(user)) {
        if (item.value("id").toString() == mailID) {
            EXPECT_EQ(item.value("additional_websites").toArray().first().toString(), u"https://webmail.example.org");
        }
    }
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add item"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Card")))) << app.dump().toStdString();
    // The scanner sheet opens over the card and its close button leaves the card as it was.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Scan card")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Close scanner")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Enter manually"))));
    shot(QStringLiteral("vault-scanner"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Close scanner"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Card number"), QStringLiteral("password text"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Card number"), QStringLiteral("password text")),
                             QStringLiteral("4111111111111111")))
        << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Security code"), QStringLiteral("password text")),
                             QStringLiteral("321")));
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Expiration"), QStringLiteral("text")), QStringLiteral("11/30")));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Name on card"), QStringLiteral("text")),
                             QStringLiteral("Ada Lovelace")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save to vault")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] {
        for (const auto& r : server->requests())
            if (r.method == "POST" && r.target == "/api/v1/vault/items")
                return true;
        return false;
    })) << app.dump().toStdString();

    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Search Vault"), QStringLiteral("text")), QStringLiteral("locker")));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Locker code"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Delete item"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Delete item")).nth(1))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return received("DELETE", "/api/v1/vault/items/") == 1; }));
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
