// Quitting while a sheet is open, as a user does it: Ctrl+Q in the sheet ends the program, and so does
// File › Quit, whose menu opens over the sheet; with unsaved edits in a sheet, Ctrl+Q asks first, pressed
// in the window behind the sheet or in the sheet: "Keep editing" keeps the program and the edits, which
// then save, and "Discard changes" ends it; Space and Escape at the question keep the edits. The keyboard
// comes back to the window after every sheet and question, and a scan with no camera leaves the card as it
// was.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ContactsModule.h"
#include "StandInBackend/modules/VaultModule.h"

#include <QImage>
#include <QJsonObject>

namespace tessary::e2e {
namespace {

class QuitRoads : public Road {
protected:
    // The vault's Mail login in its editor, from the launcher.
    bool editMail(App& app)
    {
        if (!openTile(app, QStringLiteral("Vault")))
            return false;
        if (!app.click(Match::named(QStringLiteral("Mail, Login"), QStringLiteral("list item"))))
            return fail(app, "no Mail in the vault");
        if (!app.click(Match::button(QStringLiteral("Edit"))))
            return fail(app, "no Edit");
        return app.waitFor(username) || fail(app, "no editor");
    }
    // Ended by itself, and cleanly: no sanitizer's report, no signal.
    void expectEndedCleanly(App& app)
    {
        ASSERT_TRUE(app.waitUntil([&] { return !app.running(); }, 30000)) << app.dump().toStdString();
        EXPECT_EQ(app.exitCode(), 0) << app.output().toStdString();
        EXPECT_FALSE(app.output().contains(u"Sanitizer")) << app.output().toStdString();
    }

    const Match username = Match::named(QStringLiteral("Username"), QStringLiteral("text"));
    // A corner of the screen outside the window.
    const QPoint away{2, 2};
};

TEST_F(QuitRoads, CtrlQInASheetEndsTheProgram)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect contacts")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Desktop Contacts"), QStringLiteral("dialog"))))
        << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(app.waitUntil([&] { return !app.running(); }, 30000)) << app.dump().toStdString();
}

// The menus stay open to the user over a sheet, as their keys do: File › Quit ends the program.
TEST_F(QuitRoads, TheFileMenuQuitsOverASheet)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect contacts")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Desktop Contacts"), QStringLiteral("dialog"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("File"), QStringLiteral("menu item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Quit"), QStringLiteral("menu item"))))
        << app.dump().toStdString();
    expectEndedCleanly(app);
}

