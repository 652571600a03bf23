// A vault request as a new user meets it: the assistant's reply holds a link to a one-time form on the
// staging web host (whose backend is this road's stand-in); its card shows the preview's title and
// picture; the user opens it, fills the login (the password concealed), saves, and sees it saved.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/VaultRequestModule.h"

namespace tessary::e2e {
namespace {

class VaultRequestRoads : public Road {
protected:
    QProcessEnvironment staging() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("TESSARY_STAGING_API_BASE_URL"), baseUrl.toString());
        return env;
    }
};

TEST_F(VaultRequestRoads, ALoginFromTheChatIsSavedThroughItsOneTimeForm)
{
    server->module<standin::ConversationModule>().replyStepMs = 0;
    App& app = launch({}, staging());
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Message"), QStringLiteral("text")),
                             QStringLiteral("Please keep my vault login")));
    desktop->key(QStringLiteral("Return"));

    // The card comes once its preview and picture are in; it is named by the preview's title.
    const auto card = app.waitFor(Match::button(QStringLiteral("Save your Acme login")), 60000);
    ASSERT_TRUE(card) << app.dump().toStdString() << app.output().toStdString();
    shot(QStringLiteral("vault-card"));
    // The picture is drawn: above the title the card holds its blue, not the bubble's colour (its top
    // may lie under the header while the chat is scrolled to its end).
    // The screen is drawn after the tree shows the card.
    QColor picture;
    EXPECT_TRUE(app.waitUntil([&] {
        picture =
            desktop->screenshot().pixelColor(card->rect.center().x(), card->rect.bottom() - card->rect.height() / 4);
        return picture.blue() > picture.red() + 40;
    })) << picture.name().toStdString();

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save your Acme login"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Save to vault")))) << app.dump().toStdString();
    const Match username = Match::named(QStringLiteral("Username"), QStringLiteral("text"));
    ASSERT_TRUE(app.typeInto(username, QStringLiteral("ada")));
    // The password is entered concealed.
    const Match password = Match::named(QStringLiteral("Password"), QStringLiteral("password text"));
    ASSERT_TRUE(app.typeInto(password, QStringLiteral("correct horse"))) << app.dump().toStdString();
    shot(QStringLiteral("vault-form"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save to vault"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Saved to vault")))) << app.dump().toStdString();
    shot(QStringLiteral("vault-saved"));
    // Escape closes the sheet, as its close button does.
    desktop->key(QStringLiteral("Escape"));
    EXPECT_TRUE(app.waitGone(Match::named(QStringLiteral("Saved to vault"))));

    // The stand-in holds what was typed, under the request's title.
    const standin::VaultRequestModule::Record* saved = nullptr;
    for (const auto& request : server->requests()) {
        const QString target = QString::fromUtf8(request.target);
        if (!target.endsWith(QStringLiteral("/submit")))
            continue;
        const QString id = target.section(u'/', -2, -2);
        saved = server->module<standin::VaultRequestModule>().record(QUuid::fromString(id));
        EXPECT_TRUE(request.header("Authorization").isEmpty());
    }
    ASSERT_TRUE(saved && saved->submitted);
    const QJsonObject values = saved->submitted->value(u"values").toObject();
    EXPECT_EQ(values.value(u"Username").toString(), QStringLiteral("ada"));
    EXPECT_EQ(values.value(u"Password").toString(), QStringLiteral("correct horse"));
    EXPECT_EQ(saved->submitted->value(u"title").toString(), QStringLiteral("Acme login"));
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
