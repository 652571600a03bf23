/*
 * Stands in for a real health store in tests: the test fills the public maps, and the code under
 * test reads them back through the HealthStore interface. Both kinds of read first count and
 * record the call, then run onRead, then look for a scripted error, and only after that build an
 * answer, so failed reads are counted too. Anchored reads resume by position in a log, which must
 * therefore only grow once an anchor has been handed out. Observers stay silent until the test
 * calls fire.
 */
#pragma once

#include "TessaryCore/base/Completion.h"
#include "TessaryCore/health/HealthStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <variant>

namespace tessary::test {

// A health store fed from fixtures: per type a log of added samples and deletions read by anchor
// ("fake:<position>"), hourly readings summed or averaged into buckets, scripted errors, reads
// that hang until they are stopped, and observers fired by the test.
class FakeHealthStore : public HealthStore {
public:
    struct Reading {
        QDateTime at;
        double value = 0;
    };
    using Change = std::variant<HealthSample, QUuid>; // a sample added, or one deleted

    // Order matters: an anchor is an index into this vector, so inserting or erasing entries would
    // shift what an earlier anchor points to. Deleting a sample appends its id and leaves the
    // added sample in place.
    std::map<QString, std::vector<Change>> log;
    std::map<QString, std::vector<Reading>> readings;
    std::map<QString, QString> units;
    std::map<QString, HealthStoreError::Code> readErrors; // anchored reads of the type fail
    std::map<QString, HealthStoreError::Code> statisticsErrors; // statistics reads of the type fail
    std::set<QString> hangingReads; // anchored reads that never answer
    QDateTime earliest;
    bool unlocked = true;
    int anchoredReads = 0;
    int statisticsReads = 0;
    struct StatisticsCall {
        QString type;
        QDateTime start;
        QDateTime end;
        HealthInterval interval;
    };
    std::vector<StatisticsCall> statisticsCalls;
    int stoppedReads = 0;
    // One entry for each anchored read, in call order; nullopt marks a read that began without an
    // anchor.
    std::vector<std::optional<QByteArray>> anchorsRead;
    // Runs as a read of the type begins (anchored or statistics): where a test's slow step moves the clock.
    std::function<void(const QString& type)> onRead;

    // The sample's own type is overwritten with the key, so the two cannot disagree.
    void addSample(const QString& type, HealthSample sample)
    {
        sample.typeIdentifier = type;
        log[type].emplace_back(std::move(sample));
    }
    void deleteSample(const QString& type, const QUuid& uuid) { log[type].emplace_back(uuid); }

    bool supportsVersion(int, int) const override { return true; }
    bool protectedDataAvailable() const override { return unlocked; }
    // The comma makes the conversion run first and set ok, which is then the result: "fake:12"
    // passes, while "fake:" and "fake:x" do not.
    bool isAnchor(const QByteArray& bytes) const override
    {
        bool ok = false;
        return bytes.startsWith("fake:") && (bytes.mid(5).toLongLong(&ok), ok);
    }

    QCoro::Task<HealthAnchoredPage> anchoredRead(QString type, QDateTime start, std::optional<QByteArray> anchor,
                                                 bool userEnteredOnly, int limit, CancellationToken cancel) override
    {
        ++anchoredReads;
        anchorsRead.push_back(anchor);
        if (onRead)
            onRead(type);
        // Looked up after onRead, so a callback that scripts an error already affects this read.
        // An error also wins over hangingReads when a type is in both.
        if (const auto error = readErrors.find(type); error != readErrors.end())
            throw HealthStoreError(error->second);
        // The coroutine is parked until the token is cancelled, then ends as userCanceled.
        // stoppedReads rises only after that wake-up, so it counts reads that were really stopped,
        // not reads that hang.
        if (hangingReads.count(type)) {
            Completion<bool> stopped;
            cancel.onCancel([stopped] { stopped.resolve(true); });
            co_await stopped;
            ++stoppedReads;
            throw HealthStoreError(HealthStoreError::Code::userCanceled);
        }
        // No anchor means reading from the start of the log; otherwise mid(5) drops "fake:" and
        // leaves the index of the first unread change.
        std::size_t position = anchor ? std::size_t(anchor->mid(5).toLongLong()) : 0;
        const auto& changes = log[type];
        HealthAnchoredPage page;
        int taken = 0;
        while (position < changes.size() && taken < limit) {
            // The position advances before the filters run, so a skipped sample is passed for
            // good. With three samples, the first too old, and a limit of 2, the page holds the
            // last two and its anchor is "fake:3".
            const Change& change = changes[position++];
            if (const auto* sample = std::get_if<HealthSample>(&change)) {
                // Only samples are filtered, and a skipped one does not use up the limit.
                // Deletions carry just an id, so they go out whatever the start or userEnteredOnly
                // says.
                if (sample->start < start || (userEnteredOnly && sample->userEntered != true))
                    continue;
                page.samples.push_back(*sample);
            } else {
                page.deleted.push_back(std::get<QUuid>(change));
            }
            ++taken;
        }
        // An exhausted log gives an empty page that repeats the position it was asked for, so
        // changes added later are found from there.
        page.anchor = "fake:" + QByteArray::number(qulonglong(position));
        co_return page;
    }