TEST_F(QuitRoads, UnsavedEditsAskFirstWhicheverWindowHasTheKeys)
{
    auto& contacts = server->module<standin::ContactsModule>();
    contacts.seededSaved = 3;
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const auto savedNamed = [&](const QString& name) {
        for (const QJsonObject& contact : contacts.account(signedInUser()).saved)
            if (contact.value(u"name").toString() == name)
                return true;
        return false;
    };
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    ASSERT_TRUE(app.check(Match::named(QStringLiteral("Quibb"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    const Match editor = Match::named(QStringLiteral("New contact"), QStringLiteral("dialog"));
    const Match firstName = Match::named(QStringLiteral("First name"), QStringLiteral("text"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("New contact")))) << app.dump().toStdString();
    const auto sheet = app.waitFor(editor);
    ASSERT_TRUE(sheet) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(firstName, QStringLiteral("Rowan"))) << app.dump().toStdString();

    // The window behind the sheet takes the keys: a press on it, beside the sheet.
    const auto frame = app.find(Match::named({}, QStringLiteral("frame")));
    ASSERT_TRUE(frame) << app.dump().toStdString();
    desktop->click(QPoint(frame->rect.left() + 4, sheet->rect.center().y()));
    desktop->key(QStringLiteral("ctrl+q"));
    const Match question = Match::named(QStringLiteral("Discard unsaved changes?"));
    ASSERT_TRUE(app.waitFor(question, 30000)) << app.dump().toStdString();
    shot(QStringLiteral("quit-asks"));
    // Kept: the edits stay and save, and the program goes on once the sheet has closed.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Keep editing")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitGone(question)) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return savedNamed(QStringLiteral("Rowan")); })) << app.dump().toStdString();
    ASSERT_TRUE(app.waitGone(editor)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());

    // Pressed in a sheet this time; letting the edits go ends the program, and nothing of them is saved.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("New contact")))) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(firstName, QStringLiteral("Sam"))) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Discard changes")), 30000)) << app.dump().toStdString();
    EXPECT_TRUE(app.waitUntil([&] { return !app.running(); }, 30000)) << app.dump().toStdString();
    EXPECT_FALSE(savedNamed(QStringLiteral("Sam")));
}

// An editor of a mini app, not in a sheet: Quit asks as the mini app's close does, with the kit's alert
// over the dimmed window, where a reflex Return keeps the edits. Keeping the edits ends the quit and
// leaves them unsaved, and the keys go on into the field; the next Quit asks again, from the menu over the
// editor's own question too; letting them go ends the program, cleanly, and nothing of them is saved.
TEST_F(QuitRoads, UnsavedEditsInAMiniAppAskAsItsCloseDoes)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(editMail(app));
    ASSERT_TRUE(app.typeInto(username, QStringLiteral("grace"))) << app.dump().toStdString();
    ASSERT_TRUE(fieldHolds(app, QStringLiteral("grace"))) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+q"));
    const Match question = Match::named(QStringLiteral("Discard unsaved changes?"), QStringLiteral("dialog"));
    ASSERT_TRUE(app.waitFor(question, 30000)) << app.dump().toStdString();
    shot(QStringLiteral("quit-asks-over-a-mini-app"));
    // "Keep editing" holds the keyboard as the question opens: a reflex Return keeps the edits.
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.waitGone(question)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.find(Match::button(QStringLiteral("Save to vault")).enabled())) << app.dump().toStdString();

    // Back in the field, as editing goes on: typed keys reach it with no press first. The pointer stands
    // away from the window, where the keys follow the keyboard's window and never the pointer's.
    desktop->moveTo(away);
    desktop->type(QStringLiteral("r"));
    ASSERT_TRUE(fieldHolds(app, QStringLiteral("gracer"))) << app.dump().toStdString();
    // The editor's own question ("Cancel"), kept by Escape, gives the keys back to the field as well.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Cancel")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(question)) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(question)) << app.dump().toStdString();
    desktop->moveTo(away);
    desktop->type(QStringLiteral("s"));
    ASSERT_TRUE(fieldHolds(app, QStringLiteral("gracers"))) << app.dump().toStdString();

    // File › Quit over the editor's question: the question goes, and Quit asks its own.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Cancel")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(question)) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("File"), QStringLiteral("menu item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Quit"), QStringLiteral("menu item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Discard changes")), 30000)) << app.dump().toStdString();
    expectEndedCleanly(app);
    EXPECT_EQ(server->module<standin::VaultModule>().version(signedInUser(), standin::VaultModule::seedID(1)), 1);
}

// Quit's question over a mini app's editor opens with "Keep editing" holding the keyboard: Space, pressed
// on reflex, keeps the edits and the program, and the keys go on into the field. Escape keeps them as well,
// the question goes, and the next Quit asks again; letting the edits go then ends the program.
TEST_F(QuitRoads, SpaceAndEscapeAtQuitsQuestionKeepTheEditsAndTheNextQuitAsksAgain)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(editMail(app));
    ASSERT_TRUE(app.typeInto(username, QStringLiteral("grace"))) << app.dump().toStdString();
    const Match question = Match::named(QStringLiteral("Discard unsaved changes?"), QStringLiteral("dialog"));
    const Match keep = Match::button(QStringLiteral("Keep editing"));
    desktop->key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(app.waitFor(question, 30000)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] {
        const auto button = app.find(keep);
        return button && button->focused;
    })) << "the keyboard is not on Keep editing: "
        << app.dump().toStdString();
    desktop->key(QStringLiteral("space"));
    ASSERT_TRUE(app.waitGone(question)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
    desktop->moveTo(away);
    desktop->type(QStringLiteral("r"));
    ASSERT_TRUE(fieldHolds(app, QStringLiteral("gracer"))) << app.dump().toStdString();

    desktop->key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(app.waitFor(question, 30000)) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(question)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
    desktop->key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(app.waitFor(question, 30000)) << "Quit did not ask again: " << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Discard changes")))) << app.dump().toStdString();
    expectEndedCleanly(app);
    EXPECT_EQ(server->module<standin::VaultModule>().version(signedInUser(), standin::VaultModule::seedID(1)), 1);
}

