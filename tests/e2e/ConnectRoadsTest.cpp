// A newcomer's first roads through the built application: signing up, connecting providers
// through each kind of connect page (the desktop's browser follows the stand-in's sign-in
// page), opening every app of the launcher, and setting up dictation.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConnectionsModule.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace tessary::e2e {
namespace {

class ConnectRoads : public Road {
protected:
    QJsonObject connection(const QString& provider) const
    {
        return server->module<standin::ConnectionsModule>().connection(signedInUser(), provider);
    }
};

TEST_F(ConnectRoads, ASingleServiceConnectsThroughTheBrowserAndOpens)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openAvailableConnections(app));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Monday")))) << app.dump().toStdString();
    desktop->setBrowserChoice(QStringLiteral("allow"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect Monday"))));

    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Connected."))))
        << app.dump().toStdString() << app.output().toStdString();
    EXPECT_EQ(connection(QStringLiteral("monday")).value(QStringLiteral("status")).toString(),
              QStringLiteral("connected"));
    ASSERT_EQ(desktop->openedLinks().size(), 1);
    EXPECT_TRUE(desktop->openedLinks().first().startsWith(baseUrl.toString()
                                                          + QStringLiteral("/api/v1/connections/native/launch")))
        << desktop->openedLinks().first().toStdString();
    EXPECT_TRUE(app.waitFor(Match::button(QStringLiteral("Disconnect Monday"))));

    // The page's own way in: the mini app lists the stand-in's boards.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Open Monday"))));
    EXPECT_TRUE(app.waitFor(Match::containing(QStringLiteral("Board"))).has_value()) << app.dump().toStdString();
    // A board opens over the boards; Escape goes back to them, and on the boards closes the mini app.
    const Match board = Match::named(QStringLiteral("Marketing plan 1"));
    const Match statusFilter = Match::named(QStringLiteral("Status"), QStringLiteral("label"));
    ASSERT_TRUE(app.click(board)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(statusFilter)) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(statusFilter)) << app.dump().toStdString();
    EXPECT_TRUE(app.find(board).has_value()) << "back on the boards, the mini app still open";
    desktop->key(QStringLiteral("Escape"));
    EXPECT_TRUE(app.waitGone(board)) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
}

TEST_F(ConnectRoads, SeveralServicesConnectWithTheAccessTheUserTicked)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openAvailableConnections(app));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Google Calendar"))));
    // The chosen service comes ticked; the user adds Gmail and Tasks.
    const Match calendar = Match::named(QStringLiteral("Add Google Calendar"), QStringLiteral("check box"));
    EXPECT_TRUE(app.waitUntil([&] {
        const auto shown = app.find(calendar);
        return shown && shown->checked;
    })) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Add Gmail"), QStringLiteral("check box"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Add Google Tasks"), QStringLiteral("check box"))));
    desktop->setBrowserChoice(QStringLiteral("allow"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Continue with Google")))) << app.dump().toStdString();

    ASSERT_TRUE(app.waitUntil(
        [&] { return connection(QStringLiteral("google")).value(QStringLiteral("status")).toString() == u"connected"; },
        60000))
        << app.output().toStdString();
    const QJsonArray granted = connection(QStringLiteral("google")).value(QStringLiteral("capabilities")).toArray();
    for (const char* capability : {"calendar", "gmail", "tasks"})
        EXPECT_TRUE(granted.contains(QString::fromLatin1(capability))) << capability;
    EXPECT_FALSE(granted.contains(QStringLiteral("drive")));
    // The page reads the new access back: the three services show as connected.
    EXPECT_TRUE(app.waitUntil([&] {
        const QString shown = app.shownText();
        return shown.count(QStringLiteral("Connected")) >= 3;
    })) << app.dump().toStdString();
    EXPECT_TRUE(app.running());
}

TEST_F(ConnectRoads, ACustomServerIsAddedFromTheStoreAndConnects)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("View"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Show Apps"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect Store")))) << app.dump().toStdString();
    // A word typed after one click narrows the list as it is typed: the field keeps the keyboard.
    const Match search = Match::named(QStringLiteral("Search apps"), QStringLiteral("text"));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("View Gmail")))) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(search, QStringLiteral("notion")));
    // The whole word arrived: the one entry it names is the only one left, not all with an "n".
    const Match entries = Match::containing(QStringLiteral("View "), QStringLiteral("push button"));
    EXPECT_TRUE(app.waitUntil([&] {
        const auto first = app.find(entries);
        return first && first->name == u"View Notion" && !app.find(entries.nth(1));
    })) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+a"));
    desktop->key(QStringLiteral("BackSpace"));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("View Gmail")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Add custom MCP")))) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Server URL"), QStringLiteral("text")),
                             QStringLiteral("https://open.tools.test/mcp")));
    ASSERT_TRUE(app.typeInto(Match::named(QString(), QStringLiteral("text")).nth(1), QStringLiteral("Team tools")))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect server"))));

    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("You’re connected.")))) << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("7 tools ready for your next conversation"))));
    const QJsonArray servers = server->module<standin::ConnectionsModule>().servers(signedInUser());
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Team tools"));
    EXPECT_EQ(servers[0].toObject().value(QStringLiteral("status")).toString(), QStringLiteral("connected"));
    EXPECT_TRUE(desktop->openedLinks().isEmpty()) << "an open server needs no sign-in page";
}

TEST_F(ConnectRoads, DictationSetUpWritesTheLoginEntryAndStartsTheHelper)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Dictation"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Set Up Dictation"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Continue")))) << app.dump().toStdString();

    const QString entry = desktop->environment().value(QStringLiteral("XDG_CONFIG_HOME"))
                          + QStringLiteral("/autostart/com.tessaryhq.ios.dictation.desktop");
    EXPECT_TRUE(app.waitUntil([&] { return QFileInfo::exists(entry); })) << entry.toStdString();
    // The helper comes up with its own set-up window, a program of its own on the same desktop.
    App helper(*desktop, QString());
    EXPECT_EQ(helper.attach(QStringLiteral("QuibbDictation")), QString());
    EXPECT_TRUE(helper.waitFor(Match::named(QStringLiteral("Your voice. Anywhere.")))) << helper.dump().toStdString();
    EXPECT_TRUE(app.waitFor(Match::button(QStringLiteral("Continue Setup"))));
}

// An 800×600 screen: the window fits it, and a connect page's button is in view without scrolling.
class SmallScreenConnectRoads : public ConnectRoads {
protected:
    QSize screenSize() const override { return {800, 600}; }
};

TEST_F(SmallScreenConnectRoads, TheWindowFitsAndTheConnectButtonIsInView)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const auto frame = app.find(Match::named({}, QStringLiteral("frame")));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(frame->rect))
        << frame->rect.x() << "," << frame->rect.y() << " " << frame->rect.width() << "x" << frame->rect.height();
    ASSERT_TRUE(openAvailableConnections(app));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Google Calendar"))));
    // In view as the page opens: found without the wheel, its whole height inside the window.
    const auto button = app.waitFor(Match::button(QStringLiteral("Continue with Google")));
    ASSERT_TRUE(button) << app.dump().toStdString();
    EXPECT_TRUE(frame->rect.contains(button->rect)) << app.dump().toStdString();
    shot(QStringLiteral("small-google"));
}

} // namespace
} // namespace tessary::e2e
