// Help › Quibb Help as a user meets it: the FAQ page loads the browser engine with it and shows the
// stand-in's FAQ over TLS, whose certificate only TESSARY_CA_CERTIFICATES vouches for.
#include "tests/e2e/support/E2ERoad.h"

#include <QImage>

namespace tessary::e2e {
namespace {

class SupportRoads : public Road { };

TEST_F(SupportRoads, TheFAQShowsOverTLSFromTheHelpMenu)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const auto faqRequests = [&] {
        int count = 0;
        for (const auto& r : server->requests())
            count += r.method == "GET" && r.target == "/faq/" ? 1 : 0;
        return count;
    };
    ASSERT_EQ(faqRequests(), 0);

    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Help"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Quibb Help"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Email support")))) << app.dump().toStdString();
    // The page came from the stand-in over TLS and nothing says it failed once it is in.
    ASSERT_TRUE(app.waitUntil(
        [&] { return faqRequests() > 0 && !app.find(Match::containing(QStringLiteral("Loading FAQ"))); }, 60000))
        << app.dump().toStdString() << app.output().toStdString();
    settle(1000);
    shot(QStringLiteral("faq-over-tls"));
    EXPECT_FALSE(app.shownText().contains(QStringLiteral("FAQ couldn’t load"))) << app.dump().toStdString();
    // The page itself is drawn: the stand-in's FAQ has a background of its own. The engine draws it a while
    // after the page is in.
    EXPECT_TRUE(app.waitUntil([&] {
        const QImage screen = desktop->screenshot().convertToFormat(QImage::Format_RGB32);
        int page = 0;
        for (int y = 0; y < screen.height(); y += 4)
            for (int x = 0; x < screen.width(); x += 4)
                page += screen.pixel(x, y) == qRgb(0xF2, 0xF0, 0xE9) ? 1 : 0;
        return page > 5000;
    })) << "the FAQ page's background covers the window";

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    ASSERT_TRUE(app.waitGone(Match::button(QStringLiteral("Email support")))) << app.dump().toStdString();

    // Opened from Settings, the page holds the keyboard once clicked; Escape still goes back to Settings,
    // as it goes back from every other page there.
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("FAQ & Support"), QStringLiteral("push button"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Email support")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return !app.find(Match::containing(QStringLiteral("Loading FAQ"))); }, 60000));
    const auto again = app.find(Match::button(QStringLiteral("Email support")));
    ASSERT_TRUE(again);
    desktop->click(QPoint(again->rect.center().x() - 200, again->rect.bottom() + 200));
    settle(500);
    desktop->key(QStringLiteral("Escape"));
    EXPECT_TRUE(app.waitGone(Match::button(QStringLiteral("Email support")), 10000)) << app.dump().toStdString();
    EXPECT_TRUE(app.find(Match::button(QStringLiteral("Dictation")))) << app.dump().toStdString();
    EXPECT_TRUE(app.running()) << app.output().toStdString();
    // Drawn without a painter's complaint: no widget of the page painted twice at once.
    EXPECT_FALSE(app.output().contains(QStringLiteral("QPainter::"))) << app.output().toStdString();
}

} // namespace
} // namespace tessary::e2e
