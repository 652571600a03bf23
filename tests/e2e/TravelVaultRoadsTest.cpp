// Trips and the vault as a new user meets them: the bookings scrolled to their end, a flight's
// reference copied, its itinerary saved as a PDF through the file dialog, its eligibility
// checked again and the page's note of the save gone after a while; then the vault searched, a login's
// password revealed and copied, a field edited, a card's picture held to the scanner and the scanner left
// with Escape, a card typed in through the new-item flow and an item deleted after the confirmation; and
// the vault's colours as the desktop's appearance changes, and a new login whose website is typed as a host.
#include "tests/e2e/support/E2ERoad.h"
#include "tests/e2e/support/E2ESettingsPortal.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/TripsModule.h"
#include "StandInBackend/modules/VaultModule.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonObject>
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

    // How many pixels inside the element's box show exactly this colour.
    int pixelsOf(App& app, const Match& match, QRgb colour)
    {
        const auto element = app.find(match);
        if (!element)
            return 0;
        const QImage seen = desktop->screenshot().copy(element->rect);
        int n = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                n += (seen.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

TEST_F(TravelVaultRoads, ABookingIsScrolledToCopiedSavedAsPDFAndRechecked)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));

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
    // Without a documents folder the dialog opens in the home folder.
    EXPECT_TRUE(app.find(Match::named(desktop->homePath(), QStringLiteral("combo box")))) << app.dump().toStdString();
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
    // The page says what came of it, over the booking's column rather than at the window's edge.
    const auto note = app.waitFor(Match::named(QString::fromUtf8("Saved “Trip.pdf” in home.")));
    EXPECT_TRUE(note) << app.dump().toStdString();
    const auto discuss = app.findAnywhere(Match::button(QStringLiteral("Discuss this trip")));
    if (note && discuss) {
        EXPECT_GE(note->rect.left(), discuss->rect.left() - 20);
        EXPECT_LE(note->rect.right(), discuss->rect.right() + 20);
    }
    // Journey counts read in words, not as the wire's labels.
    const QString page = app.shownText();
    EXPECT_FALSE(page.contains(QStringLiteral("Duration minutes"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Nonstop"))) << page.toStdString();

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Refresh change and refund eligibility"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return received("GET", "check_eligibility=true") == 1; }));
    EXPECT_TRUE(app.waitUntil([&] { return app.shownText().contains(QStringLiteral("Eligibility checked ")); }, 20000))
        << app.dump().toStdString();
    shot(QStringLiteral("trip-detail"));

    // What the share said goes after a short while, and the booking opened again does not say it.
    const Match said = Match::named(QString::fromUtf8("Saved “Trip.pdf” in home."));
    EXPECT_TRUE(app.waitGone(said, 30000)) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Booking ") + reference, QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Copy booking reference")))) << app.dump().toStdString();
    EXPECT_FALSE(app.find(said)) << app.dump().toStdString();
    shot(QStringLiteral("trip-detail-again"));
    EXPECT_TRUE(app.running());
}

