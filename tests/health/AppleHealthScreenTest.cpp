/*
 * Drives the Apple Health page through its widgets and its screen object, checking what the page
 * holds and which requests reach the test server. Each test builds the page on the fixture's sync
 * engine, lets the event loop run until a condition on texts, requests or held answers is met, and
 * then asserts. Rows are found by accessible name and states by label text, so a change of wording
 * breaks these tests. Holding one answer lets a test close the page or change the choice between a
 * request and its answer.
 */
#include "Tessary/features/health/HealthConnectionScreen.h"
#include "Tessary/features/health/ui/AppleHealthView.h"
#include "tests/health/HealthSyncFixture.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace tessary::test {
namespace {

using AppleHealthScreen = HealthSyncFixture;

// Returns nothing when it gives up, so a condition that was never met shows only in the
// expectations after the call. The condition is tested before each round, and 400 rounds of at
// least 5 ms mean a wait of two seconds or more before giving up.
void settleUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
}

// Null when no row matches. The button belongs to the view, and the tests look it up again after
// events have run instead of keeping the pointer across a toggle.
QToolButton* firstWorkout(const QWidget& view)
{
    for (QToolButton* button : view.findChildren<QToolButton*>())
        if (button->accessibleName().startsWith(QStringLiteral("Workouts, ")))
            return button;
    return nullptr;
}

// Visibility is not consulted, so the text of a hidden label or button is in the list too. A
// negative expectation on this list therefore says that no such widget exists, not merely that it
// is hidden.
QStringList shownTexts(const QWidget& view)
{
    QStringList out;
    for (const QLabel* label : view.findChildren<QLabel*>())
        out << label->text();
    for (const QToolButton* button : view.findChildren<QToolButton*>())
        out << button->accessibleName();
    return out;
}

TEST_F(AppleHealthScreen, ConnectContentUntilConnectedThenRecordsThatOpenTheirDetailOnce)
{
    // Binds the account without connecting it, so the page opens on its connect content.
    sync->configure(token, user);
    std::unique_ptr<AppleHealthView> page(HealthConnectionScreen::page(*sync, false, {}));
    AppleHealthView& view = *page;
    view.resize(700, 900);
    view.show();
    settleUntil([&] { return !sync->busy() && !sync->working(); });
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("Connect Health on iPhone or iPad")));

    connectHere(QStringLiteral("UTC"), 8);
    view.hide();
    view.show(); // shown again: a sync, then the first records
    settleUntil([&] { return !sync->records().empty(); });
    // Records and the connection label are awaited separately, as either may be there first.
    settleUntil([&] { return shownTexts(view).contains(QStringLiteral("Desktop Health connected")); });
    QToolButton* row = firstWorkout(view);
    ASSERT_TRUE(row) << shownTexts(view).join(u'|').toStdString();
    // Starts the count afresh, so the single detail request expected below can only come from
    // opening the row.
    server->clearRequests();
    row->toggle();
    settleUntil([&] { return shownTexts(view).contains(QStringLiteral("Duration Seconds")); });
    settleUntil([&] { return !requestsTo("GET", "/api/v1/health/records/").isEmpty(); });
    EXPECT_EQ(requestsTo("GET", "/api/v1/health/records/rec-0").size(), 1);
    row = firstWorkout(view);
    row->toggle(); // closed and opened again: the detail is kept, nothing is asked again
    QCoreApplication::processEvents();
    row = firstWorkout(view);
    row->toggle();
    settleUntil([&] { return shownTexts(view).contains(QStringLiteral("Duration Seconds")); });
    EXPECT_EQ(requestsTo("GET", "/api/v1/health/records/rec-0").size(), 1);
}

