#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ScheduledModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ScheduledAPI.h"
#include "TessaryCore/scheduled/ScheduledDetailStore.h"
#include "TessaryCore/scheduled/ScheduledHistoryStore.h"
#include "tests/support/APIFailure.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <set>

namespace tessary::test {
namespace {

class ScheduledOverHTTP : public StandInFixture {
protected:
    // The base goes first because baseUrl and server, which the next lines need, are its members.
    // The token has to exist before the user can be looked up by it.
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        api = std::make_unique<ScheduledAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        user = *server->accounts().userForToken(token);
    }
    standin::ScheduledModule& module() { return server->module<standin::ScheduledModule>(); }
    // Narrows the server's record to the scheduled endpoints, so indexes and last() in the tests
    // aren't shifted by requests to other paths. It returns a copy, which later requests don't
    // change.
    QList<standin::RecordedRequest> scheduledRequests() const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.target.startsWith("/api/v1/scheduled"))
                out << r;
        return out;
    }

    // Declared before api, which is built on it, so that it is destroyed after api.
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ScheduledAPI> api;
    QString token;
    QUuid user;
};

TEST_F(ScheduledOverHTTP, ListsEitherScopeAndReadsOneScheduleAsOneEscapedSegment)
{
    const auto current = runTask(api->scheduledTasks(false, token));
    const auto all = runTask(api->scheduledTasks(true, token));
    EXPECT_EQ(all.size(), size_t(standin::ScheduledModule::scheduleCount));
    // Strictly fewer, so a backend that ignored the scope and listed everything both times would
    // fail here.
    EXPECT_LT(current.size(), all.size());
    for (const NativeSchedule& s : current)
        EXPECT_TRUE(s.current_chat);
    const auto requests = scheduledRequests();
    EXPECT_EQ(requests[0].target, "/api/v1/scheduled?scope=current");
    EXPECT_EQ(requests[1].target, "/api/v1/scheduled?scope=all");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + token.toUtf8());

    // The slash belongs to the id. Sent raw it would split the id into two path segments, weekly
    // and review; as %2F it stays in one.
    const NativeSchedule slashed = runTask(api->scheduledTask(QStringLiteral("weekly/review"), token));
    EXPECT_EQ(slashed.id, QStringLiteral("weekly/review"));
    EXPECT_EQ(scheduledRequests().last().target, "/api/v1/scheduled/weekly%2Freview");
    EXPECT_EQ(ScheduledAPI::schedulePath(QStringLiteral("a-b_9")), QStringLiteral("/api/v1/scheduled/a-b_9"));
    // Escaping works on UTF-8 bytes, so é becomes the two bytes C3 A9. The dot and tilde are
    // escaped too, though a URL would allow them bare; the hyphen and underscore above are not.
    EXPECT_EQ(ScheduledAPI::schedulePath(QStringLiteral("é.~")), QStringLiteral("/api/v1/scheduled/%C3%A9%2E%7E"));
}

