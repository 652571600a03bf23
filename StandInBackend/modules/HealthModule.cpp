/*
 * Plays the Health side of the backend: one connection per account, with seeded records to page
 * through, computed metric points, and a sync route that takes batches from the phone. `connect`
 * builds the connection and `disconnect` drops it and gives its room back; the routes look it up
 * by the signed-in account. Reads use the seeded records and a formula, while `sync` writes
 * uploads, deletions, summaries and coverage to the same connection. Each batch must name the
 * current generation and revision, and is priced against the account's room before anything is
 * kept. `statusOf` is the common answer of status, removal and sync.
 */
#include "StandInBackend/modules/HealthModule.h"

#include "StandInBackend/AccountRoom.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/KnownTimeZone.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/health/AppleHealthCatalog.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QJsonArray>
#include <QTimeZone>

#include <cmath>

namespace tessary::standin {

namespace {

const QString base = QStringLiteral("/api/v1/health");

// Converts to UTC first, so times from different zones come out in one form.
QString iso(const QDateTime& date)
{
    return formatInternetDateTime(date.toUTC());
}

// A smooth, repeatable reading of a metric at an hour of the year.
double reading(int typeIndex, qint64 hour)
{
    // Both waves depend only on the hour number passed in. The daily one is 0 at hour 0, peaks at
    // hour 6 and bottoms at hour 18; the seasonal one moves once per 24 hours, because `hour / 24`
    // is a whole-number division.
    const double daily = std::sin(double(hour % 24) / 24.0 * 6.283185307);
    const double seasonal = std::cos(double(hour / 24 % 365) / 365.0 * 6.283185307);
    // The index is the metric's position in `AppleHealthCatalog::types()`, as `metrics` finds it.
    // A change of order there must be followed here and in `unitOf`.
    switch (typeIndex) {
    case 0: // steps an hour
        // At hour 6 this is 400 + 350 + 80 + (222 % 90 = 42) = 872. The floor of 0 matters: with
        // both waves at their lowest the sum can reach 400 - 350 - 80 = -30.
        return std::max(0.0, std::round(400 + 350 * daily + 80 * seasonal + double((hour * 37) % 90)));
    case 1: // kcal
        return std::max(0.0, std::round(30 + 25 * daily + double((hour * 11) % 7)));
    case 2: // exercise minutes
        return double((hour * 13) % 11);
    case 3: // heart rate
        return 62 + 14 * daily + double((hour * 7) % 5);
    case 4: return 58 + 3 * seasonal;
    case 5: return 45 + 8 * seasonal;
    default: return 72.5 + 1.5 * seasonal; // body mass
    }
}

QString unitOf(int typeIndex)
{
    static const char* const units[] = {"count", "kcal", "min", "count/min", "count/min", "ms", "", "", "kg"};
    // The clamp keeps the read inside the nine units; a larger index gets the last one.
    return QString::fromLatin1(units[std::clamp(typeIndex, 0, 8)]);
}

// Builds the record from its index and the connection time alone, so the same two inputs give the
// same record. The index modulo 4 picks the family, which spreads the four families evenly over
// the list.
AppleHealthRecord seededRecord(int index, const QDateTime& connectedAt)
{
    AppleHealthRecord record;
    record.id = QStringLiteral("rec-%1").arg(index);
    // A version 5 UUID is a hash of its input, so index 7 gets the same source id in every
    // connection and every run.
    record.source_id = uuidUpper(QUuid::createUuidV5(QUuid(), QString::number(index)));
    record.source = index % 3 == 0 ? QStringLiteral("Watch") : QStringLiteral("Phone");
    record.schema_version = 1;
    // Records go back in steps of 90 minutes, so index 16 starts one day before the connection and
    // the list runs from newest to oldest.
    const QDateTime start = connectedAt.addSecs(-qint64(index) * 5400);
    record.start = iso(start);
    record.metadata.emplace(QStringLiteral("source_bundle_id"),
                            HealthValue::string(QStringLiteral("com.example.health")));
    switch (index % 4) {
    case 0: {
        record.family = QStringLiteral("workout");
        record.type_identifier = QStringLiteral("HKWorkoutTypeIdentifier");
        static const char* const activities[] = {"Running", "Walking", "Cycling", "Swimming", "Yoga"};
        record.end = iso(start.addSecs(1800 + (index % 5) * 300));
        record.payload.emplace(QStringLiteral("activity"),
                               HealthValue::string(QString::fromLatin1(activities[index % 5])));
        // Must repeat the sum used for the end, or the duration and the two times disagree. Index
        // 4 gives Yoga with 1800 + 4 * 300 = 3000 seconds.
        record.payload.emplace(QStringLiteral("duration_seconds"), HealthValue::number(1800 + (index % 5) * 300));
        HealthValue::Object heart{{QStringLiteral("unit"), HealthValue::string(QStringLiteral("count/min"))},
                                  {QStringLiteral("average"), HealthValue::number(128 + index % 20)}};
        HealthValue::Object energy{{QStringLiteral("unit"), HealthValue::string(QStringLiteral("kcal"))},
                                   {QStringLiteral("sum"), HealthValue::number(210 + index % 90)}};
        record.payload.emplace(
            QStringLiteral("statistics"),
            HealthValue::object(
                {{QStringLiteral("HKQuantityTypeIdentifierHeartRate"), HealthValue::object(heart)},
                 {QStringLiteral("HKQuantityTypeIdentifierActiveEnergyBurned"), HealthValue::object(energy)}}));
        break;
    }
    case 1: {
        record.family = QStringLiteral("sleep");
        record.type_identifier = QStringLiteral("HKCategoryTypeIdentifierSleepAnalysis");
        static const char* const labels[] = {"in_bed", "core", "deep", "rem", "awake"};
        record.end = iso(start.addSecs(3600 + (index % 4) * 900));
        // The number and the label come from the same remainder and must stay in step: index 9
        // gives 4 and "awake".
        record.payload.emplace(QStringLiteral("value"), HealthValue::number(index % 5));
        record.payload.emplace(QStringLiteral("label"), HealthValue::string(QString::fromLatin1(labels[index % 5])));
        break;
    }
    case 2: {
        record.family = QStringLiteral("medications");
        record.type_identifier = QStringLiteral("HKMedicationDoseEvent");
        static const char* const names[] = {"Vitamin D", "Ibuprofen", "Allergy Relief"};
        // A dose is a moment, not a span, so it ends when it starts.
        record.end = record.start;
        record.payload.emplace(QStringLiteral("medication"),
                               HealthValue::string(QString::fromLatin1(names[index % 3])));
        record.payload.emplace(QStringLiteral("status"), HealthValue::string(QStringLiteral("taken")));
        break;
    }
    default: {
        record.family = QStringLiteral("quantity");
        // Only indexes 3, 7, 11 and so on get here, so this alternates. Index 3 is a body mass of
        // 72.4 + 0.3 = 72.7 kg, index 7 a resting heart rate of 55 + 7 = 62.
        const bool mass = index % 8 == 3;
        record.type_identifier = mass ? QStringLiteral("HKQuantityTypeIdentifierBodyMass")
                                      : QStringLiteral("HKQuantityTypeIdentifierRestingHeartRate");
        record.end = record.start;
        record.payload.emplace(QStringLiteral("value"),
                               HealthValue::number(mass ? 72.4 + (index % 10) / 10.0 : 55 + index % 9));
        record.payload.emplace(QStringLiteral("unit"),
                               HealthValue::string(mass ? QStringLiteral("kg") : QStringLiteral("count/min")));
        break;
    }
    }
    return record;
}

// Empty text and impossible dates such as 2023-02-30 both come back as no value, which lets
// `metrics` test for missing and malformed input at once.
std::optional<QDate> day(const QString& text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

void HealthModule::install(StandInServer& server)
{
    // The handlers and `disconnect` reach accounts and room through this pointer, so it has to be
    // set before the first request.
    server_ = &server;
    held_.route(server, "GET", base, [this](const Request& r) { return status(r); });
    held_.route(server, "DELETE", base, [this](const Request& r) { return remove(r); });
    held_.route(server, "GET", base + QStringLiteral("/records"), [this](const Request& r) { return records(r); });
    held_.route(server, "GET", base + QStringLiteral("/records/{id}"), [this](const Request& r) { return record(r); });
    held_.route(server, "GET", base + QStringLiteral("/metrics"), [this](const Request& r) { return metrics(r); });
    held_.route(server, "POST", base + QStringLiteral("/sync/{installation}"),
                [this](const Request& r) { return sync(r); });
}

QDateTime HealthModule::currentTime() const
{
    // Connecting, metrics and sync all read the time here, so a test that sets `now` fixes the
    // clock for all of them.
    return now.value_or(QDateTime::currentDateTimeUtc());
}

// Replaces any connection the account has and returns the new generation, which later batches must
// carry. Because the generation is fresh each time, a batch made for the earlier connection is
// answered 409.
QUuid HealthModule::connect(const QUuid& user, const QUuid& installation, const QString& timezone, int records,
                            std::optional<QDateTime> connectedAt)
{
    Connection connection;
    connection.generation = QUuid::createUuid();
    connection.installation = installation;
    connection.timezone = timezone;
    connection.connectedAt = connectedAt.value_or(currentTime());
    // A negative count becomes 0; cast to an unsigned size as it is, it would ask for an enormous
    // reservation.
    connection.records.reserve(std::size_t(std::max(0, records)));
    for (int index = 0; index < records; ++index)
        connection.records.push_back(seededRecord(index, connection.connectedAt));
    // What the phone has synced: every type current, a year back.
    const QString through = iso(connection.connectedAt);
    for (const HealthTypeDescriptor& type : AppleHealthCatalog::types()) {
        AppleHealthCoverage coverage;
        coverage.type_identifier = type.identifier;
        coverage.attempted_at = through;
        coverage.updated_at = through;
        coverage.earliest = iso(connection.connectedAt.addDays(-365));
        coverage.through = through;
        coverage.history_complete = true;
        coverage.status = QStringLiteral("current");
        // Types outside the quantity family are kept as single records. Of the quantities, those
        // stored as sensor summaries have hourly and daily values, the others daily ones.
        coverage.granularity = type.family != u"quantity"                        ? QStringLiteral("record")
                               : type.storage == HealthStorage::sensor_summaries ? QStringLiteral("hourly_daily")
                                                                                 : QStringLiteral("daily");
        connection.coverage.emplace(type.identifier, coverage);
    }
    connection.lastSynced = connection.connectedAt;
    // Copied now, because the connection is moved into the map before the return.
    const QUuid generation = connection.generation;
    // Has to come before the insert: overwriting the old entry would lose its `bytes`, and the
    // room held for it would never be released.
    disconnect(user);
    connections_.insert(user, std::move(connection));
    return generation;
}

void HealthModule::disconnect(const QUuid& user)
{
    // Without a connection this does nothing, so `connect` and `remove` can call it freely. The
    // release comes before the erase because the byte count lives in the entry.
    if (const auto it = connections_.constFind(user); it != connections_.cend()) {
        server_->room().release(user, it->bytes);
        connections_.erase(it);
    }
}

// The pointer leads into the map itself, so changes made through it last. Do not keep it across
// `connect` or `disconnect`, which replace or erase the entry.
HealthModule::Connection* HealthModule::connection(const QUuid& user)
{
    const auto it = connections_.find(user);
    return it == connections_.end() ? nullptr : &*it;
}

// A null connection stands for "not connected" and still gets the full catalog, so a client can
// list the types before it connects.
QJsonObject HealthModule::statusOf(const Connection* connection) const
{
    QJsonObject object;
    object.insert(QStringLiteral("connected"), connection != nullptr);
    QJsonArray coverage;
    QJsonArray catalog;
    for (const HealthTypeDescriptor& type : AppleHealthCatalog::types()) {
        QJsonArray resolutions;
        for (const QString& resolution : type.summaryResolutions)
            resolutions.append(resolution);
        catalog.append(QJsonObject{{QStringLiteral("identifier"), type.identifier},
                                   {QStringLiteral("name"), type.name},
                                   {QStringLiteral("family"), type.family},
                                   {QStringLiteral("summary_resolutions"), resolutions}});
    }
    object.insert(QStringLiteral("catalog"), catalog);
    // Revision and coverage are present here too, as 0 and an empty list, while the keys that need
    // a connection are left out.
    if (!connection) {
        object.insert(QStringLiteral("revision"), 0);
        object.insert(QStringLiteral("coverage"), coverage);
        return object;
    }
    object.insert(QStringLiteral("generation"), uuidUpper(connection->generation));
    object.insert(QStringLiteral("installation_id"), uuidUpper(connection->installation));
    object.insert(QStringLiteral("revision"), connection->revision);
    // Left out until a batch has been applied. With the revision, it lets a client that got no
    // answer find out whether its batch arrived.
    if (connection->lastBatch)
        object.insert(QStringLiteral("last_batch_id"), uuidUpper(*connection->lastBatch));
    object.insert(QStringLiteral("timezone"), connection->timezone);
    object.insert(QStringLiteral("connected_at"), iso(connection->connectedAt));
    if (connection->lastSynced)
        object.insert(QStringLiteral("last_synced_at"), iso(*connection->lastSynced));
    for (const auto& [type, entry] : connection->coverage)
        coverage.append(json::encode(entry));
    object.insert(QStringLiteral("coverage"), coverage);
    return object;
}

Response HealthModule::status(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    return Response::json(statusOf(connection(*user)));
}

Response HealthModule::remove(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    // The answer is the same whether or not there was a connection, so a repeated DELETE succeeds
    // too.
    disconnect(*user);
    return Response::json(statusOf(nullptr));
}

Response HealthModule::records(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    const Connection* current = connection(*user);
    if (!current)
        return Response::error(409, QStringLiteral("Health is not connected."));
    const QString family = request.query.queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded);
    bool ok = true;
    const QString offsetText = request.query.queryItemValue(QStringLiteral("offset"));
    // A missing offset means the first page. `ok` starts as true because the parse is skipped
    // then.
    const qint64 offset = offsetText.isEmpty() ? 0 : offsetText.toLongLong(&ok);
    if (!ok || offset < 0)
        return Response::error(422, QStringLiteral("offset must be a whole number"));
    QJsonArray page;
    qint64 matched = 0;
    std::optional<qint64> next;
    for (const AppleHealthRecord& record : current->records) {
        if (!family.isEmpty() && record.family != family)
            continue;
        // The offset counts matching records, not places in the whole list, so a client must send
        // the same family with each page.
        if (matched++ < offset)
            continue;
        // Tested only when one more match has turned up, so a next offset means that something is
        // there. With a page size of 2 and three matches, offset 0 returns two and names 2; offset
        // 2 returns one and names null.
        if (page.size() == pageSize) {
            next = offset + pageSize;
            break;
        }
        page.append(json::encode(record));
    }
    QJsonObject answer{{QStringLiteral("records"), page}};
    answer.insert(QStringLiteral("next_offset"), next ? QJsonValue(*next) : QJsonValue(QJsonValue::Null));
    return Response::json(answer);
}

Response HealthModule::record(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    const Connection* current = connection(*user);
    if (!current)
        return Response::error(409, QStringLiteral("Health is not connected."));
    // Looks for the record's own id, such as "rec-7", and not for its source id.
    const QString id = request.params.value(QStringLiteral("id"));
    for (const AppleHealthRecord& record : current->records)
        if (record.id == id)
            return Response::json(json::encode(record));
    return Response::error(404, QStringLiteral("Not found"));
}

Response HealthModule::metrics(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    const Connection* current = connection(*user);
    if (!current)
        return Response::error(409, QStringLiteral("Health is not connected."));
    const QString grouping = request.query.queryItemValue(QStringLiteral("grouping"));
    const auto start = day(request.query.queryItemValue(QStringLiteral("start")));
    const auto end = day(request.query.queryItemValue(QStringLiteral("end")));
    // The first two tests guard the dereferences after them. Both ends count: 2023-01-01 to
    // 2024-01-02 is 366 days apart, still accepted, and covers 367 dates.
    if (!start || !end || *end < *start || start->daysTo(*end) > 366 || (grouping != u"daily" && grouping != u"hourly"))
        return Response::error(422, QStringLiteral("start, end and grouping are required"));
    const QTimeZone zone = knownTimeZoneOr(current->timezone, QTimeZone::utc());
    // Read once, so that all points of one answer agree on which buckets are over.
    const QDateTime now = currentTime();
    const QDateTime yearAgo = now.addDays(-366);
    const bool hourly = grouping == u"hourly";
    QJsonArray points;
    for (const QString& metric : request.query.allQueryItemValues(QStringLiteral("metrics"))) {
        int typeIndex = -1;
        const auto& types = AppleHealthCatalog::types();
        for (int i = 0; i < int(types.size()); ++i)
            if (types[std::size_t(i)].identifier == metric)
                typeIndex = i;
        // An unknown metric, or below one without the wanted grouping, is passed over without an
        // error, so the answer may hold no points at all. The test for -1 must come first, since
        // the index is used right after it.
        if (typeIndex < 0 || types[std::size_t(typeIndex)].summaryResolutions.isEmpty())
            continue;
        const HealthTypeDescriptor& type = types[std::size_t(typeIndex)];
        if (!type.summaryResolutions.contains(grouping))
            continue;
        for (QDate date = *start; date <= *end; date = date.addDays(1)) {
            const QDateTime dayStart(date, QTime(0, 0), zone);
            const int buckets = hourly ? 24 : 1;
            for (int b = 0; b < buckets; ++b) {
                const QDateTime bucketStart = hourly ? dayStart.addSecs(3600LL * b) : dayStart;
                // A daily bucket ends at the next local midnight, not 24 hours later, so a day
                // with a clock change gets its true length of 23 or 25 hours.
                const QDateTime bucketEnd =
                    hourly ? bucketStart.addSecs(3600) : QDateTime(date.addDays(1), QTime(0, 0), zone);
                // Skips what has not begun and what began over 366 days ago. The second test also
                // keeps the hour number below from going negative. A bucket that has begun but not
                // ended stays and is marked partial.
                if (bucketStart > now || bucketStart < yearAgo)
                    continue;
                const qint64 hourOfYear = yearAgo.secsTo(bucketStart) / 3600;
                double value = 0;
                // A cumulative daily value adds up the 24 hourly readings, so for a past day
                // inside the window it equals the sum of that day's hourly points. Other metrics
                // take the reading of the day's first hour.
                if (hourly || !type.cumulative) {
                    value = reading(typeIndex, hourOfYear);
                } else {
                    for (int h = 0; h < 24; ++h)
                        value += reading(typeIndex, hourOfYear + h);
                }
                QJsonObject point{
                    {QStringLiteral("metric"), metric},
                    {QStringLiteral("date"), date.toString(QStringLiteral("yyyy-MM-dd"))},
                    {QStringLiteral("timezone"), current->timezone},
                    {QStringLiteral("resolution"), grouping},
                    {QStringLiteral("bucket_start"), iso(bucketStart)},
                    {QStringLiteral("bucket_end"), iso(bucketEnd)},
                    {QStringLiteral("unit"), unitOf(typeIndex)},
                    {QStringLiteral("method"), type.cumulative ? QStringLiteral("sum") : QStringLiteral("statistics")},
                    {QStringLiteral("sources"), QJsonArray{QStringLiteral("Phone")}},
                    {QStringLiteral("partial"), bucketEnd > now}};
                // A total has one value; a measurement has an average with fixed distances to its
                // extremes. An average of 62 gives 56 and 71.
                if (type.cumulative) {
                    point.insert(QStringLiteral("value"), value);
                } else {
                    point.insert(QStringLiteral("average"), value);
                    point.insert(QStringLiteral("minimum"), value - 6);
                    point.insert(QStringLiteral("maximum"), value + 9);
                }
                points.append(point);
            }
        }
    }
    return Response::json(QJsonObject{{QStringLiteral("points"), points}});
}

// Checks the device, size, form, generation and revision, then prices the batch, and only then
// changes the connection. An early return therefore leaves the stored data as it was, and new
// checks belong above the call to `hold`.
Response HealthModule::sync(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    Connection* current = connection(*user);
    const auto installation = parseUuid(request.params.value(QStringLiteral("installation")));
    if (!current || !installation || *installation != current->installation)
        return Response::error(409, QStringLiteral("This device holds no Health connection."));
    // Measured before decoding, so an oversized body is never parsed.
    if (request.body.size() > maxBatchBytes)
        return Response::error(413, QStringLiteral("The batch is too large."));
    AppleHealthBatch batch;
    try {
        batch = json::decode<AppleHealthBatch>(request.body);
    } catch (const json::DecodeError& error) {
        return Response::error(422, error.describe());
    }
    if (batch.generation != current->generation)
        return Response::error(409, QStringLiteral("The Health connection changed."));
    // With `faultRecordBatchesOnly` set, a batch of summaries or coverage alone neither meets the
    // scripted failures nor uses them up.
    const bool faultable = !faultRecordBatchesOnly || !batch.records.empty() || !batch.deleted_ids.empty();
    // Fails before anything is applied, so the revision stays and the client can send the same
    // batch again.
    if (faultable && rejectUploads > 0) {
        --rejectUploads;
        if (onReject)
            onReject(*current);
        return Response::error(500, QStringLiteral("The upload failed."));
    }
    // Each applied batch raises the revision by one, so a batch made for revision 4 is accepted
    // once; sent again, it meets revision 5 and gets 409.
    if (batch.revision != current->revision)
        return Response::error(409, QStringLiteral("Stale revision."));
    // What the batch adds to what the connection keeps, and what it replaces.
    const auto held = [](const auto& value) { return AccountRoom::itemBytes + json::encodeBytes(value).size(); };
    // Starts with one fixed charge for the batch itself. The total can turn negative when large
    // records are replaced by small ones or deleted.
    qsizetype more = AccountRoom::itemBytes;
    // Needed when one batch names an id twice. With 300 bytes kept and copies of 400 and 500 sent,
    // this adds 100 and then 100, which is 500 - 300; comparing both with the kept record would
    // add 300.
    std::map<QString, qsizetype> replaced; // by source id, what the record kept now takes
    for (const AppleHealthRecord& record : batch.records) {
        const qsizetype bytes = held(record);
        // The size compared includes the fixed charge per item, not just the encoded record.
        if (bytes > maxRecordBytes)
            return Response::error(413, QStringLiteral("A record is too large."));
        const auto old = current->uploaded.find(record.source_id);
        const qsizetype before = replaced.contains(record.source_id) ? replaced[record.source_id]
                                 : old != current->uploaded.end()    ? held(old->second)
                                                                     : 0;
        more += bytes - before;
        replaced[record.source_id] = bytes;
    }
    // A deletion gives back the record's bytes but pays for its id, which is kept in `deleted`.
    // Setting the entry to 0 stops a repeated id from giving the same bytes back twice.
    for (const QString& id : batch.deleted_ids) {
        const auto old = current->uploaded.find(id);
        more += storedBytes(id)
                - (replaced.contains(id)            ? replaced[id]
                   : old != current->uploaded.end() ? held(old->second)
                                                    : 0);
        replaced[id] = 0;
    }
    // Summaries are appended and replace nothing, so each counts in full.
    for (const AppleHealthSummary& summary : batch.summaries)
        more += held(summary);
    for (const AppleHealthCoverage& coverage : batch.coverage) {
        const auto old = current->coverage.find(coverage.type_identifier);
        more += held(coverage) - (old != current->coverage.end() ? held(old->second) : 0);
    }
    // A refusal returns here with the connection unchanged. Once the room is held, the same amount
    // goes into `bytes`, which is what `disconnect` later releases.
    if (auto refused = server_->room().hold(*user, more, QStringLiteral("There is no room for more Health data.")))
        return *refused;
    current->bytes += more;
    // Records go in before the deletions, in the order they were priced, so an id found in both
    // lists ends up deleted.
    for (AppleHealthRecord& record : batch.records)
        current->uploaded[record.source_id] = std::move(record);
    for (const QString& id : batch.deleted_ids) {
        current->uploaded.erase(id);
        current->deleted.push_back(id);
    }
    current->summaries.insert(current->summaries.end(), batch.summaries.begin(), batch.summaries.end());
    for (const AppleHealthCoverage& coverage : batch.coverage)
        current->coverage[coverage.type_identifier] = coverage;
    ++current->revision;
    current->lastBatch = batch.batch_id;
    current->batches.push_back(batch.batch_id);
    current->lastSynced = currentTime();
    // Unlike `rejectUploads`, this fails after the batch has been applied. The client sees a 500,
    // yet the status route already shows the new revision and this batch's id.
    if (faultable && loseUploadAnswers > 0) {
        --loseUploadAnswers;
        return Response::error(500, QStringLiteral("The answer was lost."));
    }
    return Response::json(statusOf(current));
}

} // namespace tessary::standin
