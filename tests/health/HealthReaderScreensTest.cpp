/*
 * Drives the health screens and their views against clients whose answers the test releases by
 * hand, so that reads overlap, fail, or come back after the account, family or visibility has
 * changed. A test starts a read, checks which calls went out, resolves or fails one of them, lets
 * the event loop run, and then looks at what the screen kept. The token is a variable of the test
 * that the screens read through a callback, so assigning to it switches the account under a read
 * in progress. One test instead sends real requests to the fixture's server and compares their
 * paths and queries.
 */
#include "Tessary/api/NativeHealthAPI.h"
#include "Tessary/features/health/HealthMetricScreen.h"
#include "Tessary/features/health/HealthOverviewScreen.h"
#include "Tessary/features/health/HealthReaderScreen.h"
#include "Tessary/features/health/HealthRecordDetailScreen.h"
#include "Tessary/features/health/HealthRecordsScreen.h"
#include "Tessary/features/health/ui/NativeHealthMetricView.h"
#include "Tessary/features/health/ui/NativeHealthReaderView.h"
#include "Tessary/features/health/ui/NativeHealthRecordView.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "Tessary/features/health/ui/HealthRecordsView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeMiniAppSessions.h"
#include "TessaryCore/base/Completion.h"
#include "tests/health/HealthSyncFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace tessary::test {
namespace {

// Answers in the order the test chooses: each call waits on its own completion.
class HeldReaderClient : public NativeHealthClient {
public:
    // One shape serves both kinds of request: a page call waits on page and a record call on
    // record, and the other completion stays unused. The text in what is "family:offset" for a
    // page and the bare id for a record.
    struct Call {
        QString what;
        Completion<AppleHealthPage> page;
        Completion<AppleHealthRecord> record;
    };
    std::vector<std::shared_ptr<Call>> calls;