// The stand-in's schedules read as a real backend's would: runs at the times the expression names, in
// the schedule's zone, and a one-off that came is completed with its one run.
TEST_F(ScheduledOverHTTP, RunsFollowTheirScheduleAndAOneOffThatCameIsCompleted)
{
    // A Monday. Pinning the time keeps the set of past runs the same whenever the test is run.
    module().now = QDateTime(QDate(2026, 12, 28), QTime(14, 35), QTimeZone::utc());
    const struct {
        const char* id;
        const char* expression;
        // The expression counts Sunday as 0 where Qt has 7, so "0,6" is expected as {6, 7}.
        std::set<int> weekdays; // Qt's, Monday 1
        QTime at;
    } recurring[] = {
        {"sch-02", "0 9 * * 1-5", {1, 2, 3, 4, 5}, QTime(9, 0)},
        {"sch-06", "45 6 * * 0,6", {6, 7}, QTime(6, 45)},
        {"sch-03", "30 7 * * *", {1, 2, 3, 4, 5, 6, 7}, QTime(7, 30)},
    };
    for (const auto& r : recurring) {
        SCOPED_TRACE(r.id);
        const NativeSchedule s = runTask(api->scheduledTask(QString::fromLatin1(r.id), token));
        ASSERT_EQ(s.expression, QString::fromLatin1(r.expression));
        const QTimeZone zone(s.timezone.value_or(QStringLiteral("UTC")).toUtf8());
        const NativeScheduledRuns page = runTask(api->scheduledRuns(s.id, std::nullopt, token));
        ASSERT_EQ(page.items.size(), size_t(standin::ScheduledModule::runsPerPage));
        // Larger than any real time in seconds, so the first run passes the comparison below.
        // After that each run must be strictly older than the one before, which rules out
        // duplicates as well as a wrong order.
        double previous = 1e18;
        for (const NativeScheduledRun& run : page.items) {
            // The API gives seconds and Qt takes milliseconds. The weekday and hour are read only
            // after moving to the schedule's zone, since an instant can fall on another day in
            // UTC.
            const QDateTime there = QDateTime::fromMSecsSinceEpoch(qint64(run.scheduled_at * 1000)).toTimeZone(zone);
            EXPECT_TRUE(r.weekdays.count(there.date().dayOfWeek())) << there.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(QTime(there.time().hour(), there.time().minute()), r.at);
            EXPECT_LT(run.scheduled_at, previous);
            previous = run.scheduled_at;
        }
        // The list runs from newest to oldest, so checking the first item shows that the whole
        // page lies before the pinned time.
        EXPECT_LT(page.items.front().scheduled_at, double(module().now->toSecsSinceEpoch()));
    }
    const auto all = runTask(api->scheduledTasks(true, token));
    int oneOffs = 0;
    for (const NativeSchedule& s : all) {
        if (s.type != u"once")
            continue;
        ++oneOffs;
        const bool came = *s.run_at < module().now->toSecsSinceEpoch();
        // Comparing the two booleans checks both directions: a past one-off must be completed, and
        // one still to come must not be.
        EXPECT_EQ(came, s.status == u"completed") << s.id.toStdString();
        EXPECT_EQ(runTask(api->scheduledRuns(s.id, std::nullopt, token)).items.size(), size_t(came ? 1 : 0));
    }
    // Without this the loop could pass by meeting no one-off at all.
    EXPECT_GT(oneOffs, 3);
}

TEST_F(ScheduledOverHTTP, AnIdThatCannotBeOneSegmentSendsNothing)
{
    // Drops what was recorded so far, so the final check speaks for the calls in this loop alone.
    server->clearRequests();
    // URL handling resolves "." and ".." as steps within a path, so such an id would end up
    // addressing something other than a schedule. Each of the four calls has to refuse it before
    // sending.
    for (const char* id : {"", ".", ".."}) {
        const QString bad = QString::fromLatin1(id);
        EXPECT_EQ(failureOf(api->scheduledTask(bad, token)), APIError::invalidURL()) << id;
        EXPECT_EQ(failureOf(api->deleteScheduledTask(bad, token)), APIError::invalidURL()) << id;
        EXPECT_EQ(failureOf(api->updateScheduledTask(bad, QStringLiteral("pause"), token)), APIError::invalidURL())
            << id;
        EXPECT_EQ(failureOf(api->scheduledRuns(bad, std::nullopt, token)), APIError::invalidURL()) << id;
    }
    EXPECT_TRUE(scheduledRequests().isEmpty());
}

TEST_F(ScheduledOverHTTP, PauseResumeAndDeleteChangeTheStandInsCopy)
{
    const QString id = QStringLiteral("sch-01");
    const NativeSchedule paused = runTask(api->updateScheduledTask(id, QStringLiteral("pause"), token));
    EXPECT_EQ(paused.status, QStringLiteral("paused"));
    const auto sent = scheduledRequests().last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/v1/scheduled/sch-01/pause");
    EXPECT_EQ(sent.body, "{}");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    // Reads the module directly, so the change is confirmed in the stored schedule and not just in
    // the answer to the request.
    EXPECT_EQ(module().schedule(user, id)->value(u"status").toString(), QStringLiteral("paused"));
    // The schedule is already paused, so a second pause is a conflict. Resuming afterwards shows
    // that the refusal left it usable.
    EXPECT_EQ(failureOf(api->updateScheduledTask(id, QStringLiteral("pause"), token))->statusCode(), 409);
    EXPECT_EQ(runTask(api->updateScheduledTask(id, QStringLiteral("resume"), token)).status, QStringLiteral("active"));

    runTask(api->deleteScheduledTask(id, token));
    EXPECT_EQ(scheduledRequests().last().method, "DELETE");
    EXPECT_FALSE(module().schedule(user, id));
    EXPECT_EQ(failureOf(api->scheduledTask(id, token))->statusCode(), 404);

    // Each queued failure is used up by the next GET. A 401 becomes the dedicated unauthorized
    // error, while a 409 keeps its status code.
    module().failNext("GET", 401);
    EXPECT_EQ(failureOf(api->scheduledTasks(true, token)), APIError::unauthorized());
    module().failNext("GET", 409);
    EXPECT_EQ(failureOf(api->scheduledTasks(true, token))->statusCode(), 409);
}

