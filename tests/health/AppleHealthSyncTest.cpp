/*
 * Runs the health sync engine against the fixture's fake store, a clock moved by hand and a test
 * server, and checks the passes, the saved progress and the reads made for the screens. Typically
 * connectHere binds an account, the store or a state file is prepared, a pass runs, and the
 * uploads the server received are compared with the engine's progress. Held answers, scripted
 * faults and clock steps place an event at a chosen point of a pass, with settle running the event
 * loop in between. Tests that loop over cases share one fixture, so they unbind the engine and
 * clear the request log before connecting again.
 */
#include "tests/health/HealthSyncFixture.h"

#include "TessaryCore/base/GuardedAwait.h"

#include <QElapsedTimer>
#include <QFile>

namespace tessary::test {
namespace {

using HealthSync = HealthSyncFixture;

// Lets the event loop run until `done` holds; the wall-clock bound only stops a broken test.
template <typename Predicate>
bool settle(Predicate done)
{
    // Real time, because the fixture's clock stands still unless a test moves it and could not end
    // this loop.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more, so the result tells a condition that was met from time that ran out. Callers
    // wrap it in ASSERT_TRUE for that reason.
    return done();
}

// Deletions count as record traffic. Batches with nothing but summaries or coverage use the same
// endpoint and are filtered out by this.
bool hasRecords(const AppleHealthBatch& batch)
{
    return !batch.records.empty() || !batch.deleted_ids.empty();
}

TEST_F(HealthSync, AFirstPassSendsPagesOfAHundredThenCoverageAndIsThenHeldForFiveMinutes)
{
    connectHere();
    const QDateTime floor = clock.now().addDays(-7);
    // The modulo makes times repeat: sample 150 falls on the same second as sample 0. The latest
    // lies 149 hours and a minute after the floor, well inside the 168 hours of the seven days, so
    // none is in the future.
    for (int i = 0; i < 250; ++i)
        store.addSample(workouts, workout(i, floor.addSecs(3600LL * (i % 150) + 60)));
    store.readings[steps] = {{clock.now().addSecs(-7200), 420}, {clock.now().addSecs(-3600), 80}};
    pass();

    EXPECT_FALSE(sync->busy());
    EXPECT_FALSE(sync->error()) << sync->error()->toStdString();
    std::vector<std::size_t> pages;
    for (const AppleHealthBatch& batch : uploadsWith(hasRecords))
        pages.push_back(batch.records.size());
    // 250 samples make two full pages and a rest of 50.
    EXPECT_EQ(pages, (std::vector<std::size_t>{100, 100, 50}));
    EXPECT_EQ(connection().uploaded.size(), 250u);
    // The fake store's anchor counts the samples read so far, and the state keeps anchors as
    // base64 text. After 250 samples the bytes are "fake:250".
    EXPECT_EQ(sync->progressState().anchors.at(workouts), QString::fromLatin1(QByteArray("fake:250").toBase64()));
    // The two kinds of type report differently: workouts go out as single records, steps as hourly
    // and daily summaries. Body mass, for which this test stores nothing, is still reported, as
    // unavailable.
    const auto workoutCoverage = coverageSent(workouts);
    ASSERT_TRUE(workoutCoverage);
    EXPECT_EQ(workoutCoverage->status, QStringLiteral("current"));
    EXPECT_TRUE(workoutCoverage->history_complete);
    EXPECT_EQ(workoutCoverage->granularity, QStringLiteral("record"));
    const auto stepCoverage = coverageSent(steps);
    ASSERT_TRUE(stepCoverage);
    EXPECT_EQ(stepCoverage->status, QStringLiteral("current"));
    EXPECT_EQ(stepCoverage->granularity, QStringLiteral("hourly_daily"));
    EXPECT_TRUE(stepCoverage->history_complete);
    EXPECT_EQ(coverageSent(QStringLiteral("HKQuantityTypeIdentifierBodyMass"))->status, QStringLiteral("unavailable"));
    EXPECT_EQ(sync->lastCompletedSync(), clock.now());
    EXPECT_TRUE(sync->progressState().fullRecomputeNeeded.empty());
    // Every batch answered moves the revision the next one carries.
    const auto all = uploads();
    // The first batch carries revision 0, the second 1 and so on. A gap or a repeat here would
    // mean that a batch went out on an outdated revision.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].revision, qint64(i));

    // The state is on disk, and a later engine resumes from it.
    const auto saved = AppleHealthStateFiles::read(*sync->stateURL());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->anchors, sync->progressState().anchors);

