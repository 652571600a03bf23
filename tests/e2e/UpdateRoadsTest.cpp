// Help › "Check for Updates…" against the stand-in's signed feed, as a user meets it signed out: the
// updater's plug-in stays out of the process until the Help menu opens, and the signed release is
// offered while the newer unsigned one is passed over.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/UpdatesModule.h"

#include <QFile>
#include <QRegularExpression>

namespace tessary::e2e {
namespace {

class UpdateRoads : public Road { };

bool mapped(qint64 pid, const QByteArray& library)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

TEST_F(UpdateRoads, TheHelpMenuLoadsTheUpdaterAndTheSignedReleaseIsOffered)
{
    QProcessEnvironment feed;
    feed.insert(QStringLiteral("TESSARY_UPDATE_FEED_URL"),
                baseUrl.toString() + QStringLiteral("/updates/appcast.json"));
    feed.insert(QStringLiteral("TESSARY_UPDATE_PUBLIC_KEY"),
                QString::fromLatin1(server->module<standin::UpdatesModule>().publicKey().toBase64()));
    App& app = launch({}, feed);
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Continue")))) << app.dump().toStdString();
    EXPECT_FALSE(mapped(app.pid(), "libQuibbUpdater.so"));

    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Help"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Check for Updates…"), QStringLiteral("menu item"))))
        << app.dump().toStdString();
    EXPECT_TRUE(mapped(app.pid(), "libQuibbUpdater.so"));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Tessary 0.2.0 is available."))))
        << app.dump().toStdString();
    int feeds = 0;
    QStringList packages;
    for (const auto& r : server->requests()) {
        feeds += r.target == "/updates/appcast.json";
        if (r.target.startsWith("/updates/packages/"))
            packages << QString::fromUtf8(r.target);
    }
    EXPECT_EQ(feeds, 1);
    EXPECT_EQ(packages, QStringList{QStringLiteral("/updates/packages/tessary-0.2.0.tar.gz")});

    // By keys alone: the offer has the keyboard as it opens, Escape is "Later", and then the keys go on into
    // the sign-up's number, with no window manager to hand them back.
    desktop->moveTo(QPoint(0, 0));
    desktop->key(QStringLiteral("Escape"));
    EXPECT_TRUE(app.waitGone(Match::button(QStringLiteral("Later")))) << app.dump().toStdString();
    desktop->type(QStringLiteral("5550104242"));
    const auto digits = [&] {
        auto field = app.find(Match::named({}, QStringLiteral("text")));
        return field ? field->text.remove(QRegularExpression(QStringLiteral("[^0-9]"))) : QString();
    };
    EXPECT_TRUE(app.waitUntil([&] { return digits() == QStringLiteral("5550104242"); }, 30000))
        << digits().toStdString() << "\n"
        << app.dump().toStdString();
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
