// The address-book road of a newcomer: Settings › Connections › Desktop Contacts, "Connect Contacts",
// the chooser closed once and "Connect Contacts" again, a vCard file of 500 people picked in the
// chooser, the first sync, the connection listed under Connected, then the synced directory searched
// and a contact with a photo opened.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/PhoneContactsModule.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace tessary::e2e {
namespace {

class PhoneContactsRoads : public Road {
protected:
    // 500 people; the last has a photo: a green square. Person 7's picture, 2.5 MB as text, is too
    // large for a card: the contact is read without it.
    QString writeCards()
    {
        QImage photo(120, 120, QImage::Format_RGB32);
        photo.fill(QColor(0, 160, 0));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 90);
        QImage large(800, 800, QImage::Format_RGB888);
        large.fill(QColor(0, 160, 0));
        QByteArray bitmap;
        QBuffer bitmapBuffer(&bitmap);
        bitmapBuffer.open(QIODevice::WriteOnly);
        large.save(&bitmapBuffer, "BMP");
        QByteArray cards;
        for (int i = 0; i < 499; ++i)
            cards += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:person-%1\r\nFN:Person "
                                    "%1\r\nTEL;TYPE=CELL:+1555%2\r\n%3END:VCARD\r\n")
                         .arg(i)
                         .arg(i, 7, 10, QLatin1Char('0'))
                         .arg(i == 7 ? QStringLiteral("PHOTO;ENCODING=b;TYPE=BMP:%1\r\n")
                                           .arg(QString::fromLatin1(bitmap.toBase64()))
                                     : QString())
                         .toUtf8();
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nFN:Ada Green\r\nORG:Analytical Engines\r\n"
                 "EMAIL;TYPE=WORK:ada@example.com\r\nPHOTO;ENCODING=b;TYPE=JPEG:"
                 + jpeg.toBase64() + "\r\nEND:VCARD\r\n";
        const QString path = QDir(desktop->homePath()).filePath(QStringLiteral("people.vcf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cards);
        return path;
    }

    // What the stand-in received, for failure messages.
    QString received() const
    {
        QString lines;
        for (const auto& request : server->requests())
            lines += QString::fromLatin1(request.method + ' ' + request.target.left(120) + '\n');
        return lines;
    }

    // Pixels of the photo's green in the window.
    int greenPixels() const
    {
        const QImage seen = desktop->screenshot();
        int green = 0;
        for (int y = 0; y < seen.height(); y += 2)
            for (int x = 0; x < seen.width(); x += 2) {
                const QColor c = seen.pixelColor(x, y);
                green += c.green() > 120 && c.red() < 60 && c.blue() < 60;
            }
        return green;
    }
};

TEST_F(PhoneContactsRoads, AVCardFileSyncsAndItsPeopleAreFoundAndOpened)
{
    const QString cards = writeCards();
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openAvailableConnections(app));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Desktop Contacts")))) << app.dump().toStdString();
    ASSERT_TRUE(app.reveal(Match::containing(QStringLiteral("Just say")))) << app.dump().toStdString();
    shot(QStringLiteral("contacts-onboarding"));
    // The orbit's bubbles bob while the page shows: the window changes with nothing pressed.
    const QImage still = desktop->screenshot();
    EXPECT_TRUE(app.waitUntil([&] { return desktop->screenshot() != still; }, 10000));

    // Closed without a choice: the page says what to do, and connecting shows the chooser again.
    // Nothing syncs while the chooser waits.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect Contacts"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Cancel")))) << app.dump().toStdString();
    EXPECT_FALSE(app.findAnywhere(Match::containing(QStringLiteral("Syncing your contacts"))))
        << app.dump().toStdString();
    shot(QStringLiteral("contacts-chooser"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Cancel")))) << app.dump().toStdString();
    ASSERT_TRUE(app.reveal(Match::named(QStringLiteral("Choose an address book or a vCard file, then try again."))))
        << app.dump().toStdString();
    EXPECT_TRUE(app.reveal(Match::button(QStringLiteral("Choose again"))));
    shot(QStringLiteral("contacts-chooser-closed"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect Contacts"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Choose a vCard File…")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("File name")), 30000)) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+a"));
    desktop->type(cards);
    desktop->key(QStringLiteral("Return"));

    // The first sync shows its progress, uploads the whole file, then the synced page says when.
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Syncing your contacts"))))
        << app.dump().toStdString() << received().toStdString();
    const auto syncLine = [&] {
        const auto line = app.find(Match::containing(QStringLiteral("Synced ")));
        return line ? line->shown() : QString();
    };
    ASSERT_TRUE(app.waitUntil([&] { return syncLine().endsWith(QStringLiteral(" ago")); }))
        << app.dump().toStdString() << app.output().toStdString() << received().toStdString();
    // The line follows the clock while it shows.
    const QString firstLine = syncLine();
    EXPECT_TRUE(app.waitUntil([&] { return syncLine().endsWith(QStringLiteral(" ago")) && syncLine() != firstLine; }))
        << firstLine.toStdString();
    EXPECT_TRUE(app.waitFor(Match::named(QStringLiteral("500 contacts connected"))));
    shot(QStringLiteral("contacts-synced"));
    auto& module = server->module<standin::PhoneContactsModule>();
    const auto* account = module.account(signedInUser());
    ASSERT_TRUE(account);
    ASSERT_EQ(account->sources.size(), 1u);
    const QJsonArray uploaded = account->sources.begin()->second.contacts;
    ASSERT_EQ(uploaded.size(), 500);
    EXPECT_FALSE(uploaded.last().toObject().value(QStringLiteral("photo")).toString().isEmpty());
    EXPECT_EQ(uploaded.at(7).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Person 7"));
    EXPECT_FALSE(uploaded.at(7).toObject().contains(QStringLiteral("photo")));
    EXPECT_FALSE(app.findAnywhere(Match::containing(QStringLiteral("left out")))) << "nothing was left out";

    // Searching the directory narrows it to the people whose name matches.
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Person 0,"), QStringLiteral("list item"))));
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Find someone"), QStringLiteral("text")), QStringLiteral("Ada")));
    ASSERT_TRUE(app.waitUntil([&] {
        return !app.findAnywhere(Match::containing(QStringLiteral("Person 0,"), QStringLiteral("list item")));
    }));
    const int greenBefore = greenPixels();
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Ada Green"), QStringLiteral("list item"))))
        << app.dump().toStdString();

    // The contact's page: the backend's record with its photo.
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Email addresses")))) << app.dump().toStdString();
    EXPECT_TRUE(app.waitFor(Match::named(QStringLiteral("Analytical Engines"))));
    EXPECT_TRUE(app.waitFor(Match::named(QStringLiteral("ada@example.com"))));
    EXPECT_TRUE(app.waitUntil([&] { return greenPixels() > greenBefore + 400; })) << greenBefore;
    shot(QStringLiteral("contacts-detail"));
    // Each key asks the directory again, and the answer to "A" already leaves Person 0 out.
    EXPECT_TRUE(app.waitUntil([&] {
        for (const auto& request : server->requests())
            if (request.target.startsWith("/api/v1/contacts/directory?query=Ada"))
                return true;
        return false;
    })) << received().toStdString();

    // Back in Connections, the connection stands under Connected.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Connected"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    EXPECT_TRUE(app.waitFor(Match::containing(QStringLiteral("Desktop Contacts"), QStringLiteral("push button"))))
        << app.dump().toStdString();
    shot(QStringLiteral("contacts-connected"));
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