    // Status and metrics answer at once with empty values, so a test on this client has only pages
    // and records to release.
    QCoro::Task<NativeHealthStatus> status(QString) override { co_return NativeHealthStatus{}; }
    QCoro::Task<std::vector<NativeHealthPoint>> metrics(std::vector<QString>, QString, QString, QString,
                                                        QString) override
    {
        co_return std::vector<NativeHealthPoint>{};
    }
    QCoro::Task<AppleHealthPage> records(QString family, std::optional<qint64> offset, QString) override
    {
        auto call = std::make_shared<Call>();
        // A missing offset is written as -1, which keeps it apart from an explicit 0: "workout:-1"
        // asked without an offset, ":0" asked for the start of an empty family.
        call->what = family + u':' + QString::number(offset.value_or(-1));
        // Stored before the wait, so the test can find the call while it is pending. The coroutine
        // and the vector share ownership, so the completion outlives whichever lets go first.
        calls.push_back(call);
        co_return co_await call->page;
    }
    QCoro::Task<AppleHealthRecord> record(QString id, QString) override
    {
        auto call = std::make_shared<Call>();
        call->what = id;
        calls.push_back(call);
        co_return co_await call->record;
    }
};

// Work done in one pass can queue more for the next, so a single pass may stop short. Nothing here
// waits for time to pass.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The activity becomes the title and also part of source_id. Two answers with one id can therefore
// be told apart by title, and records with different activities count as different entries in a
// list. A null id leaves the record without one.
AppleHealthRecord listed(const char* id, const char* activity)
{
    AppleHealthRecord r;
    if (id)
        r.id = QString::fromLatin1(id);
    r.source_id = QStringLiteral("S-") + QString::fromLatin1(activity);
    r.family = QStringLiteral("workout");
    r.type_identifier = QStringLiteral("HKWorkoutTypeIdentifier");
    r.payload.emplace(QStringLiteral("activity"), HealthValue::string(QString::fromLatin1(activity)));
    return r;
}

// The client and the token are held by address, not copied, so both must outlive the page; the
// tests declare them first. Reading the token through the callback gives its value at that moment,
// not the one at construction.
HealthServices services(NativeHealthClient& client, std::optional<QString>& token)
{
    HealthServices s;
    s.client = &client;
    s.token = [&token] { return token; };
    return s;
}

TEST(HealthRecordDetail, OnlyTheNewestLoadWritesAndAFailureKeepsWhatIsShown)
{
    HeldReaderClient client;
    std::optional<QString> token = QStringLiteral("t");
    const std::unique_ptr<NativeHealthRecordView> page(
        HealthRecordDetailScreen::page(listed("rec-1", "Running"), std::nullopt, services(client, token)));
    HealthRecordDetailScreen& view = page->screen();
    page->show();
    settle();
    ASSERT_EQ(client.calls.size(), 1u); // shown: one load
    view.loadDetail();
    ASSERT_EQ(client.calls.size(), 2u);
    // The newer load answers first. If arrival order decided, the title would end as Walking.
    client.calls[1]->record.resolve(listed("rec-1", "Cycling"));
    client.calls[0]->record.resolve(listed("rec-1", "Walking")); // older, arrives last
    settle();
    EXPECT_EQ(healthRecordTitle(view.displayed()), QStringLiteral("Cycling"));

    view.loadDetail();
    // The failure sets the error and leaves the record alone; the next load that succeeds clears
    // the error.
    client.calls[2]->record.fail(std::make_exception_ptr(APIError::invalidURL()));
    settle();
    EXPECT_EQ(healthRecordTitle(view.displayed()), QStringLiteral("Cycling"));
    ASSERT_TRUE(view.error());
    view.loadDetail();
    client.calls[3]->record.resolve(listed("rec-1", "Yoga"));
    settle();
    EXPECT_FALSE(view.error());

    const std::unique_ptr<NativeHealthRecordView> unlisted(
        HealthRecordDetailScreen::page(listed(nullptr, "Swimming"), std::nullopt, services(client, token)));
    // The client is shared with the first page, so the count must stay at that page's four calls.
    unlisted->show();
    settle();
    EXPECT_EQ(client.calls.size(), 4u); // no id, no request
}

TEST(HealthRecordsScreen, AnswersForAnotherFamilyOrAccountAreDropped)
{
    HeldReaderClient client;
    std::optional<QString> token = QStringLiteral("t");
    const std::unique_ptr<HealthRecordsView> page(HealthRecordsScreen::page(services(client, token)));
    HealthRecordsView& view = *page;
    view.resize(400, 600);
    view.show();
    view.setStatus(NativeHealthStatus{}, 0);
    settle();
    ASSERT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.calls[0]->what, QStringLiteral(":0"));
    // The new family is asked for inside this call: the second request is there before any events
    // run.
    view.setFamily(QStringLiteral("sleep"));
    ASSERT_EQ(client.calls.size(), 2u);
    AppleHealthPage old;
    old.records.push_back(listed("rec-1", "Running"));
    client.calls[0]->page.resolve(old); // the family changed meanwhile
    settle();
    EXPECT_TRUE(view.screen().list().records().empty());
    // The dropped answer belonged to the older read, so it must not end the loading state of the
    // newer one.
    EXPECT_TRUE(view.screen().loading());

    // The family still matches this time and only the account differs. The records are dropped,
    // but this was the newest read, so loading has to end or the screen would wait forever.
    token = QStringLiteral("other account");
    client.calls[1]->page.resolve(old);
    settle();
    EXPECT_TRUE(view.screen().list().records().empty());
    EXPECT_FALSE(view.screen().loading());
    view.screen().readPage(50); // a load-more before any page of this family: refused
    EXPECT_EQ(client.calls.size(), 2u);
}

