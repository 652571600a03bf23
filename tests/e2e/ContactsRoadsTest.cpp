// The contacts as a new user meets them: search the saved contacts, change one's phone and birthday,
// add one with a date of their own, delete another, then read the Google contacts to their end; and
// the desktop's address book, not connected yet, whose connection page opens from the list, its sheets
// whole on a large screen and a small one.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/ContactsModule.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tessary::e2e {
namespace {

class ContactsRoads : public Road {
protected:
    // The wheel over the sheet's scroll bar: the form is taller than the sheet.
    void scrollSheet(App& app, int clicks)
    {
        for (const Element& e : app.elements())
            if (e.role == u"scroll bar" && e.rect.left() > 700 && e.rect.height() > 300)
                desktop->scroll(e.rect.center(), clicks);
    }
};

TEST_F(ContactsRoads, SearchEditAddDeleteAndPageGoogle)
{
    auto& contacts = server->module<standin::ContactsModule>();
    contacts.seededSaved = 60;
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const QUuid user = signedInUser();
    server->module<standin::ConnectionsModule>().setConnection(
        user, QStringLiteral("google"),
        {{QStringLiteral("status"), QStringLiteral("connected")},
         {QStringLiteral("capabilities"), QJsonArray{QStringLiteral("contacts")}},
         {QStringLiteral("email"), QStringLiteral("you@example.com")}});
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    const Match quibb = Match::named(QStringLiteral("Quibb"), QStringLiteral("check box"));
    ASSERT_TRUE(app.check(quibb)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Contacts"), QStringLiteral("list"))))
        << app.dump().toStdString();

    // Search, open, change the phone and give a birthday without a year.
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Search contacts"), QStringLiteral("text")), QStringLiteral("Ada")))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Ada Baker"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Edit contact")))) << app.dump().toStdString();
    expectSheetPresentation(app, QStringLiteral("Edit contact"), QStringLiteral("Cancel"));
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("Phone"), QStringLiteral("text")), QStringLiteral("+14155550199")))
        << app.dump().toStdString();
    // The form is taller than the sheet: the wheel over a field brings the birthday into view.
    scrollSheet(app, 20);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add birthday")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done")))) << app.dump().toStdString();
    shot(QStringLiteral("contacts-editor"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] {
        const auto stored = contacts.saved(user, QStringLiteral("c25"));
        return stored && stored->value(u"version").toInteger() == 2;
    })) << app.dump().toStdString();
    const QJsonObject changed = *contacts.saved(user, QStringLiteral("c25"));
    EXPECT_EQ(changed.value(u"phones").toArray().first().toObject().value(u"value").toString(),
              QStringLiteral("+14155550199"));
    EXPECT_EQ(changed.value(u"birthday").toObject(), (QJsonObject{{"month", 1}, {"day", 1}}));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("(415) 555-0199")))) << app.dump().toStdString();

    // A new contact with a date field of its own.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("New contact")))) << app.dump().toStdString();
    ASSERT_TRUE(
        app.typeInto(Match::named(QStringLiteral("First name"), QStringLiteral("text")), QStringLiteral("Rowan")))
        << app.dump().toStdString();
    scrollSheet(app, 40);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add custom field")))) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Label"), QStringLiteral("text")), QStringLiteral("Met")))
        << app.dump().toStdString();
    // The type is chosen from the keyboard, one key (a change of type rebuilds the row): the sheet is no
    // taller than the window, and a picker's list can drop down past the sheet's fold.
    desktop->key(QStringLiteral("Tab"));
    desktop->type(QStringLiteral("D")); // the first type whose name starts so
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Date"), QStringLiteral("combo box"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Choose date")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return contacts.saved(user, QStringLiteral("c61")).has_value(); }))
        << app.dump().toStdString();
    const QJsonObject made = *contacts.saved(user, QStringLiteral("c61"));
    EXPECT_EQ(made.value(u"name").toString(), QStringLiteral("Rowan"));
    const QJsonObject field = made.value(u"custom_fields").toArray().first().toObject();
    EXPECT_EQ(field.value(u"type").toString(), QStringLiteral("date"));
    EXPECT_EQ(field.value(u"label").toString(), QStringLiteral("Met"));
    EXPECT_EQ(field.value(u"value").toString().size(), 10);

    // Delete another after the confirmation.
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search contacts"), QStringLiteral("text")),
                             QStringLiteral("Ada Castillo")))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Ada Castillo"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Delete")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Delete contact")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return !contacts.saved(user, QStringLiteral("c49")); }))
        << app.dump().toStdString();

    // Google, scrolled to its end: every page asked for once, the last token included.
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search contacts"), QStringLiteral("text")), QString()))
        << app.dump().toStdString();
    desktop->key(QStringLiteral("BackSpace"));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Google"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    const auto list = app.waitFor(Match::named(QStringLiteral("Contacts"), QStringLiteral("list")));
    ASSERT_TRUE(list) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] {
        desktop->scroll(list->rect.center(), 10);
        for (const auto& request : server->requests())
            if (request.target == "/api/v1/connections/google/contacts?query=&page_token=p100")
                return true;
        return false;
    })) << app.dump().toStdString();
    shot(QStringLiteral("contacts-google"));
    EXPECT_TRUE(app.running());
}

