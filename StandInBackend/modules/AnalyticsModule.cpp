/*
 * Decodes each posted batch, keeps it and answers with the next scripted status, or 200 when none
 * is queued. A batch that decodes is stored whatever status it is answered with, so the kept list
 * also holds refused batches, each with its status beside it. Two running totals, of events and of
 * body bytes, decide when the oldest batches are dropped.
 */
#include "StandInBackend/modules/AnalyticsModule.h"

#include "TessaryCore/json/JsonCodec.h"

namespace tessary::standin {

namespace {

// The batch as the service reads it; the payload record itself is only ever written by the client.
struct IncomingBatch {
    QString api_key;
    std::vector<PostHogCaptureEvent> batch;
    QString sent_at;

    TESSARY_JSON_FIELDS(IncomingBatch, api_key, batch, sent_at)
};

} // namespace

void AnalyticsModule::install(StandInServer& server)
{
    server.route("POST", QString::fromLatin1(batchPath), [this](const Request& r) { return batch(r); });
}

void AnalyticsModule::answerNext(std::vector<Answer> answers)
{
    for (Answer& answer : answers)
        answers_.push_back(std::move(answer));
}

std::vector<PostHogCaptureEvent> AnalyticsModule::events() const
{
    std::vector<PostHogCaptureEvent> all;
    for (const Received& r : received_)
        all.insert(all.end(), r.payload.batch.begin(), r.payload.batch.end());
    return all;
}

Response AnalyticsModule::batch(const Request& request)
{
    // A body that is too large or does not decode returns early: it is not kept and leaves the
    // scripted answers in the queue for the next batch.
    if (request.body.size() > maxBatchBytes)
        return Response::error(413, QStringLiteral("The batch is too large."));
    IncomingBatch incoming;
    try {
        incoming = json::decode<IncomingBatch>(request.body);
    } catch (const json::DecodeError& e) {
        return Response::error(400, e.describe());
    }
    Answer answer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // Counted here because the move below takes the events out of incoming.batch.
    keptEvents_ += qsizetype(incoming.batch.size());
    keptBytes_ += request.body.size();
    received_.push_back(Received{PostHogBatchPayload{incoming.api_key, std::move(incoming.batch), incoming.sent_at},
                                 answer.status, request.body.size()});
    // The oldest make way.
    auto kept = received_.begin();
    // Stopping before the last element keeps the batch just added, even when it alone passes a
    // limit; received_ is never empty here, so end() - 1 is valid. With a batch of 600 events kept
    // and one of 500 arriving, 1100 passes 1000, so the older one goes and 500 remain.
    while (kept != received_.end() - 1 && (keptEvents_ > maxKeptEvents || keptBytes_ > maxKeptBytes)) {
        keptEvents_ -= qsizetype(kept->payload.batch.size());
        keptBytes_ -= kept->bytes;
        ++kept;
    }
    received_.erase(received_.begin(), kept);
    Response response =
        Response::json(QJsonObject{{QStringLiteral("status"), answer.status == 200 ? 1 : 0}}, answer.status);
    if (!answer.retryAfter.isEmpty())
        response.headers.append(qMakePair(QByteArray("Retry-After"), answer.retryAfter));
    return response;
}

} // namespace tessary::standin