    QCoro::Task<std::vector<HealthStatisticsBucket>> statistics(QString type, QDateTime start, QDateTime end,
                                                                QDateTime anchor, HealthInterval interval,
                                                                QTimeZone zone, bool cumulative,
                                                                CancellationToken) override
    {
        ++statisticsReads;
        statisticsCalls.push_back({type, start, end, interval});
        if (onRead)
            onRead(type);
        if (const auto error = statisticsErrors.find(type); error != statisticsErrors.end())
            throw HealthStoreError(error->second);
        std::vector<HealthStatisticsBucket> buckets;
        // Buckets are laid out from the anchor, not from start. With anchor 00:00, start 00:30 and
        // end 01:30, hourly buckets run 00:00 to 01:00 and 01:00 to 02:00, and a reading at 00:15
        // is left out.
        QDateTime bucketStart = anchor;
        while (bucketStart < end) {
            // Any interval but hour ends at the next midnight in the zone, not 24 hours later, so
            // a day on which the clocks change comes out shorter or longer.
            const QDateTime bucketEnd =
                interval == HealthInterval::hour
                    ? bucketStart.addSecs(3600)
                    : QDateTime(bucketStart.toTimeZone(zone).date().addDays(1), QTime(0, 0), zone).toUTC();
            std::vector<double> values;
            for (const Reading& reading : readings[type])
                if (reading.at >= bucketStart && reading.at < bucketEnd && reading.at >= start && reading.at < end)
                    values.push_back(reading.value);
            HealthStatisticsBucket bucket{bucketStart, bucketEnd, {}, {}};
            // A bucket without readings is still returned, with no values and no sources. The
            // check also guards the division and the dereferenced minimum and maximum below.
            // Readings 60 and 80 give a sum of 140 if cumulative, otherwise average 70, minimum 60
            // and maximum 80.
            if (!values.empty()) {
                double sum = 0;
                for (double v : values)
                    sum += v;
                if (cumulative) {
                    bucket.values.sum = sum;
                } else {
                    bucket.values.average = sum / double(values.size());
                    bucket.values.minimum = *std::min_element(values.begin(), values.end());
                    bucket.values.maximum = *std::max_element(values.begin(), values.end());
                }
                bucket.sources = {QStringLiteral("Phone")};
            }
            buckets.push_back(std::move(bucket));
            bucketStart = bucketEnd;
        }
        co_return buckets;
    }

    QCoro::Task<std::optional<HealthStatisticsValues>> workoutHeartRate(QUuid, CancellationToken) override
    {
        co_return std::nullopt;
    }
    // Checks first because indexing the map would add an entry for an unknown type; such a type
    // answers with an empty string.
    QCoro::Task<QString> preferredUnit(QString type) override { co_return units.count(type) ? units[type] : QString(); }
    QCoro::Task<QDateTime> earliestPermittedDate(QString) override { co_return earliest; }

    // One handler per type: starting again replaces the earlier one.
    void startObserving(const QString& type, ObserverHandler handler) override { observers[type] = std::move(handler); }
    void stopObserving() override { observers.clear(); }

    // An update of the type as the store's observer reports it; counts its completion.
    void fire(const QString& type, std::optional<HealthStoreError> error = std::nullopt)
    {
        const auto it = observers.find(type);
        // A fatal assertion returns from fire only, so the calling test carries on after the
        // recorded failure.
        ASSERT_NE(it, observers.end()) << "no observer for " << type.toStdString();
        // The completion captures this store, so the store must outlive any completion the handler
        // keeps for later.
        it->second(type, HealthObserverCompletion([this] { ++finishedCompletions; }), error);
    }

    std::map<QString, ObserverHandler> observers;
    int finishedCompletions = 0;
};

} // namespace tessary::test