TEST_F(AppleHealthScreen, AScreenClosedWhileARecordIsHeldTakesNothingOfIt)
{
    connectHere(QStringLiteral("UTC"), 8);
    std::unique_ptr<AppleHealthView> view(HealthConnectionScreen::page(*sync, false, {}));
    view->resize(700, 900);
    view->show();
    // Waits for the engine to be idle as well as for a row. Otherwise the GET held next could be
    // one of the engine's own and not the record's.
    settleUntil([&] { return firstWorkout(*view) && !sync->busy() && !sync->working(); });
    QToolButton* row = firstWorkout(*view);
    ASSERT_TRUE(row);
    health->held().holdNext("GET");
    row->toggle();
    settleUntil([&] { return health->held().heldCount() == 1; });
    ASSERT_EQ(health->held().heldCount(), 1);
    // Destroys the page with its request still unanswered. The answer released next finds no
    // screen to fill.
    view.reset();
    health->held().release();
    // Its answer was written before this one's request is made: it is read first.
    EXPECT_TRUE(runTask(sync->record(QStringLiteral("rec-1"))).id);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sync->error());
}

// The summaries of the metric chosen last: an answer for an earlier choice, or for a choice taken back,
// changes nothing, and a failed read says so.
TEST_F(AppleHealthScreen, SummariesShowTheLastChoiceAndSayWhenTheyFail)
{
    connectHere(QStringLiteral("UTC"), 8);
    std::unique_ptr<AppleHealthView> view(HealthConnectionScreen::page(*sync, false, {}));
    HealthConnectionScreen& screen = view->screen();
    view->show();
    settleUntil([&] { return !sync->busy() && !sync->working(); });
    const QString steps = QStringLiteral("HKQuantityTypeIdentifierStepCount");
    // The earlier choice reads days, the later one hours: the points say whose they are.
    const auto allOf = [&](const QString& resolution) {
        const auto& points = screen.points();
        // all_of is true for an empty range, so emptiness is ruled out first. Without that, the
        // wait for hourly points would end before any had arrived.
        return !points.empty()
               && std::all_of(points.begin(), points.end(), [&](const auto& p) { return p.resolution == resolution; });
    };

    // The second round begins with the hourly points the first one left, so the empty list
    // expected at its end also shows that taking the choice back cleared them.
    for (const bool takenBack : {false, true}) {
        SCOPED_TRACE(takenBack ? "taken back" : "another grouping");
        health->held().holdNext("GET");
        screen.setSummaries(steps, QStringLiteral("daily"));
        settleUntil([&] { return health->held().heldCount() == 1; });
        ASSERT_EQ(health->held().heldCount(), 1);
        screen.setSummaries(takenBack ? QString() : steps, QStringLiteral("hourly"));
        // An empty metric brings no points to wait for. In the other round the hourly answer comes
        // in while the daily one is still held, so the older answer is the last to arrive.
        if (!takenBack) {
            settleUntil([&] { return allOf(QStringLiteral("hourly")); });
            ASSERT_TRUE(allOf(QStringLiteral("hourly")));
        }
        health->held().release();
        // Its answer was written before this one's request is made: it is read first.
        EXPECT_FALSE(runTask(sync->metricPoints(steps, QStringLiteral("daily"))).empty());
        QCoreApplication::processEvents();
        if (takenBack)
            EXPECT_TRUE(screen.points().empty()) << "the answer to a choice taken back is dropped";
        else
            EXPECT_TRUE(allOf(QStringLiteral("hourly"))) << "the earlier choice's answer is dropped";
        EXPECT_FALSE(screen.metricError());
    }

    screen.setSummaries(steps, QStringLiteral("weekly")); // the backend takes daily or hourly only
    settleUntil([&] { return screen.metricError().has_value(); });
    EXPECT_EQ(screen.metricError(), QStringLiteral("Could not load summaries."));
    EXPECT_TRUE(screen.points().empty());
}

TEST_F(AppleHealthScreen, SettingsOnlyShowsTheConnectionAndLoadsNoRecords)
{
    connectHere(QStringLiteral("UTC"), 8);
    std::unique_ptr<AppleHealthView> page(HealthConnectionScreen::page(*sync, true, {}));
    AppleHealthView& view = *page;
    view.show();
    settleUntil([&] { return shownTexts(view).contains(QStringLiteral("Desktop Health connected")); });
    // The engine must be idle before the two negative checks, or a records request could still
    // follow them.
    settleUntil([&] { return !sync->busy() && !sync->working(); });
    EXPECT_TRUE(requestsTo("GET", "/api/v1/health/records").isEmpty());
    EXPECT_FALSE(shownTexts(view).contains(QStringLiteral("Available data")));
}

} // namespace
} // namespace tessary::test