// A further page comes in as rows added below the ones shown, which stay as they were drawn.
TEST(HealthRecordsScreen, AFurtherPageAddsItsRowsAndKeepsTheShownOnes)
{
    HeldReaderClient client;
    std::optional<QString> token = QStringLiteral("t");
    const std::unique_ptr<HealthRecordsView> page(HealthRecordsScreen::page(services(client, token)));
    HealthRecordsView& view = *page;
    view.resize(400, 600);
    view.show();
    view.setStatus(NativeHealthStatus{}, 0);
    settle();
    ASSERT_EQ(client.calls.size(), 1u);
    AppleHealthPage first;
    first.records = {listed("rec-1", "Running"), listed("rec-2", "Cycling")};
    // Without a next offset the list would refuse the load of offset 50 below.
    first.next_offset = 50;
    client.calls[0]->page.resolve(first);
    settle();
    ASSERT_EQ(view.screen().list().records().size(), 2u);

    // The spies start after the first page, so they count the second page alone. A model reset
    // would make the view rebuild the rows already shown, hence the demand for none. Whether the
    // new rows arrive in one insertion or several is left open.
    QSignalSpy resets(&view.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&view.rows(), &QAbstractItemModel::rowsInserted);
    view.screen().readPage(50);
    ASSERT_EQ(client.calls.size(), 2u);
    EXPECT_EQ(client.calls[1]->what, QStringLiteral(":50"));
    AppleHealthPage more;
    more.records = {listed("rec-3", "Rowing"), listed("rec-4", "Walking")};
    client.calls[1]->page.resolve(more);
    settle();
    EXPECT_EQ(view.screen().list().records().size(), 4u);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_FALSE(inserted.isEmpty());
}

// The Summary tab reads once for what it shows: shown again it asks nothing, a refresh reads anew,
// and hidden while it reads, its answer is dropped and it reads again when shown.
TEST(HealthOverviewScreen, ReadsOncePerKeyAndAgainAfterAStoppedRead)
{
    HeldReaderClient client;
    std::optional<QString> token = QStringLiteral("t");
    const std::unique_ptr<NativeHealthOverview> page(HealthOverviewScreen::page(services(client, token)));
    page->resize(500, 700);
    page->show();
    settle();
    EXPECT_TRUE(client.calls.empty()) << "nothing before the status";
    page->setStatus(NativeHealthStatus{}, 0);
    settle();
    ASSERT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.calls[0]->what, QStringLiteral("workout:-1"));
    AppleHealthPage workouts;
    workouts.records = {listed("rec-1", "Running")};
    client.calls[0]->page.resolve(workouts);
    settle();
    EXPECT_EQ(page->screen().recentWorkouts().size(), 1u);
    // Hiding and showing with an equal status and the same refresh number leaves the key
    // unchanged, so no second request goes out.
    page->hide();
    page->show();
    page->setStatus(NativeHealthStatus{}, 0);
    settle();
    EXPECT_EQ(client.calls.size(), 1u);

    // The status is the same as before; the refresh number going from 0 to 1 is enough to ask
    // again.
    page->setStatus(NativeHealthStatus{}, 1);
    settle();
    ASSERT_EQ(client.calls.size(), 2u);
    page->hide();
    // The late answer carries two workouts while the screen has one, so a size of 1 proves it was
    // not applied.
    workouts.records.push_back(listed("rec-2", "Cycling"));
    client.calls[1]->page.resolve(workouts);
    settle();
    EXPECT_EQ(page->screen().recentWorkouts().size(), 1u) << "a stopped read applies nothing";
    EXPECT_FALSE(page->screen().loading());
    // No new status is set here: a stopped read does not count as done for its key, so showing the
    // page is enough to repeat it.
    page->show();
    settle();
    EXPECT_EQ(client.calls.size(), 3u);
}

using HealthReaderClient = HealthSyncFixture;