// A save the account has no room for: the editor says so, in the backend's words, and the contact typed
// stays in it to be saved once there is room.
TEST_F(ContactsRoads, ASaveRefusedForRoomSaysWhyAndKeepsTheEdits)
{
    auto& contacts = server->module<standin::ContactsModule>();
    contacts.seededSaved = 3;
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const QUuid user = signedInUser();
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    ASSERT_TRUE(app.check(Match::named(QStringLiteral("Quibb"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Contacts"), QStringLiteral("list"))))
        << app.dump().toStdString();
    // Meanwhile the account came to hold all it may.
    const QString notes(1024 * 1024, u'n');
    for (qsizetype kept = 0; kept <= standin::ContactsModule::maxAccountBytes; kept += notes.size())
        contacts.add(user, standin::ContactsModule::savedContact(QStringLiteral("big%1").arg(kept), 1,
                                                                 QJsonObject{{"notes", notes}}));

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("New contact")))) << app.dump().toStdString();
    const Match firstName = Match::named(QStringLiteral("First name"), QStringLiteral("text"));
    ASSERT_TRUE(app.typeInto(firstName, QStringLiteral("Rowan"))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save")).enabled())) << app.dump().toStdString();
    const QString reason = QStringLiteral("There is no room for more contacts.");
    ASSERT_TRUE(app.waitFor(Match::containing(reason))) << app.dump().toStdString();
    shot(QStringLiteral("contacts-no-room"));
    EXPECT_FALSE(app.find(Match::containing(QStringLiteral("cancel and refresh")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("OK")))) << app.dump().toStdString();
    // The notice under the form says it too.
    EXPECT_TRUE(app.reveal(Match::containing(reason, QStringLiteral("label")))) << app.dump().toStdString();
    shot(QStringLiteral("contacts-no-room-notice"));

    // The edits stayed: saved again, the same contact goes out.
    const auto saves = [&] {
        std::vector<QJsonObject> sent;
        for (const auto& request : server->requests())
            if (request.method == "POST" && request.target == "/api/v1/contacts/saved")
                sent.push_back(QJsonDocument::fromJson(request.body).object());
        return sent;
    };
    ASSERT_EQ(saves().size(), 1u);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return saves().size() == 2; })) << app.dump().toStdString();
    EXPECT_EQ(saves().back().value(u"given_name").toString(), QStringLiteral("Rowan"));
    EXPECT_TRUE(app.waitFor(Match::containing(reason))) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
}

TEST_F(ContactsRoads, TheDesktopSourceOpensItsConnectionPage)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    // The list opens on the desktop's address book, not connected yet: its connection page opens over the list.
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Connect Desktop Contacts")))) << app.dump().toStdString();
    const auto desktopTab = app.find(Match::named(QStringLiteral("Desktop"), QStringLiteral("check box")));
    ASSERT_TRUE(desktopTab) << app.dump().toStdString();
    EXPECT_TRUE(desktopTab->checked);
    shot(QStringLiteral("contacts-desktop"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect contacts")))) << app.dump().toStdString();
    const Match sheet = Match::named(QStringLiteral("Desktop Contacts"), QStringLiteral("dialog"));
    ASSERT_TRUE(app.waitFor(sheet)) << app.dump().toStdString();
    expectSheetPresentation(app, QStringLiteral("Desktop Contacts"), QStringLiteral("Done"));
    EXPECT_TRUE(app.reveal(Match::button(QStringLiteral("Connect Contacts")))) << app.dump().toStdString();
    shot(QStringLiteral("contacts-desktop-sheet"));
    const auto directoryReads = [&] {
        int reads = 0;
        for (const auto& request : server->requests())
            reads += request.target.startsWith("/api/v1/contacts/directory?");
        return reads;
    };
    const int before = directoryReads();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitGone(sheet)) << app.dump().toStdString();
    // Closing the page reads the list again.
    EXPECT_TRUE(app.waitUntil([&] { return directoryReads() > before; }));
    EXPECT_TRUE(app.running());
}

// The desktop's sheets as a screen of 1280 × 900 and one of 800 × 600 show them: the connection page's
// "Connect Contacts" in view without scrolling, and the chooser it opens as tall as its address books and
// the vCard way under them.
class DesktopContactsSheets : public Road {
protected:
    void sheetsShowWhole(const QString& screen)
    {
        App& app = launch();
        ASSERT_TRUE(signIn(app));
        ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
        ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect contacts")))) << app.dump().toStdString();
        const auto inside = [&](const Match& in, const Match& what) {
            const auto sheet = app.find(in);
            const auto item = app.find(what);
            return sheet && item && sheet->rect.contains(item->rect);
        };
        const Match connection = Match::named(QStringLiteral("Desktop Contacts"), QStringLiteral("dialog"));
        const Match connect = Match::button(QStringLiteral("Connect Contacts"));
        ASSERT_TRUE(app.waitUntil([&] { return inside(connection, connect); })) << app.dump().toStdString();
        shot(QStringLiteral("desktop-contacts-") + screen);
        ASSERT_TRUE(app.click(connect)) << app.dump().toStdString();
        const Match chooser = Match::named(QStringLiteral("Share Contacts"), QStringLiteral("dialog"));
        // The desktop's own address book comes in once its registry has answered.
        ASSERT_TRUE(app.waitUntil([&] {
            return inside(chooser, Match::button(QStringLiteral("Personal")))
                   && inside(chooser, Match::button(QStringLiteral("Choose a vCard File…")));
        })) << app.dump().toStdString();
        shot(QStringLiteral("share-contacts-") + screen);
        EXPECT_TRUE(app.running());
    }
};

class DesktopContactsSheetsLarge : public DesktopContactsSheets {
protected:
    QSize screenSize() const override { return {1280, 900}; }
};

class DesktopContactsSheetsSmall : public DesktopContactsSheets {
protected:
    QSize screenSize() const override { return {800, 600}; }
};

TEST_F(DesktopContactsSheetsLarge, ShowWhole)
{
    sheetsShowWhole(QStringLiteral("1280x900"));
}

TEST_F(DesktopContactsSheetsSmall, ShowWhole)
{
    sheetsShowWhole(QStringLiteral("800x600"));
}

} // namespace
} // namespace tessary::e2e
