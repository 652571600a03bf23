// What a user leaves on screen sleeps: with the settings hub or a mini app showing and nothing on it
// moving, the application's threads do not wake; the launcher, which leaves the chat's avatar in view,
// wakes for its blink alone. Counted from outside, by the context switches of its threads.
#include "tests/e2e/support/E2ERoad.h"

#include <QDir>
#include <QFile>

#include <map>

namespace tessary::e2e {
namespace {

class RestRoads : public Road { };

// Each thread's wake-ups so far (each time it went to sleep, to be woken again), by thread id, with its
// name. Preemptions are left out: they count how loaded the machine is, not what the thread does.
struct Switches {
    std::map<QString, std::pair<QString, long long>> threads;

    static Switches of(qint64 pid)
    {
        Switches s;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile status(tasks + u'/' + task + QStringLiteral("/status"));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            QString name;
            long long count = 0;
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Name:"))
                    name = QString::fromUtf8(line.mid(5).trimmed());
                if (line.startsWith("voluntary_ctxt_switches:"))
                    count += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
            s.threads[task] = {name, count};
        }
        return s;
    }
};

constexpr long long loneWakeUps = 2;

struct Rest {
    long long wakeUps = 0;
    QString byThread; // and what the stand-in heard meanwhile, if anything
};

// The wake-ups over a few seconds in which nobody touches anything, once the text cursor has stopped
// blinking (the desktop's cursor-blink timeout, 10 s after the last input when no portal says
// otherwise): of the threads alive at both ends and of those born meanwhile. A spell in which the
// application talked to the stand-in, or a connection to it closed, is taken again, once: the
// chat's event stream, quiet for its 120 s time-out, opens again and reloads the history whatever
// screen is in front, and idle connections end; a screen that keeps asking asks in the next spell
// too.
Rest atRest(App& app, standin::StandInServer& server)
{
    settle(10500);
    Rest rest;
    for (int spell = 0; spell < 2; ++spell) {
        server.clearRequests();
        const Switches before = Switches::of(app.pid());
        settle(3000);
        const Switches after = Switches::of(app.pid());
        rest = {};
        bool network = false;
        for (const auto& [task, entry] : after.threads) {
            const auto old = before.threads.find(task);
            const long long woke = entry.second - (old == before.threads.end() ? 0 : old->second.second);
            rest.wakeUps += woke;
            if (woke > 0)
                rest.byThread += QStringLiteral(" %1:%2").arg(entry.first).arg(woke);
            // Qt's HTTP threads ("QNetworkAccessManager thread", cut to the kernel's 15 characters).
            network = network || (woke > 0 && entry.first.startsWith(u"QNetworkAccess"));
        }
        const QList<standin::RecordedRequest> heard = server.requests();
        if (heard.isEmpty() && !network)
            break;
        for (const standin::RecordedRequest& request : heard)
            rest.byThread += QStringLiteral(" (heard %1 %2)")
                                 .arg(QString::fromLatin1(request.method), QString::fromUtf8(request.target));
    }
    return rest;
}

TEST_F(RestRoads, TheHubAndAMiniAppWakeNothingAtRestAndTheLauncherOnlyForTheBlink)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    connectGoogle();

    // The settings hub over the chat: the avatar beneath it stops, blink and all.
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Your assistant")))) << app.dump().toStdString();
    const Rest hub = atRest(app, *server);
    desktop->key(QStringLiteral("Escape"));

    // The launcher, then the Gmail inbox opened from it (which covers the chat and its avatar).
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("View"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Show Apps"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Gmail")), 60000)) << app.dump().toStdString();
    const Rest launcher = atRest(app, *server);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Gmail"))));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Inbox")), 60000)) << app.dump().toStdString();
    const Rest gmail = atRest(app, *server);

    std::printf("at rest over 3 s: hub %lld, launcher %lld, Gmail %lld wake-ups\n", hub.wakeUps, launcher.wakeUps,
                gmail.wakeUps);
    std::fflush(stdout);
    // A lone wake-up now and then (one event that comes) is not something that runs: a timer at even
    // 1 Hz wakes three times in these 3 s, a spinner or an animation dozens.
    EXPECT_LE(hub.wakeUps, loneWakeUps) << hub.byThread.toStdString();
    // At most one blink of the avatar (some eight frames, a few switches each), never frames on end.
    EXPECT_LE(launcher.wakeUps, 40) << launcher.byThread.toStdString();
    EXPECT_LE(gmail.wakeUps, loneWakeUps) << gmail.byThread.toStdString();
}

// Every tile of the launcher opened in turn and left alone, with every provider connected: the figures
// for a closing note (a few minutes), run by hand with TESSARY_E2E_REST_ALL=1.
TEST_F(RestRoads, EveryMiniAppAtRest)
{
    if (qEnvironmentVariableIsEmpty("TESSARY_E2E_REST_ALL"))
        GTEST_SKIP() << "set TESSARY_E2E_REST_ALL=1 to measure every mini app";
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    connectEveryProvider();
    const Rest chat = atRest(app, *server);
    std::printf("at rest over 3 s: chat %lld wake-ups:%s\n", chat.wakeUps, qPrintable(chat.byThread));

    ASSERT_TRUE(app.click(Match::named(QStringLiteral("View"), QStringLiteral("menu item"))));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Show Apps"), QStringLiteral("menu item"))));
    const Match grid = Match::named(QStringLiteral("Apps"), QStringLiteral("panel"));
    QStringList tiles;
    ASSERT_TRUE(app.waitUntil(
        [&] {
            tiles = launcherTiles(app);
            return tiles.contains(QStringLiteral("Gmail")) && tiles.contains(QStringLiteral("Monday"));
        },
        60000))
        << app.dump().toStdString();
    for (const QString& tile : tiles) {
        ASSERT_TRUE(app.click(Match::button(tile))) << app.dump().toStdString();
        // Loads first (slow under the sanitizers): until the stand-in has heard nothing for two seconds.
        for (int quiet = 0; quiet < 15; ++quiet) {
            server->clearRequests();
            settle(2000);
            if (server->requests().isEmpty())
                break;
        }
        const Rest rest = atRest(app, *server);
        std::printf("at rest over 3 s: %s %lld wake-ups:%s\n", qPrintable(tile), rest.wakeUps,
                    qPrintable(rest.byThread));
        std::fflush(stdout);
        EXPECT_LE(rest.wakeUps, loneWakeUps) << tile.toStdString() << rest.byThread.toStdString();
        if (app.find(Match::button(QStringLiteral("Close")).enabled()))
            ASSERT_TRUE(app.click(Match::button(QStringLiteral("Close"))));
        else
            desktop->key(QStringLiteral("Escape"));
        ASSERT_TRUE(app.waitUntil([&] {
            const auto back = app.find(grid);
            return back && back->enabled;
        })) << app.dump().toStdString();
    }
}

} // namespace
} // namespace tessary::e2e