TEST_F(ScheduledOverHTTP, TheRunHistoryReadsEveryPageOnceAndStopsOnARepeatedCursor)
{
    auto tokens = [this]() -> std::optional<QString> { return token; };
    ScheduledHistoryStore history(*api, QStringLiteral("weekly/review"), QStringLiteral("Europe/Berlin"), tokens);
    runTask(history.load());
    EXPECT_TRUE(scheduledRequests().last().target.endsWith("/weekly%2Freview/invocations?after="));
    // next() has a value as long as another page is waiting, so this reads to the end. The total
    // must then equal the run count, which a page read twice or skipped would upset.
    while (history.next())
        runTask(history.load());
    EXPECT_EQ(history.items().size(), size_t(standin::ScheduledModule::runCount(QStringLiteral("weekly/review"))));

    module().repeatCursor = true;
    ScheduledHistoryStore repeating(*api, QStringLiteral("sch-03"), std::nullopt, tokens);
    runTask(repeating.load());
    runTask(repeating.load());
    // The second request uses the cursor from the first page, c50. The answer to it repeats that
    // cursor, so next() is emptied instead of asking for the same page forever, and the two pages
    // of 50 runs stay at 100 items.
    EXPECT_EQ(scheduledRequests().last().target, "/api/v1/scheduled/sch-03/invocations?after=c50");
    EXPECT_FALSE(repeating.next());
    EXPECT_EQ(repeating.items().size(), 100u);
}

TEST_F(ScheduledOverHTTP, ChangesAnsweredWithAnErrorAfterApplyingAreSettledByTheStatusCheck)
{
    auto tokens = [this]() -> std::optional<QString> { return token; };
    const auto found = module().schedule(user, QStringLiteral("sch-01"));
    ASSERT_TRUE(found);
    NativeSchedule first = json::decode<NativeSchedule>(json::toBytes(*found));
    int changes = 0;
    int closes = 0;
    auto detail = ScheduledDetailStore::create(first, *api, tokens, [&changes] { ++changes; });
    QObject::connect(detail.get(), &ScheduledDetailStore::closeRequested, [&closes] { ++closes; });

    module().nextChangeFailsAfterApplying = true;
    runTask(detail->perform(QStringLiteral("pause")));
    EXPECT_TRUE(detail->uncertain());
    runTask(detail->refreshStatus());
    EXPECT_FALSE(detail->uncertain());
    EXPECT_EQ(detail->job().status, QStringLiteral("paused"));

    module().nextChangeFailsAfterApplying = true;
    runTask(detail->perform(QStringLiteral("delete")));
    EXPECT_TRUE(detail->uncertain());
    // The status check finds the schedule gone, which settles the delete and asks for the detail
    // to close. The pause and the delete together account for the two changes.
    runTask(detail->refreshStatus());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(changes, 2);
}

TEST_F(ScheduledOverHTTP, AHeldAnswerWaitsForTheTestToLetItGo)
{
    module().held.holdNext("GET");
    std::optional<std::vector<NativeSchedule>> answered;
    // The coroutine's captures live in the lambda, which must outlive it.
    const auto ask = [&]() -> QCoro::Task<> { answered = co_await api->scheduledTasks(true, token); };
    auto waiting = ask();
    // Waiting for the held request proves that it reached the server, so the missing answer below
    // is due to the hold and not to a request still on its way.
    ASSERT_TRUE(waitUntil([&] { return module().held.heldCount() == 1; }));
    EXPECT_FALSE(answered);
    module().held.release();
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(answered->size(), size_t(standin::ScheduledModule::scheduleCount));
}

} // namespace
} // namespace tessary::test
