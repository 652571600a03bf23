// Desktop Health as a newcomer meets it: the connect content under Settings › Connections while the
// phone has not connected, then, connected as on the phone, the reader's cards and a week of bars,
// a metric read hour by hour off its chart and handed to the chat, the records searched and paged,
// and a workout's statistics.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/HealthModule.h"

#include <QTimeZone>

namespace tessary::e2e {
namespace {

class HealthRoads : public Road {
protected:
    int requestsTo(const QByteArray& path) const
    {
        int count = 0;
        for (const auto& r : server->requests())
            if (r.method == "GET" && (r.target == path || r.target.startsWith(path + '?')))
                ++count;
        return count;
    }
    QList<QByteArray> targets(const QByteArray& prefix) const
    {
        QList<QByteArray> out;
        for (const auto& r : server->requests())
            if (r.target.startsWith(prefix))
                out << r.target;
        return out;
    }
};

TEST_F(HealthRoads, ConnectContentThenCardsHourlyBarsRecordsAndAWorkout)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const QUuid user = signedInUser();

    // Not connected yet: the Desktop Health row of the connections shows how to connect on the phone.
    ASSERT_TRUE(openAvailableConnections(app));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Desktop Health"), QStringLiteral("push button"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Connect Health on iPhone or iPad"))))
        << app.dump().toStdString();
    shot(QStringLiteral("health-connect"));
    ASSERT_TRUE(app.clickUntil(Match::button(QStringLiteral("Done")), [&] {
        return !app.find(Match::named(QStringLiteral("Connect Health on iPhone or iPad")));
    })) << app.dump().toStdString();
    // Done goes back to the connections as they were left, the Available list still chosen.
    ASSERT_TRUE(app.waitUntil([&] {
        const auto available = app.find(Match::named(QStringLiteral("Available"), QStringLiteral("check box")));
        return available && available->checked;
    })) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Available"), QStringLiteral("check box"))));
    desktop->key(QStringLiteral("Escape"));

    // Connected on the phone: the reader's cards and the recent workouts.
    server->module<standin::HealthModule>().connect(user, QUuid::createUuid(), QStringLiteral("America/New_York"), 400);
    server->module<standin::ConnectionsModule>().setConnection(
        user, QStringLiteral("health"), {{QStringLiteral("status"), QStringLiteral("connected")}});
    ASSERT_TRUE(openTile(app, QStringLiteral("Desktop Health")));
    const Match steps = Match::containing(QStringLiteral("Steps, "), QStringLiteral("push button"));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral(" steps, "), QStringLiteral("push button"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] {
        return bool(app.findAnywhere(Match::containing(QStringLiteral("Running, "), QStringLiteral("push button"))));
    })) << app.dump().toStdString();
    const QList<QByteArray> week = targets("/api/v1/health/metrics");
    ASSERT_FALSE(week.isEmpty());
    EXPECT_TRUE(week.front().contains("grouping=daily")) << week.front().toStdString();
    shot(QStringLiteral("health-summary"));

    // Steps, hour by hour: pointing at the chart selects the nearest hour.
    ASSERT_TRUE(app.click(steps));
    ASSERT_TRUE(app.check(Match::named(QStringLiteral("Hourly"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    const Match chart = Match::named(QStringLiteral("Hourly recorded values. Missing periods are gaps."));
    const auto shown = app.waitFor(chart);
    ASSERT_TRUE(shown) << app.dump().toStdString();
    EXPECT_TRUE(targets("/api/v1/health/metrics").back().contains("grouping=hourly"));
    // Hour by hour the range is today alone, which just after midnight is one hour: it starts a day earlier.
    const QDate yesterday = QDateTime::currentDateTime().toTimeZone(QTimeZone("America/New_York")).date().addDays(-1);
    const auto from = app.find(Match::named(QStringLiteral("From"), QStringLiteral("spin button")));
    ASSERT_TRUE(from) << app.dump().toStdString();
    desktop->click(QPoint(from->rect.left() + 12, from->rect.center().y()));
    desktop->key(QStringLiteral("End"));
    desktop->key(QStringLiteral("Down"));
    ASSERT_TRUE(app.waitUntil([&] {
        const QList<QByteArray> asked = targets("/api/v1/health/metrics");
        return asked.back().contains("grouping=hourly")
               && asked.back().contains(yesterday.toString(Qt::ISODate).toUtf8());
    })) << targets("/api/v1/health/metrics").back().toStdString();
    const QString firstHour =
        QLocale(QLocale::English).toString(yesterday, QStringLiteral("MMM d")) + QStringLiteral(", 12:00");
    ASSERT_TRUE(app.waitUntil([&] {
        return bool(app.findAnywhere(Match::containing(firstHour, QStringLiteral("list item"))));
    })) << app.dump().toStdString();
    const Match period = Match::containing(QStringLiteral("Selected period: "));
    const auto before = app.findAnywhere(period);
    ASSERT_TRUE(before);
    // The chart can sit partly below the window (a partial hour adds a line above it): it is scrolled to first.
    ASSERT_TRUE(app.reveal(chart)) << app.dump().toStdString();
    const auto bars = app.find(chart);
    ASSERT_TRUE(bars);
    desktop->click(QPoint(bars->rect.left() + bars->rect.width() / 4, bars->rect.center().y()));
    ASSERT_TRUE(app.waitUntil([&] {
        const auto now = app.findAnywhere(period);
        return now && now->name != before->name;
    })) << app.dump().toStdString();
    shot(QStringLiteral("health-hourly"));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Ask "), QStringLiteral("push button"))));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Health summaries")))) << app.dump().toStdString();
    shot(QStringLiteral("health-handoff"));

    // The records: a search over what is loaded, more pages on scrolling, a workout's statistics.
    ASSERT_TRUE(openTile(app, QStringLiteral("Desktop Health")));
    ASSERT_TRUE(app.check(Match::named(QStringLiteral("Records"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    const Match firstRecord = Match::containing(QStringLiteral(","), QStringLiteral("list item"));
    ASSERT_TRUE(app.waitFor(firstRecord)) << app.dump().toStdString();
    const auto list = app.find(Match::named(QStringLiteral("Health records")));
    ASSERT_TRUE(list);
    ASSERT_TRUE(app.waitUntil([&] {
        desktop->scroll(list->rect.center(), 15);
        return requestsTo("/api/v1/health/records") >= 3
               && targets("/api/v1/health/records?family=&offset=50").size() > 0;
    })) << targets("/api/v1/health/records").join(' ').toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search loaded Health records"), QStringLiteral("text")),
                             QStringLiteral("Running")));
    ASSERT_TRUE(app.waitUntil([&] {
        return !app.findAnywhere(Match::containing(QStringLiteral("sleep"), QStringLiteral("list item")));
    })) << app.dump().toStdString();
    shot(QStringLiteral("health-records"));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Running"), QStringLiteral("list item"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Workout measurements")))) << app.dump().toStdString();
    ASSERT_TRUE(app.reveal(Match::containing(QStringLiteral("count/min · average")))) << app.dump().toStdString();
    // The page shows the list's values at once and asks for the record as it shows: the ask may still be on its way.
    EXPECT_TRUE(app.waitUntil([&] { return !targets("/api/v1/health/records/rec-").isEmpty(); }));
    shot(QStringLiteral("health-workout"));
}

} // namespace
} // namespace tessary::e2e
