// Where the keyboard goes as screens come and go, by the keys alone once there: a sheet with a field takes
// what is typed at once, the sign-up screen after Sign Out takes the number, Escape after a menu of the bar
// goes where it went without it, and a session ended elsewhere takes its sheet with it and leaves the
// sign-in screen with the keys.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ScheduledModule.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tessary::e2e {
namespace {

class KeyboardRoads : public Road {
protected:
    // The sign-up screen's phone field, once it shows.
    std::optional<Element> phoneField(App& app)
    {
        if (!app.waitFor(Match::button(QStringLiteral("Continue"))))
            return std::nullopt;
        return app.find(Match::named({}, QStringLiteral("text")));
    }
    // Waits until a field (the one named so, when a name is given) has the keyboard.
    static bool aFieldHasTheKeys(App& app, const QString& name = {})
    {
        return app.waitUntil([&] {
            for (const Element& e : app.elements())
                if (e.role == u"text" && e.focused && (name.isEmpty() || e.name == name))
                    return true;
            return false;
        });
    }
    // Whether a field on screen holds the text.
    static bool fieldShows(App& app, const QString& text)
    {
        for (const Element& e : app.elements())
            if (e.role == u"text" && e.text == text)
                return true;
        return false;
    }
    // Types a number as a person does at a screen that just came on, without pointing at the field first:
    // true once the field shows it.
    bool typedIntoTheSignUpField(App& app, const QString& number)
    {
        if (!phoneField(app))
            return fail(app, "no sign-up screen");
        desktop->type(number);
        return app.waitUntil([&] { return fieldShows(app, number); })
               || fail(app, "the phone field did not take the keys");
    }
    // Whether the stand-in was asked to send a code to the number.
    bool codeAskedFor(const QString& international) const
    {
        for (const auto& request : server->requests())
            if (request.method == "POST" && request.target == "/auth/send-code"
                && QJsonDocument::fromJson(request.body).object().value(u"phone").toString() == international)
                return true;
        return false;
    }
};

TEST_F(KeyboardRoads, TheEmailSheetAndTheSignUpScreenAfterSignOutTakeWhatIsTyped)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));

    // "Add your email": its one field has the keys as the sheet opens.
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Sign-in details")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Email, Add")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Send Code")))) << app.dump().toStdString();
    ASSERT_TRUE(aFieldHasTheKeys(app)) << app.dump().toStdString();
    desktop->type(QStringLiteral("ana@example.com"));
    EXPECT_TRUE(app.waitUntil([&] { return fieldShows(app, QStringLiteral("ana@example.com")); }))
        << app.dump().toStdString();
    shot(QStringLiteral("keys-email-sheet"));
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::button(QStringLiteral("Send Code")))) << app.dump().toStdString();

    // Signed out from Settings: the sign-up screen takes the number as it comes on, and Return sends it.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Sign Out")))) << app.dump().toStdString();
    ASSERT_TRUE(typedIntoTheSignUpField(app, QStringLiteral("5550109090")));
    shot(QStringLiteral("keys-after-sign-out"));
    desktop->key(QStringLiteral("Return"));
    EXPECT_TRUE(app.waitUntil([&] { return codeAskedFor(QStringLiteral("+15550109090")); }))
        << app.dump().toStdString();
}

