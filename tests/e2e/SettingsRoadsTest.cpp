// Settings as a newcomer walks it with the keyboard and the pointer: a custom server added from
// Connections, a refused address told in the backend's own sentence, Dictation's rows by their
// names, Escape back a page at a time until Settings closes, also after a save on "Your assistant", a
// sheet without the page's washes, and a menu bar that shows disabled while a sheet holds the window.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConnectionsModule.h"

namespace tessary::e2e {
namespace {

class SettingsRoads : public Road { };

TEST_F(SettingsRoads, AddCustomMCPTellsARefusedAddressPlainlyDictationNamesItsRowsAndEscapeGoesBackAlsoAfterASave)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openAvailableConnections(app));
    const Match available = Match::named(QStringLiteral("Available"), QStringLiteral("check box"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add custom MCP")))) << app.dump().toStdString();
    // The bar names the page it opened.
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Custom MCP"), QStringLiteral("label"))))
        << app.dump().toStdString();

    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Server URL"), QStringLiteral("text")),
                             QStringLiteral("http://plain.tools.test/mcp")));
    ASSERT_TRUE(app.typeInto(Match::named(QString(), QStringLiteral("text")).nth(1), QStringLiteral("Plain tools")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect server"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("The server address must be an HTTPS address."))))
        << app.dump().toStdString();
    const QString shown = app.shownText();
    EXPECT_FALSE(shown.contains(QStringLiteral("HTTP 422"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("\"detail\""))) << shown.toStdString();
    const QUuid user = signedInUser();
    EXPECT_TRUE(server->module<standin::ConnectionsModule>().servers(user).isEmpty());

    // Escape leaves the custom server's page, then Connections.
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitFor(available)) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    // Dictation's rows are announced by what they say.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Dictation")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Recent Dictations")))) << app.dump().toStdString();
    EXPECT_FALSE(app.shownText().contains(QStringLiteral("quillet."))) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Connections")))) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    EXPECT_TRUE(app.waitGone(Match::button(QStringLiteral("Dictation")))) << app.dump().toStdString();

    // A colour saved on "Your assistant": the page disables itself, focused Save button and all, while it
    // saves; Escape still goes back to the first page, and only the next one closes Settings.
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Your assistant"), QStringLiteral("push button"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Rose")).enabled(), 30000)) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save changes")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("All changes saved")))) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Dictation")))) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    EXPECT_TRUE(app.waitGone(Match::button(QStringLiteral("Dictation")))) << app.dump().toStdString();

    // A sheet is a card of one colour: the backdrop's washes stay on the page beneath it. (Wash pixels are
    // light, green-tinted greys; no text or control of these pages is drawn in them.)
    const auto washPixels = [&](const QRect& area) {
        const QImage screen = desktop->screenshot();
        int n = 0;
        for (int y = std::max(0, area.top()); y <= std::min(screen.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(screen.width() - 1, area.right()); ++x) {
                const QColor c = screen.pixelColor(x, y);
                n += c.red() >= 200 && c.blue() >= 200 && c.green() - c.red() >= 4 && c.green() - c.blue() >= 2;
            }
        return n;
    };
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Sign-in details")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Email, Add")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Send Code")))) << app.dump().toStdString();
    const auto cancel = app.find(Match::button(QStringLiteral("Cancel")));
    const auto sendCode = app.find(Match::button(QStringLiteral("Send Code")));
    ASSERT_TRUE(cancel && sendCode);
    shot(QStringLiteral("settings-sheet"));
    // The screen is drawn after the tree shows the sheet.
    const QRect inSheet(cancel->rect.topLeft(), sendCode->rect.bottomRight());
    EXPECT_TRUE(app.waitUntil([&] { return washPixels(inSheet) == 0; })) << washPixels(inSheet);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Cancel"))));
    ASSERT_TRUE(app.waitGone(Match::button(QStringLiteral("Send Code")))) << app.dump().toStdString();
    EXPECT_TRUE(app.waitUntil([&] { return washPixels(QRect(QPoint(0, 0), desktop->screenSize())) > 1000; }))
        << "the page keeps its washes";
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Sign-in details")))) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::button(QStringLiteral("Sign-in details")))) << app.dump().toStdString();

    // While a sheet holds the window its menus stay open to the user, as their keys do, and after it too.
    const QStringList menus{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                            QStringLiteral("Help")};
    const auto enabledMenus = [&] {
        QStringList out;
        for (const QString& menu : menus)
            if (app.find(Match::named(menu, QStringLiteral("menu item")).enabled()))
                out << menu;
        return out;
    };
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Help"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("About Quibb"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Done")))) << app.dump().toStdString();
    EXPECT_EQ(enabledMenus(), menus) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done"))));
    EXPECT_TRUE(app.waitUntil([&] { return enabledMenus() == menus; }, 10000)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