TEST_F(HealthReaderClient, QueriesInTheReadersOrderAndIdsAsOneSegment)
{
    connectHere(QStringLiteral("UTC"), 8);
    NativeHealthAPI reader(*api);
    runTask(reader.metrics({QStringLiteral("a+b"), QStringLiteral("c")}, QStringLiteral("2024-05-04"),
                           QStringLiteral("2024-05-10"), QStringLiteral("daily"), token));
    runTask(reader.records(QString(), std::nullopt, token));
    runTask(reader.records(QStringLiteral("workout"), 50, token));
    // The metrics key repeats once per metric, in the order given. The plus is sent as %2B because
    // a bare plus in a query can be read as a space.
    EXPECT_EQ(requestsTo("GET", "/api/v1/health/metrics")[0].target,
              "/api/v1/health/metrics?metrics=a%2Bb&metrics=c&start=2024-05-04&end=2024-05-10&grouping=daily");
    const auto records = requestsTo("GET", "/api/v1/health/records");
    ASSERT_EQ(records.size(), 2);
    // An empty family is still sent, as an empty value, while a missing offset leaves its
    // parameter out.
    EXPECT_EQ(records[0].target, "/api/v1/health/records?family=");
    EXPECT_EQ(records[1].target, "/api/v1/health/records?family=workout&offset=50");
    const NativeHealthStatus status = runTask(reader.status(token));
    EXPECT_TRUE(status.connected);
    EXPECT_FALSE(status.catalog.empty());

    EXPECT_EQ(runTask(reader.record(QStringLiteral("rec-1"), token)).id, QStringLiteral("rec-1"));
    // The slashes are escaped, so the whole id stays one path segment. The request does go out, as
    // the next line counts, and the error comes after it.
    EXPECT_THROW(runTask(reader.record(QStringLiteral("a/../b"), token)), APIError);
    EXPECT_EQ(requestsTo("GET", "/api/v1/health/records/a%2F..%2Fb").size(), 1);
    // Cleared so that the final check speaks for these three ids alone. An empty id would leave no
    // segment, and "." and ".." are path steps that percent-encoding does not change in meaning,
    // so they are refused before a request is made.
    server->clearRequests();
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")})
        EXPECT_THROW(runTask(reader.record(id, token)), APIError);
    EXPECT_TRUE(server->requests().isEmpty());
}

} // namespace
} // namespace tessary::test

namespace tessary::test {
namespace {

// Steps come hourly and daily, body mass daily only, so a change of interval can force a change of
// metric. Steps stand first in the catalog, which makes them the fallback.
NativeHealthStatus stepsStatus()
{
    NativeHealthStatus status;
    status.connected = true;
    status.timezone = QStringLiteral("America/New_York");
    status.catalog = {{QStringLiteral("HKQuantityTypeIdentifierStepCount"),
                       QStringLiteral("Steps"),
                       QStringLiteral("quantity"),
                       {QStringLiteral("hourly"), QStringLiteral("daily")}},
                      {QStringLiteral("HKQuantityTypeIdentifierBodyMass"),
                       QStringLiteral("Body Mass"),
                       QStringLiteral("quantity"),
                       {QStringLiteral("daily")}}};
    // Coverage claims both intervals for each entry, body mass included. The hourly test still
    // finds no body mass, so the catalog's own list of intervals is what decides.
    for (const auto& entry : status.catalog) {
        AppleHealthCoverage coverage;
        coverage.type_identifier = entry.identifier;
        coverage.granularity = QStringLiteral("hourly_daily");
        status.coverage.push_back(coverage);
    }
    return status;
}

TEST(HealthMetricScreen, IntervalRangeAndHandOffFollowTheStatusZone)
{
    HeldReaderClient client;
    std::optional<QString> token = QStringLiteral("t");
    std::optional<QuibbHandoff> handed;
    HealthServices s = services(client, token);
    s.onAsk = [&handed](const QuibbHandoff& h) { handed = h; };
    // 03:30 UTC on 2 January is still 1 January in New York.
    const QDateTime now(QDate(2025, 1, 2), QTime(3, 30), QTimeZone::utc());
    // The default daily range ends on the New York date, 1 January, and starts six days earlier,
    // on 26 December: seven days with both ends counted. A range taken from the UTC date would end
    // a day later.
    HealthMetricScreen view(stepsStatus(), QStringLiteral("HKQuantityTypeIdentifierBodyMass"), s, now);
    EXPECT_EQ(view.effectiveMetric(), QStringLiteral("HKQuantityTypeIdentifierBodyMass"));
    EXPECT_TRUE(view.loadKey().endsWith(QStringLiteral(":2024-12-26:2025-01-01:daily")))
        << view.loadKey().toStdString();
    view.ask();
    ASSERT_TRUE(handed);
    // The question uses the catalog's display name and the same dates as the load key, while the
    // source carries the metric's identifier.
    EXPECT_EQ(handed->question,
              QStringLiteral("Help me understand my Body Mass summaries from 2024-12-26 through 2025-01-01."));
    EXPECT_EQ(handed->source->metrics, std::vector<QString>{QStringLiteral("HKQuantityTypeIdentifierBodyMass")});
    EXPECT_EQ(handed->scopeDetail, QStringLiteral("Body Mass"));

    // Hourly has no body mass: the first metric that has it, and the range shrinks to the end day.
    view.setGrouping(QStringLiteral("hourly"));
    EXPECT_EQ(view.effectiveMetric(), QStringLiteral("HKQuantityTypeIdentifierStepCount"));
    EXPECT_TRUE(view.loadKey().endsWith(QStringLiteral(":2025-01-01:2025-01-01:hourly")));
    // Both ends are turned into New York dates and counted: six days back gives 26 December to 1
    // January, seven days, which hourly allows. Seven days back makes eight and is refused.
    view.setRange(now.addDays(-6), now);
    EXPECT_TRUE(view.rangeValid()); // seven calendar days
    view.setRange(now.addDays(-7), now);
    EXPECT_FALSE(view.rangeValid());
    view.setGrouping(QStringLiteral("daily"));
    // Daily allows far more: 366 days back is 1 January 2024, which makes 367 dates with both
    // ends, and one day more is refused.
    view.setRange(now.addDays(-366), now);
    EXPECT_TRUE(view.rangeValid());
    view.setRange(now.addDays(-367), now);
    EXPECT_FALSE(view.rangeValid());
    // An end before the start is invalid whatever the interval.
    view.setRange(now, now.addDays(-1));
    EXPECT_FALSE(view.rangeValid());
}

// Points held until the test answers them, one completion a call.
class HeldMetricsClient : public HeldReaderClient {
public:
    // Indexed by metrics call alone; pages and records keep their own list in the base class.
    std::vector<std::shared_ptr<Completion<std::vector<NativeHealthPoint>>>> points;