// A schedule's page, and over it its timing sheet: with the File menu opened and closed meanwhile, Escape
// goes where it goes without it, closing the sheet and then going back one page in the mini app.
TEST_F(KeyboardRoads, EscapeGoesWhereItWentAfterAMenuOfTheBarWasOpened)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Scheduled")));
    const Match schedule = Match::button(server->module<standin::ScheduledModule>()
                                             .schedule(signedInUser(), QStringLiteral("sch-02"))
                                             ->value(u"name")
                                             .toString());
    const Match change = Match::button(QStringLiteral("Change timing"));
    const Match sheet = Match::named(QStringLiteral("Change timing"), QStringLiteral("dialog"));
    const Match quit = Match::named(QStringLiteral("Quit"), QStringLiteral("menu item"));
    const auto openAndCloseTheFileMenu = [&] {
        ASSERT_TRUE(app.click(Match::named(QStringLiteral("File"), QStringLiteral("menu item"))));
        ASSERT_TRUE(app.waitUntil([&] { return app.findAnywhere(quit).has_value(); })) << app.dump().toStdString();
        desktop->key(QStringLiteral("Escape"));
        ASSERT_TRUE(app.waitUntil([&] { return !app.findAnywhere(quit); })) << app.dump().toStdString();
    };
    const struct {
        const char* road;
        bool sheet;
        bool menu;
    } roads[] = {
        {"the sheet", true, false}, {"the File menu over the sheet", true, true}, {"the File menu", false, true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        ASSERT_TRUE(app.click(schedule)) << app.dump().toStdString();
        ASSERT_TRUE(app.waitFor(change)) << app.dump().toStdString();
        if (road.sheet) {
            ASSERT_TRUE(app.click(change)) << app.dump().toStdString();
            ASSERT_TRUE(app.waitFor(sheet)) << app.dump().toStdString();
        }
        if (road.menu)
            openAndCloseTheFileMenu();
        if (HasFatalFailure())
            return;
        if (road.sheet) {
            desktop->key(QStringLiteral("Escape"));
            ASSERT_TRUE(app.waitGone(sheet)) << app.dump().toStdString();
        }
        desktop->key(QStringLiteral("Escape"));
        // Back one page: the list of schedules, still in the mini app.
        ASSERT_TRUE(app.waitGone(change)) << app.dump().toStdString();
        ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Create a schedule")))) << app.dump().toStdString();
        EXPECT_FALSE(app.find(Match::named(QStringLiteral("Message"), QStringLiteral("text"))))
            << "left for the chat\n"
            << app.dump().toStdString();
        shot(QStringLiteral("keys-back-a-page"));
    }
}

// A contact being typed when the session ends on the stand-in: Save finds the session gone, the application
// signs out, the sheet goes with the account (its edits unasked), and the sign-in screen has the keys.
TEST_F(KeyboardRoads, ASessionEndedElsewhereTakesItsSheetAndLeavesTheSignInScreenTheKeys)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    ASSERT_TRUE(app.check(Match::named(QStringLiteral("Quibb"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("New contact")))) << app.dump().toStdString();
    const Match firstName = Match::named(QStringLiteral("First name"), QStringLiteral("text"));
    // The sheet opened with the keys in its first field.
    ASSERT_TRUE(aFieldHasTheKeys(app, QStringLiteral("First name"))) << app.dump().toStdString();
    desktop->type(QStringLiteral("Rowan"));
    shot(QStringLiteral("keys-contact-typed"));

    // Ended elsewhere: the session the application sends, as the stand-in saw it last. Save is found first
    // and pressed right after, and the conversation's events, whose stream the end closes, are held when
    // the application asks again, so that Save is what finds the session gone.
    QString token;
    for (const auto& request : server->requests())
        if (const QByteArray bearer = request.header("Authorization"); bearer.startsWith("Bearer "))
            token = QString::fromLatin1(bearer.mid(7));
    ASSERT_FALSE(token.isEmpty());
    const auto save = app.find(Match::button(QStringLiteral("Save")).enabled());
    ASSERT_TRUE(save) << app.dump().toStdString();
    server->script("GET", QStringLiteral("/api/v1/conversations/events"), {.delayMs = 120000, .times = -1});
    server->accounts().invalidateSession(token);
    desktop->click(save->rect.center());
    // What was typed went out with the save, which found the session gone.
    EXPECT_TRUE(app.waitUntil([&] {
        for (const auto& request : server->requests())
            if (request.method == "POST" && request.target == "/api/v1/contacts/saved")
                return QJsonDocument::fromJson(request.body).object().value(u"given_name").toString() == u"Rowan";
        return false;
    })) << app.dump().toStdString();

    ASSERT_TRUE(phoneField(app)) << app.dump().toStdString();
    EXPECT_TRUE(app.waitGone(Match::named(QStringLiteral("New contact"), QStringLiteral("dialog")), 10000))
        << app.dump().toStdString();
    EXPECT_FALSE(app.findAnywhere(firstName)) << app.dump().toStdString();
    shot(QStringLiteral("keys-signed-out-elsewhere"));
    ASSERT_TRUE(typedIntoTheSignUpField(app, QStringLiteral("5550108080")));
}

} // namespace
} // namespace tessary::e2e