// With no camera the scanner leaves the card as it was: the note says so, nothing dims the window, and the
// number is typed into its field; Cancel asks, and Ctrl+Q ends the program.
TEST_F(QuitRoads, ScanCardWithoutACameraLeavesTheCardAsItWas)
{
    QProcessEnvironment camera;
    camera.insert(QStringLiteral("TESSARY_CAMERA"), dir.filePath(QStringLiteral("no-such-card.png")));
    App& app = launch({}, camera);
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Vault")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add item")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Card")))) << app.dump().toStdString();
    const Match number = Match::named(QStringLiteral("Card number"), QStringLiteral("password text"));
    const auto field = app.waitFor(number);
    const auto frame = app.find(Match::named({}, QStringLiteral("frame")));
    ASSERT_TRUE(field && frame) << app.dump().toStdString();
    // The window's ground beside the card's fields, as the page shows it before the scan.
    const QPoint ground((frame->rect.left() + field->rect.left()) / 2, field->rect.center().y());
    const QColor before = desktop->screenshot().pixelColor(ground);

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Scan card")).enabled())) << app.dump().toStdString();
    // The note stands under "Scan card", where the form may have to be scrolled to.
    ASSERT_TRUE(app.waitUntil([&] {
        return app
            .findAnywhere(Match::named(QStringLiteral("The camera is unavailable. Enter your card details below.")))
            .has_value();
    })) << app.dump().toStdString();
    shot(QStringLiteral("scan-without-a-camera"));
    EXPECT_FALSE(app.find(Match::named(QStringLiteral("Scan your card"), QStringLiteral("dialog"))))
        << app.dump().toStdString();
    EXPECT_EQ(desktop->screenshot().pixelColor(ground), before) << "the window is dimmed";

    ASSERT_TRUE(app.typeInto(number, QStringLiteral("4242424242424242"))) << app.dump().toStdString();
    // What the card still needs no longer names the number.
    EXPECT_TRUE(
        app.waitFor(Match::named(QStringLiteral("Enter the security code, expiration and name on card to save."))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Cancel")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Discard changes")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitGone(number)) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+q"));
    expectEndedCleanly(app);
}

// The scanner sheet gone, the keyboard is the card's again: Space on "Scan card", which has it, opens the
// scanner anew, and Escape closes it.
TEST_F(QuitRoads, TheKeyboardComesBackAfterTheScannerSheet)
{
    const QString picture = dir.filePath(QStringLiteral("blank-card.png"));
    {
        QImage blank(640, 360, QImage::Format_RGB32);
        blank.fill(QColor(0x2a, 0x3b, 0x5c));
        ASSERT_TRUE(blank.save(picture));
    }
    QProcessEnvironment camera;
    camera.insert(QStringLiteral("TESSARY_CAMERA"), picture);
    App& app = launch({}, camera);
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Vault")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add item")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Card")))) << app.dump().toStdString();
    const Match scanner = Match::named(QStringLiteral("Scan your card"), QStringLiteral("dialog"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Scan card")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Close scanner")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitGone(scanner)) << app.dump().toStdString();
    desktop->moveTo(away);
    desktop->key(QStringLiteral("space"));
    ASSERT_TRUE(app.waitFor(scanner, 30000)) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(scanner)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
}

// With nothing to lose the program ends at once over an editor just opened, by Quit and by the desktop's
// end of the session alike, and cleanly.
TEST_F(QuitRoads, AnUneditedEditorEndsWithTheProgram)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(editMail(app));
    desktop->key(QStringLiteral("ctrl+q"));
    expectEndedCleanly(app);

    App& again = launch();
    ASSERT_TRUE(editMail(again));
    again.quit();
    expectEndedCleanly(again);
}

} // namespace
} // namespace tessary::e2e
