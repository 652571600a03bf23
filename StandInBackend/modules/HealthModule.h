#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"
#include "TessaryCore/health/AppleHealthRecords.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tessary::standin {

// The Health service: per account a connection made as if on a phone, with a catalogue, a year of
// hourly and daily metrics for the nine types, thousands of records of every family paged by
// offset, and the sync endpoints the desktop's engine posts to.
class HealthModule : public StandInModule {
public:
    static constexpr int pageSize = 50;
    // A sync batch and each record in it as the application sends them at most; past them, 413. What a
    // connection keeps of its uploads is held in the account's room until it ends.
    static constexpr qsizetype maxBatchBytes = 2097152;
    static constexpr qsizetype maxRecordBytes = 262144;

    struct Connection {
        QUuid generation;
        QUuid installation;
        qint64 revision = 0;
        std::optional<QUuid> lastBatch;
        QString timezone;
        QDateTime connectedAt;
        std::optional<QDateTime> lastSynced;
        std::map<QString, AppleHealthCoverage> coverage; // by type identifier
        std::vector<AppleHealthRecord> records; // newest first, with ids
        std::map<QString, AppleHealthRecord> uploaded; // by source_id
        std::vector<AppleHealthSummary> summaries; // as received
        std::vector<QString> deleted;
        std::vector<QUuid> batches; // ids of the applied batches, in order
        qsizetype bytes = 0; // what its uploads are held for
    };

    void install(StandInServer& server) override;

    // Connects the account as the phone would; `records` seeded records of every family. Returns
    // the generation.
    QUuid connect(const QUuid& user, const QUuid& installation, const QString& timezone = QStringLiteral("UTC"),
                  int records = 3000, std::optional<QDateTime> connectedAt = std::nullopt);
    void disconnect(const QUuid& user);
    Connection* connection(const QUuid& user);

    // Scripts for uploads (of batches with records or deletions only, when `faultRecordBatchesOnly`):
    // the next ones are applied but their answers lost (500 after applying), or refused with 500
    // before anything is applied, `onReject` running first.
    int loseUploadAnswers = 0;
    int rejectUploads = 0;
    bool faultRecordBatchesOnly = false;
    std::function<void(Connection&)> onReject;
    // Every request of this method waits for release() (`held()`).
    HeldAnswers& held() { return held_; }
    // The clock answers and seeded data are stamped with; the real one when unset.
    std::optional<QDateTime> now;

private:
    Response status(const Request& request);
    Response remove(const Request& request);
    Response records(const Request& request);
    Response record(const Request& request);
    Response metrics(const Request& request);
    Response sync(const Request& request);
    QJsonObject statusOf(const Connection* connection) const;
    QDateTime currentTime() const;

    StandInServer* server_ = nullptr;
    HeldAnswers held_;
    QHash<QUuid, Connection> connections_;
};

} // namespace tessary::standin
