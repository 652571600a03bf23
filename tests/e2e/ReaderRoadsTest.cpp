// A hostile mail as a user meets it in Gmail: the conversation opens, its body shows what fits
// with the rest of the mail after it, and the window keeps answering meanwhile.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/GoogleModule.h"
#include "tests/support/HostileContent.h"

#include <QElapsedTimer>

namespace tessary::e2e {
namespace {

class ReaderRoads : public Road { };

TEST_F(ReaderRoads, AHostileMailShowsWhatFitsWhileTheWindowKeepsAnswering)
{
    using H = test::HostileContent;
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    connectGoogle();
    // The newest conversation's mails: a style sheet link that would hide what follows it, a table of
    // huge spans, forty thousand style rules and tables nested ten thousand deep.
    auto& gmail = server->module<standin::GoogleModule>();
    gmail.bodyChunk = 4 * 1024 * 1024;
    gmail.firstConversationBody = H::linkedStyleSheet() + H::spannedTable(2000, 65000)
                                  + H::styleSheet(40000, H::Rules::universal) + H::nestedTables(10000);

    ASSERT_TRUE(app.click(Match::named(QStringLiteral("View"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Show Apps"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Gmail")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Invoice 1000"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    // The window answers while the body is made: every reading of its tree is the window's thread
    // answering, and the conversation's header is there long before the body.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Message details"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    EXPECT_LT(clock.elapsed(), 20000);
    // The conversation reads on the page's own background, not on a band of the palette's grey.
    const auto frame = app.find(Match::named({}, QStringLiteral("frame")));
    const auto details = app.find(Match::named(QStringLiteral("Message details"), QStringLiteral("check box")));
    ASSERT_TRUE(frame && details);
    // The screen is drawn after the tree shows the page.
    QColor margin;
    EXPECT_TRUE(app.waitUntil([&] {
        margin = desktop->screenshot().pixelColor(frame->rect.left() + 6, details->rect.center().y());
        return margin == QColor(Qt::white);
    })) << margin.name().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("After")), 60000)) << app.dump().toStdString();
    shot(QStringLiteral("hostile-mail"));
    const QString shown = app.shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Before")));
    EXPECT_TRUE(shown.contains(QStringLiteral("This message is too long to show here."))) << "what fits, and saying so";
    EXPECT_FALSE(shown.contains(QStringLiteral("*{}"))) << "a style sheet is never text";
    EXPECT_TRUE(app.running()) << app.output().toStdString();

    // Escape goes back one page, to the inbox, not out of Gmail.
    desktop->key(QStringLiteral("Escape"));
    EXPECT_TRUE(app.waitGone(Match::named(QStringLiteral("Message details"), QStringLiteral("check box")), 10000))
        << app.dump().toStdString();
    EXPECT_TRUE(app.waitFor(Match::containing(QStringLiteral("Invoice 1000"), QStringLiteral("list item")), 10000))
        << app.dump().toStdString();
}

} // namespace
} // namespace tessary::e2e
