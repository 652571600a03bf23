#pragma once

#include "StandInBackend/StandInServer.h"
#include "TessaryCore/analytics/AnalyticsWireModels.h"

#include <deque>
#include <optional>
#include <vector>

namespace tessary::standin {

// The analytics ingestion service: POST "/ingest/batch" takes a batch of captured events. It keeps the
// newest batches it receives and answers 200, or the statuses a test lines up (413, 429 with
// "Retry-After", any other status). A dropped connection is scripted on the server itself.
class AnalyticsModule : public StandInModule {
public:
    static constexpr const char* batchPath = "/ingest/batch";
    // One batch's body, far past the application's batches of 50 events; past it, 413, which the
    // application answers with smaller batches.
    static constexpr qsizetype maxBatchBytes = 1024 * 1024;
    // What is kept of the batches received, newest first, counted by their bodies: anyone may send them.
    static constexpr qsizetype maxKeptEvents = 1000;
    static constexpr qsizetype maxKeptBytes = 8 * 1024 * 1024;

    struct Received {
        PostHogBatchPayload payload;
        int answeredStatus = 200;
        qsizetype bytes = 0; // its body as received
    };
    struct Answer {
        int status = 200;
        QByteArray retryAfter; // sent as "Retry-After" when not empty
    };

    void install(StandInServer& server) override;

    // The next batches are answered with these, in order; then 200 again.
    void answerNext(std::vector<Answer> answers);
    const std::vector<Received>& received() const { return received_; }
    // Every event received so far, in arrival order.
    std::vector<PostHogCaptureEvent> events() const;

private:
    Response batch(const Request& request);

    std::deque<Answer> answers_;
    std::vector<Received> received_;
    qsizetype keptEvents_ = 0;
    qsizetype keptBytes_ = 0;
};

} // namespace tessary::standin