TEST_F(TravelVaultRoads, AVaultLoginIsRevealedEditedACardScannedAndTypedInAndAnItemDeleted)
{
    // The scanner's camera: a picture of a blue card, as on a computer without one; sixteen bits a
    // channel, as many cameras and editors save them.
    const QString cardPicture = dir.filePath(QStringLiteral("blue-card.png"));
    {
        QImage blue(1280, 720, QImage::Format_RGBX64);
        blue.fill(QColor(0x10, 0x30, 0xE0));
        ASSERT_TRUE(blue.save(cardPicture));
    }
    QProcessEnvironment camera;
    camera.insert(QStringLiteral("TESSARY_CAMERA"), cardPicture);
    App& app = launch({}, camera);
    ASSERT_TRUE(signIn(app));
    const QUuid user = signedInUser();

    ASSERT_TRUE(openTile(app, QStringLiteral("Vault")));
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Search Vault"), QStringLiteral("text")), QStringLiteral("mail")));
    // The search, selected, is the desktop's primary selection; copying a secret leaves it so. The field
    // has the focus first, or the keys would select something else.
    const Match search = Match::named(QStringLiteral("Search Vault"), QStringLiteral("text"));
    ASSERT_TRUE(app.waitUntil([&] {
        const auto field = app.find(search);
        return field && field->focused;
    })) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+a"));
    std::optional<QString> primary;
    ASSERT_TRUE(app.waitUntil(
        [&] {
            primary = desktop->selection(QStringLiteral("PRIMARY"));
            return primary == u"mail";
        },
        45000))
        << "the primary selection reads " << (primary ? primary->toStdString() : std::string("nothing"));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Mail, Login"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Reveal Password")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Hide Password"))));
    EXPECT_EQ(server->module<standin::VaultModule>().reveals(user), 1);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Copy Password"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Copied Password"))));
    EXPECT_EQ(server->module<standin::VaultModule>().reveals(user), 1); // the shown value, copied without a request
    EXPECT_EQ(desktop->selection(QStringLiteral("CLIPBOARD")), QStringLiteral("tr0ub4dor&3"));
    EXPECT_EQ(desktop->selection(QStringLiteral("PRIMARY")), QStringLiteral("mail"));
    // A plain value copied says so under it.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Copy Username"))));
    EXPECT_TRUE(app.waitFor(Match::named(QStringLiteral("Copied"), QStringLiteral("label"))))
        << app.dump().toStdString();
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
    // The scanner sheet opens over the card, its one way out in its bar, which leaves the card as it was.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Scan card")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Close scanner")))) << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("Scan your card"), QStringLiteral("dialog"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Enter manually"))));
    // The card shows blue in the frame, not with its red and blue swapped.
    const auto colourCount = [&](bool blue) {
        const QImage screen = desktop->screenshot();
        int n = 0;
        for (int y = 0; y < screen.height(); y += 2)
            for (int x = 0; x < screen.width(); x += 2) {
                const QColor c = screen.pixelColor(x, y);
                n += blue ? c.blue() > 150 && c.red() < 80 : c.red() > 150 && c.blue() < 80;
            }
        return n;
    };
    EXPECT_TRUE(app.waitUntil([&] { return colourCount(true) > 2000; }, 20000));
    EXPECT_LT(colourCount(false), 200);
    shot(QStringLiteral("vault-scanner"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Close scanner"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Card number"), QStringLiteral("password text"))))
        << app.dump().toStdString();

    // A card drawn with its number and expiry, its number this size and this far from the left.
    const auto card = [&](int pixels, int left, const QString& number, const QString& expiry, QPoint expiryAt) {
        QImage picture(1280, 720, QImage::Format_RGB32);
        picture.fill(QColor(0x2a, 0x3b, 0x5c));
        QPainter painter(&picture);
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setPixelSize(pixels);
        painter.setFont(mono);
        painter.setPen(QColor(0xe8, 0xe8, 0xe8));
        painter.drawText(QPoint(left, 370), number);
        mono.setPixelSize(44);
        painter.setFont(mono);
        painter.drawText(expiryAt, QStringLiteral("VALID THRU ") + expiry);
        painter.end();
        return picture.save(cardPicture);
    };
    // A number that fails its check beside a good expiry: Escape closes the scanner, not the card,
    // and the expiry it read is in the form.
    ASSERT_TRUE(card(40, 260, QStringLiteral("4242 4242 4242 4241"), QStringLiteral("12/28"), QPoint(420, 430)));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Scan card")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil(
        [&] { return app.findAnywhere(Match::named(QStringLiteral("Expiry detected"))).has_value(); }, 40000))
        << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::button(QStringLiteral("Close scanner")))) << app.dump().toStdString();
    shot(QStringLiteral("vault-scanner-left"));
    // What the field holds, selected, is the primary selection.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Expiration"), QStringLiteral("text"))));
    desktop->key(QStringLiteral("ctrl+a"));
    EXPECT_TRUE(app.waitUntil([&] { return desktop->selection(QStringLiteral("PRIMARY")) == u"12/28"; }, 20000))
        << desktop->selection(QStringLiteral("PRIMARY")).value_or(QString()).toStdString();
    EXPECT_FALSE(app.findAnywhere(Match::containing(QStringLiteral("Discard unsaved changes?"))))
        << app.dump().toStdString();

    // Held close, the card fills the picture and its number runs nearly across it: it still reads whole.
    ASSERT_TRUE(card(96, 20, QStringLiteral("4242 4242 4242 4242"), QStringLiteral("12/35"), QPoint(300, 470)));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Scan card")).enabled())) << app.dump().toStdString();
    const Match scanned = Match::named(QString::fromUtf8("Check the scanned details, then save when you’re ready."));
    ASSERT_TRUE(app.waitUntil([&] { return app.findAnywhere(scanned).has_value(); }, 40000))
        << app.dump().toStdString();
    // Save waits for the rest, and says what it waits for; it stays where it is as that goes.
    EXPECT_TRUE(app.findAnywhere(Match::named(QStringLiteral("Enter the security code and name on card to save."))))
        << app.dump().toStdString();
    const auto waiting = app.find(Match::button(QStringLiteral("Save to vault")));
    ASSERT_TRUE(waiting) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Security code"), QStringLiteral("password text")),
                             QStringLiteral("321")));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Name on card"), QStringLiteral("text")),
                             QStringLiteral("Ada Lovelace")));
    const auto ready = app.waitFor(Match::button(QStringLiteral("Save to vault")).enabled());
    ASSERT_TRUE(ready) << app.dump().toStdString();
    EXPECT_EQ(ready->rect, waiting->rect);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save to vault")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] {
        for (const auto& r : server->requests())
            if (r.method == "POST" && r.target == "/api/v1/vault/items")
                return true;
        return false;
    })) << app.dump().toStdString();
    // The scanned number and expiry are what was stored.
    for (const auto& r : server->requests())
        if (r.method == "POST" && r.target == "/api/v1/vault/items") {
            EXPECT_TRUE(r.body.contains("\"4242424242424242\"")) << r.body.toStdString();
            EXPECT_TRUE(r.body.contains("\"12/35\"")) << r.body.toStdString();
        }

    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Search Vault"), QStringLiteral("text")), QStringLiteral("locker")));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Locker code"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Delete item"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Delete item")).nth(1))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return received("DELETE", "/api/v1/vault/items/") == 1; }));
    EXPECT_TRUE(app.running());
}