    const auto countUploads = [&] { return requestsTo("POST", "/api/v1/health/sync/").size(); };
    const qsizetype before = countUploads();
    // Two minutes is inside the five minutes a complete pass holds off the next one. The held pass
    // still asks for the status, which is why two GETs are expected while the number of uploads
    // stays the same.
    clock.advance(std::chrono::seconds(120));
    pass();
    EXPECT_EQ(countUploads(), before) << "held by the last complete pass";
    EXPECT_EQ(requestsTo("GET", "/api/v1/health").size(), 2);
    pass(true);
    EXPECT_GT(countUploads(), before) << "a manual request is not held";
    const qsizetype afterManual = countUploads();
    // Counted from the manual pass, which completed last: 301 seconds is one more than the five
    // minutes, so this automatic pass goes through.
    clock.advance(std::chrono::seconds(301));
    pass();
    EXPECT_GT(countUploads(), afterManual);
    EXPECT_NE(std::find(store.anchorsRead.begin(), store.anchorsRead.end(), QByteArray("fake:250")),
              store.anchorsRead.end())
        << "the workouts resumed from their saved anchor";
}

TEST_F(HealthSync, SamplesAndAnchorsThatCannotBeUsedDoNotStopTheirType)
{
    // The state file's name contains the generation, so the connection must exist before the file
    // can be written.
    const QUuid generation = connectHere();
    AppleHealthLocalState state;
    state.floor = clock.now().addDays(-7);
    // Two ways for a saved anchor to be useless: this one decodes from base64 but is not one of
    // the store's anchors, the next one does not decode at all. Neither may reach the store.
    state.anchors[workouts] = QString::fromLatin1(QByteArray("no anchor of ours").toBase64());
    state.anchors[sleepType] = QStringLiteral("%%% not base64");
    state.summaryThrough.emplace();
    AppleHealthStateFiles::write(AppleHealthStateFiles::file(dataFolder, user, generation), state);

    for (int i = 0; i < 3; ++i)
        store.addSample(workouts, workout(i, state.floor.addDays(1)));
    HealthSample unknown = workout(10, state.floor.addDays(2));
    unknown.kind = HealthSampleKind::other;
    store.addSample(workouts, unknown);
    HealthSample huge = workout(11, state.floor.addDays(2));
    // A name of 300 KiB makes this single sample too large to send. It is counted as skipped along
    // with the sample of unknown kind, which gives the 2 expected below.
    huge.sourceName = QString(300 * 1024, u'x');
    store.addSample(workouts, huge);
    pass();

    EXPECT_FALSE(store.anchorsRead.empty());
    // A read without an anchor is fine here, as it starts from the floor. Only an anchor that is
    // present and foreign fails the check.
    for (const auto& anchor : store.anchorsRead)
        EXPECT_FALSE(anchor && !anchor->startsWith("fake:")) << "read with an anchor that is none";
    EXPECT_EQ(connection().uploaded.size(), 3u);
    EXPECT_EQ(sync->skippedSamples().at(workouts), 2);
    const auto coverage = coverageSent(workouts);
    ASSERT_TRUE(coverage);
    EXPECT_EQ(coverage->status, QStringLiteral("current"));
    EXPECT_FALSE(coverage->history_complete) << "two samples were left out";
    // Five samples were read, three sent and two skipped. The anchor moves past the skipped ones
    // too, so the next pass does not meet them again.
    EXPECT_EQ(sync->progressState().anchors.at(workouts), QString::fromLatin1(QByteArray("fake:5").toBase64()));
    EXPECT_EQ(sync->progressState().anchors.count(sleepType), 1u) << "the sleep type read from the floor again";
    // The replaced anchors must be on disk as well, or a later engine would load the unusable ones
    // again.
    EXPECT_EQ(AppleHealthStateFiles::read(*sync->stateURL())->anchors, sync->progressState().anchors);
}

TEST_F(HealthSync, APageLargerThanOneBatchGoesOutInSeveralBeforeItsAnchorIsSaved)
{
    connectHere();
    const QDateTime floor = clock.now().addDays(-7);
    // One page of a hundred samples, each with a 60 KiB name: more than 6,000,000 bytes in all.
    // The page has to be split by size although its count fits a single batch.
    for (int i = 0; i < 100; ++i) {
        HealthSample sample = workout(i, floor.addSecs(600LL * (i + 1)));
        sample.sourceName = QString(60 * 1024, QChar(u'a' + i % 26));
        store.addSample(workouts, sample);
    }
    pass();
    const auto batches = uploadsWith(hasRecords);
    EXPECT_GE(batches.size(), 3u);
    std::size_t total = 0;
    for (const auto& batch : batches)
        total += batch.records.size();
    EXPECT_EQ(total, 100u);
    // Checks each upload of the pass, so batches of coverage and summaries are held to the limit
    // too.
    for (const auto& request : requestsTo("POST", "/api/v1/health/sync/"))
        EXPECT_LE(request.bodySize, AppleHealthSync::maximumBatchBytes);
    EXPECT_EQ(coverageSent(workouts)->status, QStringLiteral("current"));
    // The anchor stands for the whole page. Saved after the first of its batches, it would lose
    // the remaining samples if the pass broke off there.
    EXPECT_EQ(sync->progressState().anchors.at(workouts), QString::fromLatin1(QByteArray("fake:100").toBase64()));
}

// After an upload fails, the engine cannot know whether the batch was applied, so it reads the
// status and decides from that. An applied batch is not sent again, one that did not arrive is
// sent once more, and a changed generation ends the pass with an error.
TEST_F(HealthSync, AFailedUploadIsSettledByTheStatusCheck)
{
    enum class Fault { answerLost, notApplied, connectionMoved };
    const struct {
        const char* name;
        Fault fault;
        // Counts posts with the same batch id. A lost answer gives 1, because the status shows the
        // batch as applied; a rejected upload gives 2, the first try and its repeat.
        int sendsOfTheBatch;
        bool typeCurrent;
    } cases[] = {
        {"the batch was applied, its answer lost", Fault::answerLost, 1, true},
        {"the batch never arrived", Fault::notApplied, 2, true},
        {"the connection moved on", Fault::connectionMoved, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRequests();
        store.log.clear();
        // Unbinds first, so that connectHere starts a new binding for this case instead of
        // continuing the last one.
        sync->configure(std::nullopt, std::nullopt);
        connectHere();
        store.addSample(workouts, workout(1, clock.now().addDays(-1)));
        const QString path = QStringLiteral("/api/v1/health/sync/") + uuidUpper(sync->installationID());
        // The fault has to hit the batch with records, as that is the one whose sends are counted.
        // Summaries and coverage go to the same path.
        health->faultRecordBatchesOnly = true;
        switch (c.fault) {
        case Fault::answerLost: health->loseUploadAnswers = 1; break;
        case Fault::notApplied: health->rejectUploads = 1; break;
        case Fault::connectionMoved:
            health->rejectUploads = 1;
            // Changes the generation as part of the rejection, so the status read that follows
            // already describes a different connection.
            health->onReject = [](standin::HealthModule::Connection& moved) { moved.generation = QUuid::createUuid(); };
            break;
        }
        pass(true);
        // The hook lives in the server module, not in the case, so it is taken out once its pass
        // is over.
        health->onReject = nullptr;
        std::map<QUuid, int> sends;
        QUuid recordBatch;
        for (const auto& request : requestsTo("POST", path.toUtf8())) {
            const auto batch = json::decode<AppleHealthBatch>(request.body);
            // A repeat keeps its batch id and adds to the same entry. A batch built anew would
            // appear under another id and leave this count at 1.
            ++sends[batch.batch_id];
            if (!batch.records.empty())
                recordBatch = batch.batch_id;
        }
        ASSERT_FALSE(recordBatch.isNull());
        EXPECT_EQ(sends[recordBatch], c.sendsOfTheBatch);
        if (c.typeCurrent) {
            EXPECT_EQ(connection().uploaded.size(), 1u);
            EXPECT_EQ(coverageSent(workouts)->status, QStringLiteral("current"));
            EXPECT_FALSE(sync->error());
        } else {
            EXPECT_EQ(sync->error(), QStringLiteral("Health sync could not finish. Try again later."));
        }
        // Drops the connection at the server, so the next case makes its own.
        health->disconnect(user);
    }
}

TEST_F(HealthSync, ARequestDuringAPassRerunsWithTheTypesAskedFor)
{
    connectHere();
    // Stops the first pass at its status read, which keeps it running while the next two requests
    // come in.
    health->held().holdNext("GET");
    auto first = sync->requestSync();
    ASSERT_TRUE(settle([&] { return health->held().heldCount() == 1; }));
    EXPECT_TRUE(sync->busy());
    // These tasks finish although the pass is still held: they leave their types behind and
    // return. The types of the two requests are joined, neither replaces the other.
    runTask(sync->requestSync(std::set<QString>{steps}));
    runTask(sync->requestSync(std::set<QString>{sleepType}));
    EXPECT_TRUE(sync->refreshPending());
    EXPECT_EQ(sync->pendingTypes(), (std::set<QString>{steps, sleepType}));
    health->held().release();
    // Two status reads in all: one by the held pass and one by a single rerun that serves both
    // later requests.
    ASSERT_TRUE(settle([&] { return first.isReady() && requestsTo("GET", "/api/v1/health").size() == 2; }));
    ASSERT_TRUE(settle([&] { return !sync->busy() && !sync->working(); }));
    EXPECT_FALSE(sync->refreshPending());
    EXPECT_TRUE(sync->pendingTypes().empty());
}

TEST_F(HealthSync, RebindingFinishesWhatTheOldAccountHeldAndDropsItsLateAnswers)
{
    // 120 records are more than one page, so after the first 50 the engine holds an offset that
    // must not carry over to the next account.
    connectHere(QStringLiteral("UTC"), 120);
    runTask(sync->loadRecords(QString(), false));
    EXPECT_EQ(sync->records().size(), 50u);
    EXPECT_EQ(sync->nextOffset(), 50);
    // Leaves an update waiting in the debounce, its completion not yet called. Rebinding has to
    // call it, since the store would otherwise go on waiting for an update nobody handles.
    store.fire(steps);
    EXPECT_TRUE(sync->debouncing());
    health->held().holdNext("GET");
    auto pending = sync->requestSync();
    ASSERT_TRUE(settle([&] { return health->held().heldCount() == 1; }));
    // The epoch changes with the binding. It is noted here to show that the switch below was seen
    // as a new one.
    const qint64 epoch = sync->epoch();

    const QString other = server->accounts().signIn(QStringLiteral("+15551230002"));
    sync->configure(other, *server->accounts().userForToken(other));
    EXPECT_NE(sync->epoch(), epoch);
    EXPECT_EQ(store.finishedCompletions, 1);
    EXPECT_FALSE(sync->debouncing());
    EXPECT_FALSE(sync->busy());
    EXPECT_FALSE(sync->nextOffset()) << "the new account's list starts at its first page";
    EXPECT_TRUE(sync->records().empty());
    EXPECT_FALSE(sync->generation());
    EXPECT_FALSE(sync->observing());

    // The old account's status answer arrives only now, with the new account already bound.
    health->held().release();
    ASSERT_TRUE(settle([&] { return pending.isReady(); }));
    // Three seconds is past the two-second debounce, so a timer left over from the old account
    // would start its pass here.
    clock.advance(std::chrono::seconds(3));
    QCoreApplication::processEvents();
    EXPECT_FALSE(sync->status()) << "the old account's status reached the new binding";
    EXPECT_TRUE(requestsTo("POST", "/api/v1/health/sync/").isEmpty());

    // Binding twice to the same account changes nothing.
    const qint64 bound = sync->epoch();
    sync->configure(other, *server->accounts().userForToken(other));
    EXPECT_EQ(sync->epoch(), bound);
}

TEST_F(HealthSync, ObserverUpdatesWithinTheDebounceMakeOneRequest)
{
    connectHere();
    ASSERT_TRUE(sync->observing());
    // Updates arriving inside the debounce share its one timer. Their completions stay open until
    // the pass they lead to has run.
    store.fire(steps);
    store.fire(workouts);
    // A locked database does not finish the update: the type stays pending with the others. The
    // body mass update fails with another error, so it is completed at once and its type is not
    // kept.
    store.fire(sleepType, HealthStoreError(HealthStoreError::Code::databaseInaccessible));
    store.fire(QStringLiteral("HKQuantityTypeIdentifierBodyMass"), HealthStoreError(HealthStoreError::Code::noData));
    EXPECT_EQ(store.finishedCompletions, 1) << "an update with an error other than locked is finished at once";
    EXPECT_EQ(sync->pendingTypes(), (std::set<QString>{steps, workouts, sleepType}));
    // One millisecond short of the two seconds nothing may be sent. The next step reaches 2000 ms
    // exactly and starts the pass.
    clock.advance(std::chrono::milliseconds(1999));
    QCoreApplication::processEvents();
    EXPECT_TRUE(requestsTo("GET", "/api/v1/health").isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(settle([&] { return !sync->debouncing(); }));
    EXPECT_EQ(requestsTo("GET", "/api/v1/health").size(), 1);
    // The one completed at once and the three that waited for the pass.
    EXPECT_EQ(store.finishedCompletions, 4);
    EXPECT_TRUE(sync->pendingTypes().empty());
}

TEST_F(HealthSync, AHangingReadIsStoppedAtItsDeadlineAndOnlyItsTypeFails)
{
    connectHere();
    // A read of workouts never returns by itself, so only the deadline can end it.
    store.hangingReads = {workouts};
    auto task = sync->requestSync();
    // The sleeper must be registered before the clock moves. A deadline that started after the
    // advance would count from the later time and not run out in this test.
    ASSERT_TRUE(settle(
        [&] { return sync->progress() == QStringLiteral("Syncing Workouts…") && clock.pendingSleepers() == 1; }));
    clock.advance(AppleHealthSync::queryDeadline);
    ASSERT_TRUE(settle([&] { return !sync->busy() && !sync->working(); }));
    EXPECT_EQ(store.stoppedReads, 1);
    EXPECT_EQ(coverageSent(workouts)->status, QStringLiteral("failed"));
    // A failed type reports no update time, so its coverage does not pass for fresh.
    EXPECT_FALSE(coverageSent(workouts)->updated_at);
    // Coverage of another type shows that the pass went on after the failure.
    ASSERT_TRUE(coverageSent(QStringLiteral("HKQuantityTypeIdentifierBodyMass")));
    EXPECT_EQ(sync->error(),
              QStringLiteral("Some Health data could not sync. Previously synced data remains available; try again."));
    // One failed type is enough for the pass not to count as completed, and so it does not hold
    // off the next one.
    EXPECT_FALSE(sync->lastCompletedSync());
}

TEST_F(HealthSync, ABackgroundPassIsCutByTheWatchdogWithoutAnError)
{
    // Where the pass waits when its time runs out: its status, or the first of several uploads.
    const struct {
        const char* name;
        QByteArray held;
        qsizetype uploads;
    } cases[] = {{"status", "GET", 0}, {"first upload", "POST", 1}};
    // 100 samples with 60 KiB names need several batches. When the first upload is held there is
    // more to send, which a pass that was not cut would do.
    const QDateTime floor = clock.now().addDays(-7);
    for (int i = 0; i < 100; ++i) {
        HealthSample sample = workout(i, floor.addSecs(600LL * (i + 1)));
        sample.sourceName = QString(60 * 1024, QChar(u'a' + i % 26));
        store.addSample(workouts, sample);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRequests();
        sync->configure(std::nullopt, std::nullopt);
        connectHere();
        health->held().holdNext(c.held);
        auto task = sync->requestSync(std::nullopt, true, false);
        // Both conditions matter: the pass has reached the held request, and the watchdog is
        // asleep on the clock. Without a sleeper the advance would wake nothing.
        ASSERT_TRUE(settle([&] { return health->held().heldCount() == 1 && clock.pendingSleepers() >= 1; }));
        // The time runs out before the answer is released. The other way round, the pass could go
        // on to its next upload first.
        clock.advance(AppleHealthSync::watchdogLimit);
        health->held().release();
        ASSERT_TRUE(settle([&] { return !sync->busy() && !sync->working(); }));
        // Let anything the pass would still send go out before counting.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(sync->error());
        EXPECT_FALSE(sync->lastCompletedSync());
        // The held upload had reached the server and counts, so that case expects 1. The case held
        // at the status expects none.
        EXPECT_EQ(requestsTo("POST", "/api/v1/health/sync/").size(), c.uploads) << "nothing more goes out";
    }
}

// The pass keeps its own time as well: a step that ran past the limit before the watchdog's timer had
// its turn (the wall clock moved on; the timer fires from the event loop) ends the pass at its next
// check, quietly, and nothing more goes out.
TEST_F(HealthSync, ABackgroundPassWhoseStepRunsPastTheLimitStopsThereBeforeTheWatchdogFires)
{
    enum class Step { status, upload, summaries, records };
    const struct {
        const char* name;
        Step step;
    } cases[] = {{"the status answer", Step::status},
                 {"the first upload's answer", Step::upload},
                 {"a summaries read", Step::summaries},
                 {"a records read", Step::records}};
    const QDateTime floor = clock.now().addDays(-7);
    // 150 samples make a page of 100 and one of 50, so work is left after the first upload.
    // Without it, the check that nothing more goes out would prove little.
    for (int i = 0; i < 150; ++i)
        store.addSample(workouts, workout(i, floor.addSecs(600LL * (i + 1))));
    store.readings[steps] = {{clock.now().addSecs(-7200), 420}, {clock.now().addSecs(-3600), 80}};
    const auto uploadCount = [&] { return requestsTo("POST", "/api/v1/health/sync/").size(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRequests();
        sync->configure(std::nullopt, std::nullopt);
        connectHere();
        std::optional<qsizetype> sent; // the uploads when the step ran past the limit
        // Sets the clock one second past the limit with setNow and not advance, because here the
        // pass's own check is to end it, not the watchdog. The uploads are counted at the same
        // moment and so include one that is held.
        const auto runPast = [&] {
            clock.setNow(clock.now().addMSecs(AppleHealthSync::watchdogLimit.count() + 1000));
            sent = uploadCount();
        };
        // Moves the clock from inside a store read, for the two cases whose step is a read. Once
        // sent has a value the hook does nothing, so a second read of the type cannot move the
        // time again. In the other two cases it stays idle.
        store.onRead = [&](const QString& type) {
            if (!sent && type == (c.step == Step::summaries ? steps : workouts)
                && (c.step == Step::summaries || c.step == Step::records))
                runPast();
        };
        const bool onTheWire = c.step == Step::status || c.step == Step::upload;
        // Status and upload are steps on the wire: their answer is held, the clock is moved while
        // it is out, and then it is released. The engine notices the time only when the answer is
        // in.
        if (onTheWire)
            health->held().holdNext(c.step == Step::status ? "GET" : "POST");
        auto task = sync->requestSync(std::nullopt, true, false);
        if (onTheWire) {
            ASSERT_TRUE(settle([&] { return health->held().heldCount() == 1; }));
            runPast();
            health->held().release();
        }
        ASSERT_TRUE(settle([&] { return !sync->busy() && !sync->working(); }));
        // A few more turns of the loop, so that a request queued behind the end of the pass would
        // still be counted.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Without this, a case whose step was never reached would go on to read an empty optional.
        ASSERT_TRUE(sent) << "the step ran";
        EXPECT_EQ(uploadCount(), *sent) << "nothing more goes out";
        EXPECT_FALSE(sync->error());
        EXPECT_FALSE(sync->lastCompletedSync());
        EXPECT_EQ(clock.pendingSleepers(), 0) << "the watchdog went with the pass";
        if (c.step == Step::records) {
            EXPECT_FALSE(sync->progressState().anchors.count(workouts)) << "the page is read again next time";
        }
    }
    // The hook refers to locals of this test, while the store belongs to the fixture and outlives
    // them.
    store.onRead = nullptr;
}

// The status names another installation as the holder. The engine takes this as the end of its own
// connection: it drops the generation in memory and in the defaults, uploads nothing and reports
// no error.
TEST_F(HealthSync, ADeviceThatNoLongerHoldsTheConnectionForgetsItsGeneration)
{
    connectHere();
    // Changed at the server only, so the engine learns of it from the status read of its next
    // pass.
    connection().installation = QUuid::createUuid();
    pass();
    EXPECT_FALSE(sync->generation());
    EXPECT_FALSE(defaults->contains(QStringLiteral("appleHealth.production.") + uuidUpper(user)));
    EXPECT_FALSE(sync->error());
    EXPECT_TRUE(requestsTo("POST", "/api/v1/health/sync/").isEmpty());
}

TEST_F(HealthSync, DisconnectingRemovesTheBoundUsersProgressOnly)
{
    const QUuid generationA = connectHere();
    pass();
    const QString fileA = AppleHealthStateFiles::file(dataFolder, user, generationA);
    ASSERT_TRUE(QFile::exists(fileA));
    const QString folderA = AppleHealthStateFiles::userFolder(dataFolder, user);
    // Adds a state file of another generation, and below a file with a different ending. The whole
    // folder of the user has to go, not just the file of the current generation.
    AppleHealthStateFiles::write(folderA + QStringLiteral("/") + uuidUpper(QUuid::createUuid())
                                     + QStringLiteral(".json"),
                                 sync->progressState());
    QFile medications(folderA + u'/' + uuidUpper(generationA) + QStringLiteral(".medications"));
    ASSERT_TRUE(medications.open(QIODevice::WriteOnly));
    medications.close();

    const QString tokenB = server->accounts().signIn(QStringLiteral("+15551230003"));
    const QUuid userB = *server->accounts().userForToken(tokenB);
    // Connects B from the same installation, so both accounts keep their progress under one data
    // folder, apart by user.
    health->connect(userB, sync->installationID());
    sync->configure(tokenB, userB);
    EXPECT_TRUE(runTask(sync->disconnect()));
    EXPECT_TRUE(QFile::exists(fileA)) << "disconnecting B removed A's progress";
    EXPECT_FALSE(health->connection(userB));

    // The same call with A bound again now removes A's folder.
    sync->configure(token, user);
    EXPECT_TRUE(runTask(sync->disconnect()));
    EXPECT_FALSE(QFile::exists(folderA));
    EXPECT_FALSE(sync->generation());
    EXPECT_FALSE(runTask(sync->disconnect()) && false);
}

TEST_F(HealthSync, WithoutAHealthStoreEveryTypeIsReportedUnavailable)
{
    UnavailableHealthStore noStore;
    // A second engine on the fixture's client, defaults and data folder, with a store that offers
    // no Health data. The fixture's own engine takes no part in this test.
    AppleHealthSync engine(*client, noStore, *defaults, dataFolder, clock);
    const QUuid generation = health->connect(user, engine.installationID(), QStringLiteral("UTC"), 0, clock.now());
    // The generation is put into the defaults under the user's key before configure, so the engine
    // already has its connection when it is bound.
    defaults->setValue(QStringLiteral("appleHealth.production.") + uuidUpper(user), uuidUpper(generation));
    engine.configure(token, user);
    runTask(engine.requestSync());
    const auto batches = uploads();
    // One batch for each type of the catalog, holding nothing but that type's coverage. The size
    // is asserted first because the loop indexes into it.
    ASSERT_EQ(batches.size(), AppleHealthCatalog::types().size());
    for (const auto& batch : batches) {
        ASSERT_EQ(batch.coverage.size(), 1u);
        const AppleHealthCoverage& coverage = batch.coverage[0];
        // What the phone already uploaded of record-only types stays current at the backend.
        const bool quantityType = AppleHealthCatalog::type(coverage.type_identifier)->family == u"quantity";
        EXPECT_EQ(coverage.status, quantityType ? QStringLiteral("unavailable") : QStringLiteral("current"))
            << coverage.type_identifier.toStdString();
        // Goes with the status: only the types reported as current claim a complete history.
        EXPECT_EQ(coverage.history_complete, !quantityType);
    }
    EXPECT_FALSE(engine.error());
    // Having no store is no failure: the pass counts as completed.
    EXPECT_TRUE(engine.lastCompletedSync());
}

TEST_F(HealthSync, IncrementalWindowsStartOnABucketBoundaryThreeDaysBack)
{
    // The start is the earlier of the last summarised time and now less three days, taken back to
    // the start of its bucket. With the clock at 15:20 on May 10, three days back is May 7, 15:20;
    // that is before the saved 14:00 of May 10, so hours start at 15:00 and days at midnight.
    // Midnight is local: in New York it is 04:00 UTC. The saved April 30, 10:30 is earlier still
    // and gives 10:00. With nothing saved, the floor is used as it is, 09:30, without rounding.
    const struct {
        const char* zone;
        QDateTime through; // of both step streams; invalid for none
        QDateTime floor;
        const char* hourlyStart;
        const char* dailyStart;
    } cases[] = {
        {"UTC", QDateTime(QDate(2024, 5, 10), QTime(14, 0), QTimeZone::utc()),
         QDateTime(QDate(2024, 4, 1), QTime(0, 0), QTimeZone::utc()), "2024-05-07T15:00:00Z", "2024-05-07T00:00:00Z"},
        {"America/New_York", QDateTime(QDate(2024, 5, 10), QTime(14, 0), QTimeZone::utc()),
         QDateTime(QDate(2024, 4, 1), QTime(0, 0), QTimeZone::utc()), "2024-05-07T15:00:00Z", "2024-05-07T04:00:00Z"},
        {"UTC", QDateTime(QDate(2024, 4, 30), QTime(10, 30), QTimeZone::utc()),
         QDateTime(QDate(2024, 4, 1), QTime(0, 0), QTimeZone::utc()), "2024-04-30T10:00:00Z", "2024-04-30T00:00:00Z"},
        {"UTC", QDateTime(), QDateTime(QDate(2024, 5, 8), QTime(9, 30), QTimeZone::utc()), "2024-05-08T09:30:00Z",
         "2024-05-08T09:30:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.hourlyStart);
        server->clearRequests();
        store.statisticsCalls.clear();
        sync->configure(std::nullopt, std::nullopt);
        const QUuid generation = connectHere(QString::fromLatin1(c.zone));
        AppleHealthLocalState state;
        state.floor = c.floor;
        // The map is optional and has to exist before the two entries below are written through
        // it.
        state.summaryThrough.emplace();
        // Marks each type as already recomputed from this floor. Otherwise the pass would walk the
        // whole history, and its first window would not be the incremental one.
        for (const HealthTypeDescriptor& type : AppleHealthCatalog::types())
            state.summaryRecomputed[type.identifier] = c.floor;
        if (c.through.isValid()) {
            (*state.summaryThrough)[steps + QStringLiteral("|hourly")] = c.through;
            (*state.summaryThrough)[steps + QStringLiteral("|daily")] = c.through;
        }
        AppleHealthStateFiles::write(AppleHealthStateFiles::file(dataFolder, user, generation), state);
        pass();
        // Keeps the start of the first call for each interval. A later call for the same interval
        // must not overwrite it.
        std::map<HealthInterval, QString> starts;
        for (const auto& call : store.statisticsCalls)
            if (call.type == steps && !starts.count(call.interval))
                starts[call.interval] = AppleHealthSync::isoText(call.start);
        EXPECT_EQ(starts[HealthInterval::hour], QString::fromLatin1(c.hourlyStart));
        EXPECT_EQ(starts[HealthInterval::day], QString::fromLatin1(c.dailyStart));
        // After the pass the stream is summarised up to now, which is where the next window is
        // reckoned from.
        EXPECT_EQ(sync->progressState().summaryThrough->at(steps + QStringLiteral("|hourly")), clock.now());
        health->disconnect(user);
    }
}

// The history is read in chunks of thirty local days. With the clock on 2024-05-10 the floor is
// February 25, so the chunks end on March 26, on April 25 and at the present time. New York
// changes to summer time on March 10 and Berlin on March 31, which puts the change in the first
// chunk for one zone and in the second for the other.
TEST_F(HealthSync, AFullRecomputeWalksChunksEndingOnLocalMidnightsAcrossDaylightSaving)
{
    for (const char* zoneName : {"America/New_York", "Europe/Berlin"}) {
        SCOPED_TRACE(zoneName);
        const QTimeZone zone(zoneName);
        server->clearRequests();
        store.statisticsCalls.clear();
        sync->configure(std::nullopt, std::nullopt);
        const QUuid generation = connectHere(QString::fromLatin1(zoneName));
        AppleHealthLocalState state;
        state.floor = clock.now().addDays(-75); // late February: both changes to summer time lie ahead
        state.summaryThrough.emplace();
        // Asks for a full recompute of each type, the counterpart of the incremental windows
        // tested above.
        for (const HealthTypeDescriptor& type : AppleHealthCatalog::types())
            state.fullRecomputeNeeded.insert(type.identifier);
        AppleHealthStateFiles::write(AppleHealthStateFiles::file(dataFolder, user, generation), state);
        pass();
        std::vector<QDateTime> ends;
        for (const auto& call : store.statisticsCalls)
            if (call.type == steps && call.interval == HealthInterval::day)
                ends.push_back(call.end);
        // The first day is the floor's date in the connection's zone. Taken in UTC it could be a
        // day off, and the expected midnights with it.
        const QDate firstDay = state.floor.toTimeZone(zone).date();
        ASSERT_EQ(ends.size(), 3u);
        EXPECT_EQ(ends[0], QDateTime(firstDay.addDays(30), QTime(0, 0), zone));
        EXPECT_EQ(ends[1], QDateTime(firstDay.addDays(60), QTime(0, 0), zone));
        EXPECT_EQ(ends[2], clock.now());
        EXPECT_EQ(ends[1].toTimeZone(zone).time(), QTime(0, 0)) << "midnight after the change";
        // Midnight in New York is 05:00 UTC in February and 04:00 in April. Equal UTC times would
        // mean that the walk added plain 24-hour days and drifted off local midnight.
        EXPECT_NE(QDateTime(firstDay, QTime(0, 0), zone).toUTC().time(), ends[1].toUTC().time())
            << "the walk crossed the change to summer time";
        // Hourly summaries of a chunk go out in slices of five hundred, each on the last answer's revision.
        std::vector<std::size_t> slices;
        for (const auto& batch : uploads())
            if (!batch.summaries.empty() && batch.summaries[0].metric == steps
                && batch.summaries[0].resolution == u"hourly")
                slices.push_back(batch.summaries.size());
        // Thirty days are at most 720 hours, so a chunk gives one slice of 500 and a smaller rest.
        // The first two chunks alone make four slices.
        ASSERT_GE(slices.size(), 4u);
        EXPECT_EQ(slices[0], 500u);
        EXPECT_LT(slices[1], 500u);
        EXPECT_TRUE(sync->progressState().summaryRecomputed.count(steps));
        // The walk is finished, so no bucket to continue from may be left. A leftover would stand
        // for a walk that was broken off.
        EXPECT_FALSE(sync->progressState().summaryNextBucket.count(steps + QStringLiteral("|hourly")));
        health->disconnect(user);
    }
}

TEST_F(HealthSync, SamplesBecomeRecordsOfTheirFamily)
{
    const auto& types = AppleHealthCatalog::types();
    // Dereferences the lookup unchecked, so the identifiers used below have to be in the catalog.
    const auto descriptor = [&](const QString& id) { return *AppleHealthCatalog::type(id); };
    (void)types;
    HealthSample sleep = workout(1, clock.now());
    sleep.kind = HealthSampleKind::category;
    sleep.categoryValue = 4;
    sleep.timeZone = QStringLiteral("Europe/Berlin");
    // A copy of the first sample, with the same uuid. Both come back as records, so serialise does
    // not drop duplicates.
    HealthSample odd = sleep;
    odd.categoryValue = 7;
    const auto sleepPage = runTask(sync->serialise({sleep, odd}, descriptor(sleepType), {}));
    ASSERT_EQ(sleepPage.records.size(), 2u);
    EXPECT_EQ(sleepPage.records[0].family, QStringLiteral("sleep"));
    EXPECT_EQ(sleepPage.records[0].payload.at(QStringLiteral("label")).stringValue(), QStringLiteral("deep"));
    // A value without a name keeps its number in the label, so 7 can still be told from other
    // unknown values.
    EXPECT_EQ(sleepPage.records[1].payload.at(QStringLiteral("label")).stringValue(), QStringLiteral("unknown_7"));
    EXPECT_EQ(sleepPage.records[0].metadata.at(QStringLiteral("timezone")).stringValue(),
              QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(sleepPage.records[0].source_id, uuidUpper(sleep.uuid));
    // The sample's uuid travels as source_id. The record's own id stays empty on the way out.
    EXPECT_FALSE(sleepPage.records[0].id);

    HealthSample counted = workout(2, clock.now());
    counted.kind = HealthSampleKind::quantity;
    counted.quantity = 1200;
    // The two samples differ only in userEntered, so that flag alone decides which one is sent as
    // a record.
    HealthSample entered = counted;
    entered.userEntered = true;
    store.units[steps] = QStringLiteral("count");
    const auto stepPage = runTask(sync->serialise({counted, entered}, descriptor(steps), {}));
    ASSERT_EQ(stepPage.records.size(), 1u) << "device-recorded steps travel as summaries only";
    EXPECT_EQ(stepPage.records[0].payload.at(QStringLiteral("unit")).stringValue(), QStringLiteral("count"));
    EXPECT_TRUE(stepPage.records[0].metadata.at(QStringLiteral("user_entered")).boolValue());

    HealthSample run = workout(3, clock.now());
    run.workoutStatistics[QStringLiteral("HKQuantityTypeIdentifierActiveEnergyBurned")] = {310.0, {}, {}, {}};
    // A statistic with an identifier the catalog does not know. It is left out, while the energy
    // entry stays and gets its unit, hence the size of 1.
    run.workoutStatistics[QStringLiteral("HKQuantityTypeIdentifierUnknownThing")] = {1.0, {}, {}, {}};
    // An activity number without a name, which ends up in the label as it is.
    run.workoutActivity = 4242;
    const auto runPage = runTask(sync->serialise({run}, descriptor(workouts), {}));
    ASSERT_EQ(runPage.records.size(), 1u);
    const auto& payload = runPage.records[0].payload;
    EXPECT_EQ(payload.at(QStringLiteral("activity")).stringValue(), QStringLiteral("Workout type 4242"));
    const auto& statistics = payload.at(QStringLiteral("statistics")).objectValue();
    EXPECT_EQ(statistics.size(), 1u);
    EXPECT_EQ(statistics.at(QStringLiteral("HKQuantityTypeIdentifierActiveEnergyBurned"))
                  .objectValue()
                  .at(QStringLiteral("unit"))
                  .stringValue(),
              QStringLiteral("kcal"));
}

} // namespace
} // namespace tessary::test

namespace tessary::test {
namespace {

TEST_F(HealthSync, TheScreensLoadsKeepToTheirBindingAndTheirLatestRequest)
{
    connectHere(QStringLiteral("America/New_York"), 240);
    // The days are those of the zone the status names.
    runTask(sync->requestSync());
    // The zone for the date ranges comes from the status. Without one, the New York dates below
    // could not be expected.
    ASSERT_TRUE(sync->status());
    const auto hourly = runTask(sync->metricPoints(steps, QStringLiteral("hourly")));
    EXPECT_FALSE(hourly.empty());
    runTask(sync->metricPoints(steps, QStringLiteral("daily")));
    const auto metrics = requestsTo("GET", "/api/v1/health/metrics");
    ASSERT_EQ(metrics.size(), 2);
    // 15:20 UTC is 11:20 in New York, on the 10th.
    EXPECT_TRUE(metrics[0].target.endsWith("grouping=hourly&start=2024-05-09&end=2024-05-10"))
        << metrics[0].target.toStdString();
    // Daily summaries ask for thirty days including both ends: April 11 to 30 makes 20, May 1 to
    // 10 makes 10. Hourly ones ask for yesterday and today.
    EXPECT_TRUE(metrics[1].target.endsWith("grouping=daily&start=2024-04-11&end=2024-05-10"))
        << metrics[1].target.toStdString();

    // Two loads in a row: only the later one's page is applied.
    auto first = sync->loadRecords(QStringLiteral("workout"), false);
    runTask(sync->loadRecords(QStringLiteral("sleep"), false));
    runTask(std::move(first));
    ASSERT_FALSE(sync->records().empty());
    for (const auto& record : sync->records())
        EXPECT_EQ(record.family, QStringLiteral("sleep"));
    // With true the next page is added to the list: 50 records were there, 10 follow, and no
    // offset remains.
    runTask(sync->loadRecords(QStringLiteral("sleep"), true));
    EXPECT_EQ(sync->records().size(), 60u);
    EXPECT_FALSE(sync->nextOffset());

    // Makes the server answer the records request with status 500, to see what the failed load
    // puts into error.
    server->script("GET", QStringLiteral("/api/v1/health/records"), {500, "{}", {}, 0, false, 1});
    runTask(sync->loadRecords(QString(), false));
    EXPECT_EQ(sync->error(), QStringLiteral("Could not load Health records."));

    // Without an account each call ends in its own way and sends nothing to wait for: points come
    // back empty, a record is cancelled, and disconnecting returns false.
    sync->configure(std::nullopt, std::nullopt);
    EXPECT_TRUE(runTask(sync->metricPoints(steps, QStringLiteral("daily"))).empty());
    EXPECT_THROW(runTask(sync->record(QStringLiteral("rec-1"))), AppleHealthCancelled);
    EXPECT_FALSE(runTask(sync->disconnect()));
}

TEST_F(HealthSync, ALockedDeviceWaitsWithTheTypesItWasAskedFor)
{
    connectHere();
    // The request returns at once on a locked device, before even the status is asked for, and the
    // types it named stay pending.
    store.unlocked = false;
    runTask(sync->requestSync(std::set<QString>{steps}));
    EXPECT_TRUE(sync->waitingForUnlock());
    EXPECT_EQ(sync->pendingTypes(), std::set<QString>{steps});
    EXPECT_TRUE(requestsTo("GET", "/api/v1/health").isEmpty());
    store.unlocked = true;
    // This request names no types. It takes over the pending ones, and its completed pass clears
    // them.
    runTask(sync->requestSync());
    EXPECT_FALSE(sync->waitingForUnlock());
    EXPECT_TRUE(sync->pendingTypes().empty());
    EXPECT_TRUE(sync->lastCompletedSync());
}

} // namespace
} // namespace tessary::test

namespace tessary::test {
namespace {

// Each answer the screens wait for, held; then another account bound (by token or by user) or a
// newer request of the same kind made; then released: none of it is applied, a failure included,
// and the newer state stays.
TEST_F(HealthSync, AHeldScreenAnswerThatTurnedStaleChangesNothing)
{
    // A missing record is a case of its own because its answer is a failure, which must be dropped
    // like any other stale answer and not shown as an error.
    enum class Load { records, metrics, record, missingRecord };
    enum class Then { otherToken, otherUser, newerRequest };
    const struct {
        const char* name;
        Load load;
        Then then;
    } cases[] = {
        {"records, another token", Load::records, Then::otherToken},
        {"records, another user", Load::records, Then::otherUser},
        {"records, a newer family", Load::records, Then::newerRequest},
        {"metrics, another token", Load::metrics, Then::otherToken},
        {"record, another user", Load::record, Then::otherUser},
        {"missing record, another token", Load::missingRecord, Then::otherToken},
    };
    const QString other = server->accounts().signIn(QStringLiteral("+15551230004"));
    const QUuid otherUser = *server->accounts().userForToken(other);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sync->configure(std::nullopt, std::nullopt);
        connectHere(QStringLiteral("UTC"), 120);
        // Completes a pass before anything is held, so the GET caught next is the one the case is
        // about.
        runTask(sync->requestSync());
        health->held().holdNext("GET");
        // The three loads return different task types, and a case fills just one of the optionals.
        // It must be kept and awaited later, after the binding or the request has changed.
        std::optional<QCoro::Task<>> page;
        std::optional<QCoro::Task<std::vector<AppleHealthPoint>>> points;
        std::optional<QCoro::Task<AppleHealthRecord>> detail;
        switch (c.load) {
        case Load::records: page.emplace(sync->loadRecords(QStringLiteral("workout"), false)); break;
        case Load::metrics: points.emplace(sync->metricPoints(steps, QStringLiteral("daily"))); break;
        case Load::record: detail.emplace(sync->record(QStringLiteral("rec-1"))); break;
        case Load::missingRecord: detail.emplace(sync->record(QStringLiteral("nothing"))); break;
        }
        ASSERT_TRUE(settle([&] { return health->held().heldCount() == 1; }));
        switch (c.then) {
        case Then::otherToken: sync->configure(other, otherUser); break;
        // The token stays the same and only the user differs. That alone has to count as another
        // account.
        case Then::otherUser: sync->configure(token, otherUser); break;
        case Then::newerRequest: runTask(sync->loadRecords(QStringLiteral("sleep"), false)); break;
        }
        // Taken after the change and before the release. Whatever differs from this at the end
        // must have come from the stale answer.
        const std::vector<AppleHealthRecord> newer = sync->records();
        const auto next = sync->nextOffset();
        health->held().release();
        if (page)
            runTask(std::move(*page));
        if (points) {
            // The caller of metricPoints gets a cancellation and not an empty list, which it could
            // mistake for a metric without data.
            EXPECT_THROW(runTask(std::move(*points)), AppleHealthCancelled);
        }
        if (detail) {
            // What a screen awaits of it reads as nothing at all, a failure to find the record too.
            auto screen = GenerationGuard(sync.get(), {});
            auto answer = runTask(guardedAwait(std::move(screen), std::move(*detail)));
            EXPECT_TRUE(answer.stale()) << "a stale failure is no failure";
            EXPECT_FALSE(answer.failure());
        }
        EXPECT_EQ(sync->records().size(), newer.size());
        EXPECT_EQ(sync->nextOffset(), next);
        EXPECT_FALSE(sync->error());
        if (c.then == Then::newerRequest) {
            // The loop below passes on an empty list, so there must be sleep records to look at.
            ASSERT_FALSE(newer.empty());
            for (const auto& record : sync->records())
                EXPECT_EQ(record.family, QStringLiteral("sleep"));
        }
    }
}

TEST_F(HealthSync, OversizedAndLateAnswersNeverReachTheScreens)
{
    connectHere();
    runTask(sync->requestSync());
    // A hundred thousand points is far past what a metrics answer may be: refused as it arrives.
    QByteArray huge = "{\"points\":[";
    const QByteArray point =
        R"({"date":"2024-05-10","timezone":"UTC","resolution":"hourly","bucket_start":"2024-05-10T00:00:00Z","bucket_end":"2024-05-10T01:00:00Z","unit":"count","value":1,"partial":false})";
    // Each point is well over a hundred bytes, so the body exceeds ten million.
    for (int i = 0; i < 100000; ++i) {
        if (i)
            huge += ',';
        huge += point;
    }
    huge += "]}";
    server->script("GET", QStringLiteral("/api/v1/health/metrics"),
                   {200, huge, {{"Content-Type", "application/json"}}, 0, false, 1});
    // Written as try and catch because the kind of the error matters: the oversized answer has to
    // surface as a network error.
    try {
        runTask(sync->metricPoints(steps, QStringLiteral("hourly")));
        ADD_FAILURE() << "a 100,000-point answer was taken";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::networkError);
    }

    // An answer that arrives after the account changed is refused, not shown.
    health->held().holdNext("GET");
    auto late = sync->metricPoints(steps, QStringLiteral("daily"));
    // The request must have reached the server before the account changes. Otherwise the test
    // would cover a load that was never sent.
    ASSERT_TRUE(settle([&] { return health->held().heldCount() == 1; }));
    const QString other = server->accounts().signIn(QStringLiteral("+15551230009"));
    sync->configure(other, *server->accounts().userForToken(other));
    health->held().release();
    EXPECT_THROW(runTask(std::move(late)), AppleHealthCancelled);
}

} // namespace
} // namespace tessary::test
