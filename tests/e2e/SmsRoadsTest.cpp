// The assistant's own number and its texts as a newcomer meets them: the "SMS" app without a number offers to set
// it up right under its bar; Settings offers "Set up SMS", whose sheet (under the menu bar, with "Done") gets a
// number and copies it while it activates, and once the sheet is closed the Settings section follows the
// activation to "Texting ready" by itself; the "SMS" app opens a conversation, scrolls up through older pages
// without the view jumping, and opens an attachment.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/SmsModule.h"

namespace tessary::e2e {
namespace {

class SmsRoads : public Road { };

TEST_F(SmsRoads, GetANumberCopyItOpenAConversationPageUpAndOpenAnAttachment)
{
    auto& sms = server->module<standin::SmsModule>();
    ASSERT_FALSE(sms.serveFiles(certificate.server()).isEmpty());
    App& app = launch();
    ASSERT_TRUE(signIn(app));

    // Without a number the SMS app offers to set it up at the top of its page, not under an empty list.
    ASSERT_TRUE(openTile(app, QStringLiteral("SMS")));
    const auto offer = app.waitFor(Match::button(QStringLiteral("Set up SMS")), 60000);
    ASSERT_TRUE(offer) << app.dump().toStdString();
    const auto inboxTitle = app.find(Match::named(QStringLiteral("A number for your assistant")));
    ASSERT_TRUE(inboxTitle) << app.dump().toStdString();
    const auto bar = app.find(Match::named(QStringLiteral("SMS"), QStringLiteral("label")));
    ASSERT_TRUE(bar) << app.dump().toStdString();
    EXPECT_LT(inboxTitle->rect.top() - bar->rect.bottom(), 160) << app.dump().toStdString();
    shot(QStringLiteral("sms-no-number"));
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::button(QStringLiteral("Set up SMS")))) << app.dump().toStdString();

    // Settings › Your assistant: the number's section offers to set SMS up, in a sheet under the menu bar.
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Your assistant"), QStringLiteral("push button"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Set up SMS")), 60000)) << app.dump().toStdString();
    const auto sheet = app.waitFor(Match::named(QStringLiteral("SMS"), QStringLiteral("dialog")));
    ASSERT_TRUE(sheet) << app.dump().toStdString();
    const auto menus = app.find(Match::named(QStringLiteral("File"), QStringLiteral("menu item")));
    ASSERT_TRUE(menus) << app.dump().toStdString();
    EXPECT_GT(sheet->rect.top(), menus->rect.bottom()) << "the sheet leaves the menu bar in view";
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Get a number")).enabled(), 60000)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Activating texting")), 30000))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("(555) 014-2000"))));
    shot(QStringLiteral("sms-activating"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Copy number")).enabled())) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Number copied")))) << app.dump().toStdString();
    // Closed while texting activates: the section shows the number and reads the state again every ten
    // seconds until texting is ready, with no Refresh pressed.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Done")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("SMS"), QStringLiteral("dialog"))));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("(555) 014-2000")), 20000)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Texting ready")), 40000)) << app.dump().toStdString();
    const QUuid user = signedInUser();
    EXPECT_EQ(sms.number(user).readiness, QStringLiteral("enabled"));
    shot(QStringLiteral("sms-ready"));
    // Back out of Settings a page at a time.
    for (int i = 0; i < 5 && app.find(Match::button(QStringLiteral("Back")).enabled()); ++i) {
        ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back")).enabled()));
        settle(400);
    }
    if (app.find(Match::button(QStringLiteral("Close")).enabled())) {
        ASSERT_TRUE(app.click(Match::button(QStringLiteral("Close")).enabled()));
    }
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Settings"), QStringLiteral("label"))))
        << app.dump().toStdString();

    // The SMS app: the number on top, the conversations, the saved contact by name.
    ASSERT_TRUE(openTile(app, QStringLiteral("SMS")));
    const Match maya = Match::containing(QStringLiteral("Maya Chen"));
    ASSERT_TRUE(app.waitFor(maya, 60000)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Copy Quibb’s number, +15550142000"))))
        << app.dump().toStdString();
    shot(QStringLiteral("sms-inbox"));

    // The conversation: its newest page, marked read.
    ASSERT_TRUE(app.click(maya)) << app.dump().toStdString();
    const Match newest = Match::containing(QStringLiteral("Message 320 about"));
    ASSERT_TRUE(app.waitFor(newest, 30000)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return !sms.threads(user)[0].unread; }, 20000));
    shot(QStringLiteral("sms-thread"));

    // Scrolling up to the top brings the older page, and the oldest message shown before stays in view.
    const auto list = app.waitFor(Match::named(QStringLiteral("Messages")));
    ASSERT_TRUE(list) << app.dump().toStdString();
    const auto olderAsked = [&] {
        for (const auto& r : server->requests())
            if (r.target.startsWith("/api/v1/sms/threads/messages") && r.target.contains("cursor=m"))
                return true;
        return false;
    };
    const QPoint wheel = list->rect.center();
    for (int i = 0; i < 200 && !olderAsked(); ++i) {
        desktop->scroll(wheel, -5);
        app.waitUntil(olderAsked, 100);
    }
    ASSERT_TRUE(olderAsked()) << app.dump().toStdString();
    const Match formerFirst = Match::containing(QStringLiteral("Message 271 about"));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Message 250 about")), 20000)
                || app.findAnywhere(Match::containing(QStringLiteral("Message 222 about"))))
        << app.dump().toStdString();
    settle(300);
    const auto kept = app.find(formerFirst);
    ASSERT_TRUE(kept) << "the message that was first stays on screen\n" << app.dump().toStdString();
    EXPECT_LT(kept->rect.top() - list->rect.top(), 200) << app.dump().toStdString();
    shot(QStringLiteral("sms-older"));

    // Back at the newest messages, the picture of the one before the last opens in the desktop's viewer.
    for (int i = 0; i < 60 && !app.find(Match::containing(QStringLiteral("Open attachment 2"))); ++i)
        desktop->scroll(wheel, 10);
    const auto withPicture = app.waitFor(Match::containing(QStringLiteral("Open attachment 2")), 20000);
    ASSERT_TRUE(withPicture) << app.dump().toStdString();
    desktop->click(withPicture->rect.topLeft() + QPoint(60, 20));
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.waitUntil(
        [&] {
            for (const QString& link : desktop->openedLinks())
                if (link.endsWith(QStringLiteral("/sms/harbor.png")) && link.startsWith(QStringLiteral("https://")))
                    return true;
            return false;
        },
        20000))
        << desktop->openedLinks().join(u'\n').toStdString();
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
