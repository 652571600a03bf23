#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/HealthModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/AppleHealthAPI.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/health/AppleHealthSync.h"
#include "tests/health/FakeHealthStore.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QSettings>
#include <QTemporaryDir>

namespace tessary::test {

inline const QString workouts = QStringLiteral("HKWorkoutTypeIdentifier");
inline const QString steps = QStringLiteral("HKQuantityTypeIdentifierStepCount");
inline const QString sleepType = QStringLiteral("HKCategoryTypeIdentifierSleepAnalysis");

// The engine over the stand-in with a fake store, an injected clock and private folders.
class HealthSyncFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        health = &server->module<standin::HealthModule>();
        // The server's time is set once, from the fixture's clock. A test that moves the clock has
        // to set this again if both sides are to agree.
        health->now = clock.now();
        api = std::make_unique<APIClient>(baseUrl);
        client = std::make_unique<AppleHealthAPI>(*api);
        defaults = std::make_unique<QSettings>(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
        dataFolder = dir.filePath(QStringLiteral("data"));
        sync = std::make_unique<AppleHealthSync>(*client, store, *defaults, dataFolder, clock);
        store.earliest = clock.now().addYears(-5);
        token = server->accounts().signIn(QStringLiteral("+15551230001"));
        user = *server->accounts().userForToken(token);
    }

    void TearDown() override
    {
        // The engine goes first, while the server, store and clock it was built with still exist.
        sync.reset();
        // Sleeps that were cancelled end from the event loop; let them end before the test does.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        StandInFixture::TearDown();
    }

    // The account connected on its phone, and this device holding that connection.
    QUuid connectHere(const QString& zone = QStringLiteral("UTC"), int records = 20)
    {
        // Both sides must hold the same generation: the server creates it, and the settings keep
        // it in uppercase under a key ending in the uppercase user id. It is stored before
        // configure gives the engine its account.
        const QUuid generation = health->connect(user, sync->installationID(), zone, records, clock.now());
        defaults->setValue(QStringLiteral("appleHealth.production.") + uuidUpper(user), uuidUpper(generation));
        sync->configure(token, user);
        return generation;
    }

    void pass(bool manual = false) { runTask(sync->requestSync(std::nullopt, false, manual)); }

    // Call connectHere first, as the user's connection is dereferenced directly.
    standin::HealthModule::Connection& connection() { return *health->connection(user); }

    // The uploads the stand-in received, decoded.
    std::vector<AppleHealthBatch> uploads()
    {
        std::vector<AppleHealthBatch> out;
        for (const auto& request : requestsTo("POST", "/api/v1/health/sync/"))
            out.push_back(json::decode<AppleHealthBatch>(request.body));
        return out;
    }
    std::vector<AppleHealthBatch> uploadsWith(bool (*pick)(const AppleHealthBatch&))
    {
        std::vector<AppleHealthBatch> out;
        // The list is a temporary that lives until the loop ends and has no other owner, so picked
        // batches can be moved out of it.
        for (AppleHealthBatch& batch : uploads())
            if (pick(batch))
                out.push_back(std::move(batch));
        return out;
    }
    // The last match in log order wins; the result is empty if no upload covered the type.
    std::optional<AppleHealthCoverage> coverageSent(const QString& type)
    {
        std::optional<AppleHealthCoverage> last;
        for (const AppleHealthBatch& batch : uploads())
            for (const AppleHealthCoverage& coverage : batch.coverage)
                if (coverage.type_identifier == type)
                    last = coverage;
        return last;
    }

    static HealthSample workout(int index, const QDateTime& start)
    {
        HealthSample sample;
        // A version 5 UUID is computed from the name, so the same index gives the same sample id
        // in every call and run, whatever the start.
        sample.uuid = QUuid::createUuidV5(QUuid(), QStringLiteral("workout-%1").arg(index));
        sample.kind = HealthSampleKind::workout;
        sample.start = start;
        // The end must agree with durationSeconds below: both say 1800 seconds.
        sample.end = start.addSecs(1800);
        sample.sourceName = QStringLiteral("Watch");
        sample.sourceBundleID = QStringLiteral("com.example.watch");
        sample.workoutActivity = 37;
        sample.durationSeconds = 1800;
        return sample;
    }

    // Members are destroyed in reverse order, so the folder, clock and store declared here outlive
    // the client and engine declared after them.
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2024, 5, 10), QTime(15, 20), QTimeZone::utc())};
    FakeHealthStore store;
    standin::HealthModule* health = nullptr;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AppleHealthAPI> client;
    std::unique_ptr<QSettings> defaults;
    QString dataFolder;
    std::unique_ptr<AppleHealthSync> sync;
    QString token;
    QUuid user;
};

} // namespace tessary::test