TEST_F(TravelVaultRoads, TheVaultDrawsInItsOwnColoursAndFollowsTheDesktopsAppearance)
{
    SettingsPortal portal;
    ASSERT_EQ(portal.start(), QString());
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Vault")));
    // The chosen filter chip is filled with the vault's accent, which follows the desktop live: its
    // own green in light and in dark, the same two under increased contrast.
    const Match chosen = Match::named(QStringLiteral("All"), QStringLiteral("check box"));
    ASSERT_TRUE(app.waitFor(chosen)) << app.dump().toStdString();
    struct Step {
        SettingsPortal::Scheme scheme;
        bool contrast;
        QRgb accent;
        const char* name;
    };
    const Step steps[] = {
        {SettingsPortal::Scheme::light, false, 0x176443, "vault-light"},
        {SettingsPortal::Scheme::dark, false, 0xAEF0C9, "vault-dark"},
        {SettingsPortal::Scheme::dark, true, 0xAEF0C9, "vault-dark-contrast"},
        {SettingsPortal::Scheme::light, true, 0x176443, "vault-light-contrast"},
    };
    for (const Step& step : steps) {
        portal.set(step.scheme, step.contrast);
        EXPECT_TRUE(app.waitUntil([&] { return pixelsOf(app, chosen, step.accent) > 200; }, 15000)) << step.name;
        shot(QString::fromLatin1(step.name));
    }

    // The chooser: the card and login tiles side by side, then the five kinds two to a row; no tile
    // for a custom item.
    portal.set(SettingsPortal::Scheme::dark, false);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add item"))));
    const QStringList tiles{QStringLiteral("Card"),           QStringLiteral("Login"),
                            QStringLiteral("Passport"),       QString::fromUtf8("Driver’s license"),
                            QStringLiteral("Known traveler"), QStringLiteral("Membership"),
                            QStringLiteral("Wi-Fi")};
    ASSERT_TRUE(app.waitFor(Match::button(tiles.first()))) << app.dump().toStdString();
    std::vector<QRect> places;
    for (const QString& tile : tiles) {
        const auto found = app.findAnywhere(Match::button(tile));
        ASSERT_TRUE(found) << tile.toStdString() << "\n" << app.dump().toStdString();
        places.push_back(found->rect);
    }
    EXPECT_EQ(places[0].top(), places[1].top());
    EXPECT_LT(places[0].left(), places[1].left());
    for (size_t i = 2; i < places.size(); ++i) {
        const QRect& before = places[i - 1];
        const bool sameRow = i % 2 == 1;
        EXPECT_TRUE(sameRow ? places[i].top() == before.top() && places[i].left() > before.left()
                            : places[i].top() > before.top())
            << tiles[int(i)].toStdString();
    }
    for (const char* gone : {"Custom item", "Known Traveler Number"})
        EXPECT_FALSE(app.findAnywhere(Match::button(QString::fromLatin1(gone)))) << gone;
    // The card and login tiles open a page here: no arrow of leaving the application in their corner. The
    // screen is drawn after the tree shows the tiles.
    for (size_t i : {size_t(0), size_t(1)}) {
        const QRect corner(places[i].right() - 20 - 24, places[i].top() + 20, 24, 24);
        EXPECT_TRUE(app.waitUntil([&] {
            const QImage chooser = desktop->screenshot();
            int low = 255, high = 0;
            for (int y = corner.top(); y <= corner.bottom(); ++y)
                for (int x = corner.left(); x <= corner.right(); ++x) {
                    low = std::min(low, qGray(chooser.pixel(x, y)));
                    high = std::max(high, qGray(chooser.pixel(x, y)));
                }
            return high - low < 12;
        })) << tiles[int(i)].toStdString();
    }
    shot(QStringLiteral("vault-chooser-dark"));

    // A login's website typed as a host is saved as its https address; an http one is refused, and
    // the form says why.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Login"))));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Username"), QStringLiteral("text")), QStringLiteral("ada")))
        << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Password"), QStringLiteral("password text")),
                             QStringLiteral("c0rrect-h0rse")));
    const Match website = Match::named(QStringLiteral("Website"), QStringLiteral("text"));
    ASSERT_TRUE(app.typeInto(website, QStringLiteral("http://example.com")));
    const Match why =
        Match::named(QStringLiteral("Enter a secure web address, such as example.com or https://example.com."));
    EXPECT_TRUE(app.waitFor(why, 10000)) << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::button(QStringLiteral("Save to vault")).enabled()));
    ASSERT_TRUE(app.typeInto(website, QStringLiteral("example.com")));
    EXPECT_TRUE(app.waitGone(why, 10000));
    shot(QStringLiteral("vault-new-login"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save to vault")).enabled())) << app.dump().toStdString();
    const QUuid user = signedInUser();
    const auto stored = [&] {
        for (const auto& item : server->module<standin::VaultModule>().items(user))
            for (const auto& field : item.value("fields").toArray())
                if (field.toObject().value("value").toString() == u"https://example.com")
                    return true;
        return false;
    };
    EXPECT_TRUE(app.waitUntil(stored)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