    QCoro::Task<std::vector<NativeHealthPoint>> metrics(std::vector<QString>, QString, QString, QString,
                                                        QString) override
    {
        auto answer = std::make_shared<Completion<std::vector<NativeHealthPoint>>>();
        points.push_back(answer);
        co_return co_await *answer;
    }
    // Gives the call a run of daily points from 26 December with values 0, 1, 2 and so on. Tests
    // vary the count so that the number of points on screen tells which answer was applied. A call
    // that was never made throws from at() and does not pass unnoticed.
    void answer(std::size_t call, std::size_t count)
    {
        std::vector<NativeHealthPoint> answered(count);
        for (std::size_t i = 0; i < count; ++i) {
            answered[i].metric = QStringLiteral("HKQuantityTypeIdentifierStepCount");
            answered[i].date = QDate(2024, 12, 26).addDays(qint64(i)).toString(Qt::ISODate);
            answered[i].value = double(i);
        }
        points.at(call)->resolve(std::move(answered));
        settle();
    }
};

TEST(HealthMetricScreen, OnlyTheNewestPointsOfWhatIsAskedShowAndAFailedRefreshKeepsThem)
{
    HeldMetricsClient client;
    std::optional<QString> token = QStringLiteral("t");
    const QDateTime now(QDate(2025, 1, 2), QTime(3, 30), QTimeZone::utc());
    HealthMetricScreen view(stepsStatus(), std::nullopt, services(client, token), now);
    // Both reads are started and left waiting side by side; the second makes the first out of
    // date.
    auto first = view.loadPoints();
    auto second = view.loadPoints();
    EXPECT_TRUE(view.loading());
    // Three points for the older read and one for the newer, so the size of 1 below can come only
    // from the newer.
    client.answer(0, 3);
    EXPECT_TRUE(view.points().empty()) << "a newer read is under way";
    EXPECT_TRUE(view.loading());
    client.answer(1, 1);
    ASSERT_EQ(view.points().size(), 1u);
    EXPECT_TRUE(view.pointsShown());
    EXPECT_FALSE(view.loading());

    // A failed refresh says so over the points it had; the next read clears the words.
    auto failing = view.loadPoints();
    // The exception's own text does not reach the screen, which shows its fixed sentence.
    client.points.at(2)->fail(std::make_exception_ptr(std::runtime_error("down")));
    settle();
    EXPECT_EQ(view.error(),
              QStringLiteral("Couldn’t refresh summaries. Previously loaded values for this period remain visible."));
    EXPECT_EQ(view.points().size(), 1u);
    EXPECT_FALSE(view.loading());
    auto switched = view.loadPoints();
    // The error goes as soon as the new read starts, before any answer. The status page further
    // down differs: its words stay until a read answers.
    EXPECT_FALSE(view.error());

    // Points answered for another account, or for a read the page stopped, are dropped and leave no
    // loading behind.
    token = QStringLiteral("other account");
    // This read began under the first token, and the account changed while it waited. Two points
    // are offered and the one already shown stays.
    client.answer(3, 2);
    EXPECT_EQ(view.points().size(), 1u);
    EXPECT_FALSE(view.loading());
    CancellationToken stop;
    auto stopped = view.loadPoints(stop);
    // Cancelling does not withdraw the held call: its answer still arrives and has to be ignored.
    stop.cancel();
    client.answer(4, 2);
    EXPECT_EQ(view.points().size(), 1u);
    EXPECT_FALSE(view.loading());

    // A range the interval does not allow asks nothing, and the read it replaced applies nothing.
    auto replaced = view.loadPoints();
    view.setRange(now, now.addDays(-1));
    auto invalid = view.loadPoints();
    // Loading ends at once, although the read that was replaced is still waiting for its answer.
    EXPECT_FALSE(view.loading());
    // Calls 0 to 5 are all accounted for by the earlier reads, the last being the replaced one, so
    // the invalid range made none.
    ASSERT_EQ(client.points.size(), 6u);
    client.answer(5, 2);
    EXPECT_EQ(view.points().size(), 1u);
    EXPECT_FALSE(view.loading());
}

// The status for each account asked, answered when the test says.
class HeldStatusClient : public HeldReaderClient {
public:
    // Filled in the same call as answers, so an index names the same read in both lists.
    QStringList asked;
    std::vector<std::shared_ptr<Completion<NativeHealthStatus>>> answers;

