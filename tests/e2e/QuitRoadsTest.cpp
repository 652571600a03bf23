// Quitting while a sheet is open, as a user does it: Ctrl+Q in the sheet ends the program; with unsaved
// edits in a sheet, Ctrl+Q asks first, pressed in the window behind the sheet or in the sheet: "Keep
// editing" keeps the program and the edits, which then save, and "Discard changes" ends it.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ContactsModule.h"
#include "StandInBackend/modules/VaultModule.h"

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
};

TEST_F(QuitRoads, CtrlQInASheetEndsTheProgram)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect contacts")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Desktop Contacts"), QStringLiteral("dialog"))))
        << app.dump().toStdString();
    // The window's menus cannot be opened past the sheet, and show so.
    const auto file = app.find(Match::named(QStringLiteral("File"), QStringLiteral("menu item")));
    ASSERT_TRUE(file) << app.dump().toStdString();
    EXPECT_FALSE(file->enabled);
    desktop->key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(app.waitUntil([&] { return !app.running(); }, 30000)) << app.dump().toStdString();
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

// An editor of a mini app, not in a sheet: Quit asks as the mini app's close does. Keeping the edits ends
// the quit and leaves them unsaved, so the next Quit asks again; letting them go ends the program, cleanly,
// and nothing of them is saved.
TEST_F(QuitRoads, UnsavedEditsInAMiniAppAskAsItsCloseDoes)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(editMail(app));
    ASSERT_TRUE(app.typeInto(username, QStringLiteral("grace"))) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+q"));
    const Match question = Match::named(QStringLiteral("Discard unsaved changes?"));
    ASSERT_TRUE(app.waitFor(question, 30000)) << app.dump().toStdString();
    shot(QStringLiteral("quit-asks-over-a-mini-app"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Keep editing")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitGone(question)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.find(Match::button(QStringLiteral("Save to vault")).enabled())) << app.dump().toStdString();

    // Back in the field, as editing goes on.
    ASSERT_TRUE(app.click(username)) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Discard changes")), 30000)) << app.dump().toStdString();
    expectEndedCleanly(app);
    EXPECT_EQ(server->module<standin::VaultModule>().version(signedInUser(), standin::VaultModule::seedID(1)), 1);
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