    QCoro::Task<NativeHealthStatus> status(QString token) override
    {
        asked << token;
        auto answer = std::make_shared<Completion<NativeHealthStatus>>();
        answers.push_back(answer);
        co_return co_await *answer;
    }
    // Answers with a status that differs only in connected, and runs the events so the caller can
    // check straight away. A test that wants a failure uses the completion directly and must
    // settle itself.
    void answer(std::size_t call, bool connected)
    {
        NativeHealthStatus status;
        status.connected = connected;
        answers.at(call)->resolve(status);
        settle();
    }
};

TEST(HealthReaderPage, ReadsAnAccountsStatusOnceWhenShownAndAnotherAccountsAfresh)
{
    HeldStatusClient client;
    std::optional<QString> token = QStringLiteral("a");
    std::unique_ptr<NativeHealthReaderView> view(HealthReaderScreen::page(services(client, token)));
    const HealthReaderScreen& screen = view->screen();
    view->show();
    settle();
    ASSERT_EQ(client.asked, QStringList{QStringLiteral("a")});
    // A status that says not connected still counts as read, so the next showing has no reason to
    // ask again.
    client.answer(0, false);
    ASSERT_TRUE(screen.status());

    // Shown again for the same account: what it read still answers.
    view->hide();
    view->show();
    settle();
    EXPECT_EQ(client.asked.size(), 1);

    // Another account: the first one's status goes at once, before the new one answers.
    token = QStringLiteral("b");
    // Assigning the token notifies nobody, so the view is told to compare its key again.
    view->runKeyed();
    settle();
    EXPECT_EQ(client.asked, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(screen.status());
    client.answer(1, true);
    EXPECT_TRUE(screen.status() && screen.status()->connected);

    // The refresh reads the status again whatever is loaded, then has the tabs read theirs.
    view->refresh();
    settle();
    ASSERT_EQ(client.asked.size(), 3);
    // The number moves when the status has answered, not when the refresh is asked for: 0 while
    // the read waits, 1 after it.
    EXPECT_EQ(screen.refresh(), 0);
    client.answer(2, true);
    EXPECT_EQ(screen.refresh(), 1);
}

TEST(HealthReaderPage, AStatusReadTheReaderStoppedLeavesNothingAndIsAskedAgainWhenShown)
{
    HeldStatusClient client;
    std::optional<QString> token = QStringLiteral("a");
    std::unique_ptr<NativeHealthReaderView> view(HealthReaderScreen::page(services(client, token)));
    view->show();
    settle();
    ASSERT_EQ(client.asked.size(), 1);
    // Hidden with the read still out. The answer that follows is dropped, and since nothing was
    // stored, showing the page again has to ask anew.
    view->hide();
    client.answer(0, true);
    EXPECT_FALSE(view->screen().status());
    view->show();
    settle();
    ASSERT_EQ(client.asked.size(), 2);
    client.answer(1, true);
    EXPECT_TRUE(view->screen().status());
}

// A failed status read says so in its own words: that nothing could be read, or that what was read
// stays shown. The words stay through the next read until it answers, and an older read answering
// last changes nothing.
TEST(HealthReaderPage, AFailedStatusKeepsWhatWasReadAndItsWordsUntilANewerReadAnswers)
{
    HeldStatusClient client;
    std::optional<QString> token = QStringLiteral("a");
    std::unique_ptr<NativeHealthReaderView> view(HealthReaderScreen::page(services(client, token)));
    const HealthReaderScreen& screen = view->screen();
    view->show();
    settle();
    ASSERT_EQ(client.asked.size(), 1);
    // Nothing has been read yet, so the words say that loading failed; the later failure, with a
    // status in hand, gets the other sentence.
    client.answers[0]->fail(std::make_exception_ptr(APIError::networkError({})));
    settle();
    EXPECT_FALSE(screen.status());
    EXPECT_EQ(screen.error(), QStringLiteral("Couldn’t load Health. Try again when you’re connected."));

    view->refresh();
    settle();
    ASSERT_EQ(client.asked.size(), 2);
    EXPECT_EQ(screen.error(), QStringLiteral("Couldn’t load Health. Try again when you’re connected."))
        << "the failure shows until a read answers";
    client.answer(1, true);
    EXPECT_TRUE(screen.status());
    EXPECT_FALSE(screen.error());

    // Two refreshes with no answer in between leave calls 2 and 3 waiting together. The newer one
    // fails first, and the older one then answers late.
    view->refresh();
    settle();
    view->refresh();
    settle();
    ASSERT_EQ(client.asked.size(), 4);
    client.answers[3]->fail(std::make_exception_ptr(APIError::networkError({})));
    settle();
    ASSERT_TRUE(screen.status() && screen.status()->connected) << "what was read stays shown";
    EXPECT_EQ(screen.error(), QStringLiteral("Couldn’t refresh Health. Previously loaded data is still shown."));
    // The older answer says not connected, the opposite of what is kept, so applying it would
    // show. It may not clear the newer read's failure either.
    client.answer(2, false);
    EXPECT_TRUE(screen.status()->connected) << "the older read's answer is dropped";
    EXPECT_EQ(screen.error(), QStringLiteral("Couldn’t refresh Health. Previously loaded data is still shown."));
}

// The mini app put away and shown again reads the reader's status once more, and only once.
TEST(HealthReaderApp, ShownAgainReadsTheStatusOnce)
{
    HeldStatusClient client;
    std::optional<QString> token = QStringLiteral("a");
    NativeMiniAppSessions sessions;
    NativeMiniAppSession* health =
        sessions.session(NativeConnectorDestination::feature(QStringLiteral("health")), QStringLiteral("a"));
    // As the host shows a session's content: installed in its session, shown while it is presented.
    std::unique_ptr<QWidget> app(HealthReaderScreen::app(services(client, token)));
    app->resize(400, 600);
    // The session gets a plain pointer and the test keeps ownership. The widget is declared after
    // the sessions, so it is destroyed before them.
    health->install(app.get());
    sessions.present(health);
    app->show();
    settle();
    ASSERT_EQ(client.asked.size(), 1);
    client.answer(0, true);
    health->record(MiniAppLoadVisit::Outcome::ready);

    // The session is closed and the widget hidden, then both come back. Presenting the session and
    // showing the widget are two separate signals, and together they may cause only one read,
    // which brings the total from 1 to 2.
    sessions.close(health, false);
    app->hide();
    sessions.present(health);
    app->show();
    settle();
    EXPECT_EQ(client.asked.size(), 2);
}

} // namespace
} // namespace tessary::test
