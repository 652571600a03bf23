/*
 * Stamps the events of one call, logs them and posts them in batches, with a saved report as
 * fallback. record() queues into pending_, and scheduleUpload() starts drain() unless one is
 * running, which working_ tracks. drain() empties the queue batch by batch; when a batch cannot be
 * posted, giveUp() puts it back and writes it to disk. The constructor looks for such a report and
 * posts it again through resend() if its voice session matches.
 */
#include "Tessary/features/voice/VoiceDiagnosticReporter.h"

#include "Tessary/features/voice/PendingVoiceDiagnostics.h"
#include "Tessary/features/voice/VoiceLog.h"
#include "TessaryCore/base/UuidText.h"

#include <QPointer>

#include <algorithm>

namespace tessary {

using Name = VoiceDiagnosticEvent::Name;

// The report saved when posting failed, read back by a later call of its voice session.
struct VoiceDiagnosticReporter::SavedReport {
    // The id of the call that recorded the events, not of the call that later sends them, so a
    // resend is still filed under the original call.
    QUuid id;
    QString sessionID;
    std::vector<VoiceDiagnosticEvent> events;

    TESSARY_JSON_FIELDS(SavedReport, id, sessionID, events)

    static std::optional<SavedReport> decode(const QByteArray& data)
    {
        try {
            return json::decode<SavedReport>(data);
        } catch (const json::DecodeError&) {
            // An unreadable report counts as none, so a damaged file cannot stop a call from
            // starting.
            return std::nullopt;
        }
    }
};

namespace {

bool isLifecycle(Name name)
{
    switch (name) {
    case Name::start_requested:
    case Name::permission_denied:
    case Name::live_ready:
    case Name::startup_failed:
    case Name::connection_timeout:
    case Name::disconnected:
    case Name::close_confirmed:
    case Name::close_failed: return true;
    default: return false;
    }
}

// Drops the oldest events beyond the limit of 12: with 14 queued, the first 2 go.
void keepLast(std::vector<VoiceDiagnosticEvent>& events)
{
    if (events.size() > VoiceDiagnosticReporter::maxPending)
        events.erase(events.begin(), events.end() - static_cast<std::ptrdiff_t>(VoiceDiagnosticReporter::maxPending));
}

} // namespace

VoiceDiagnosticReporter::VoiceDiagnosticReporter(LiveVoiceClient& client, QString token, QString sessionID,
                                                 VoiceDiagnosticsEnvironment environment, QObject* parent)
    : QObject(parent), client_(client), token_(std::move(token)), sessionID_(std::move(sessionID)),
      environment_(std::move(environment)), began_(environment_.clock->monotonic())
{
    if (!environment_.saved)
        return;
    const auto data = environment_.saved->read();
    if (!data)
        return;
    const auto report = SavedReport::decode(*data);
    // A report of another voice session waits for a call of its own.
    if (!report || report->sessionID != sessionID_)
        return;
    resend(client_, environment_.saved, report->id, report->events, *data, token_);
}

// Static and fed with copies, so it can finish after the reporter is gone. `data` holds the exact
// bytes read from the file, which lets remove() spare a report saved while the post was under way.
QCoro::Task<> VoiceDiagnosticReporter::resend(LiveVoiceClient& client, PendingVoiceDiagnostics* saved, QUuid id,
                                              std::vector<VoiceDiagnosticEvent> events, QByteArray data, QString token)
{
    try {
        co_await client.uploadDiagnostics(id, std::move(events), std::move(token));
    } catch (...) {
        co_return; // the report stays for the next call
    }
    saved->remove(data);
}

void VoiceDiagnosticReporter::record(VoiceDiagnosticEvent event)
{
    // Number, time and stage are set here and replace whatever the caller put in. Numbers start at
    // 0 and rise by one, also for events later dropped from the queue, so a gap shows a loss.
    event.sequence = sequence_++;
    event.elapsed_ms = (environment_.clock->monotonic() - began_).count();
    event.stage = stage_;
    if (isLifecycle(event.name) && environment_.capture) {
        using Key = AnalyticsPropertyKey;
        environment_.capture(
            AnalyticsEvent{AnalyticsEventName::ios_voice_lifecycle,
                           {{Key::callID, AnalyticsValue::fromUuid(id_)},
                            {Key::status, AnalyticsValue::fromString(json::encode(event.name).toString())},
                            {Key::elapsedMS, AnalyticsValue::fromInt(event.elapsed_ms)},
                            {Key::stage, AnalyticsValue::fromString(json::encode(event.stage).toString())},
                            {Key::surface, AnalyticsValue::fromString(QStringLiteral("ios"))}}});
    }
    qCInfo(lcVoice).noquote()
        << QStringLiteral("call_id=%1 %2").arg(uuidUpper(id_), QString::fromUtf8(json::encodeBytes(event)));
    pending_.push_back(std::move(event));
    keepLast(pending_);
    scheduleUpload();
}

void VoiceDiagnosticReporter::scheduleUpload()
{
    if (!uploadEnabled_ || working_ || pending_.empty())
        return;
    // Set before drain() is called, because the coroutine runs at once up to its first suspension.
    // Events recorded meanwhile only join the queue.
    working_ = true;
    drain(QPointer<VoiceDiagnosticReporter>(this));
}

void VoiceDiagnosticReporter::enableUpload()
{
    uploadEnabled_ = true;
    scheduleUpload();
}

// Works on a guarded pointer instead of `this`, and tests it after each wait before touching a
// member, as the reporter may be deleted during a post or a pause.
QCoro::Task<> VoiceDiagnosticReporter::drain(QPointer<VoiceDiagnosticReporter> self)
{
    // Everything the posts need is copied: the reporter may go while one is in flight.
    LiveVoiceClient& client = self->client_;
    Clock& clock = *self->environment_.clock;
    const QUuid id = self->id_;
    const QString token = self->token_;
    for (;;) {
        if (!self)
            co_return;
        if (self->pending_.empty()) {
            self->working_ = false;
            co_return;
        }
        // The queue is moved out whole, so events recorded during the post gather in an empty
        // pending_ and form the next batch.
        std::vector<VoiceDiagnosticEvent> batch = std::exchange(self->pending_, {});
        for (int attempt = 0;; ++attempt) {
            bool failed = false;
            bool clientError = false;
            try {
                co_await client.uploadDiagnostics(id, batch, token);
            } catch (const APIError& error) {
                failed = true;
                clientError =
                    error.kind() == APIError::Kind::httpError && error.statusCode() >= 400 && error.statusCode() <= 499;
            } catch (...) {
                failed = true;
            }
            if (!self)
                co_return;
            if (!failed) {
                // The saved report of this call is obsolete once a later batch has gone out.
                if (PendingVoiceDiagnostics* saved = self->environment_.saved) {
                    if (const auto data = saved->read()) {
                        const auto report = SavedReport::decode(*data);
                        // Numbers compare only within one call, hence the id test below. If the
                        // saved report ends at 9, a batch ending at 11 replaces it and one ending
                        // at 8 does not; a report without events gives -1, which any batch passes.
                        const qint64 savedLast =
                            report && !report->events.empty() ? report->events.back().sequence : -1;
                        if (report && report->id == id && !batch.empty() && batch.back().sequence >= savedLast)
                            saved->remove(*data);
                    }
                }
                break;
            }
            // A 4xx answer would not change on a repeat, so it ends the attempts at once. Other
            // failures get three tries, attempts 0 to 2, with a second between them.
            if (clientError || attempt >= 2) {
                self->giveUp(std::move(batch));
                co_return;
            }
            co_await clock.sleep(std::chrono::seconds(1));
            if (!self)
                co_return;
        }
    }
}

void VoiceDiagnosticReporter::giveUp(std::vector<VoiceDiagnosticEvent> batch)
{
    qCInfo(lcVoice).noquote() << QStringLiteral("diagnostic_upload_failed call_id=%1").arg(uuidUpper(id_));
    // The failed batch is older than what was queued meanwhile, so it goes in front; this keeps
    // the numbers rising and lets keepLast() drop the oldest.
    batch.insert(batch.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_ = std::move(batch);
    keepLast(pending_);
    if (environment_.saved) {
        const QByteArray data = json::encodeBytes(SavedReport{id_, sessionID_, pending_});
        // read() refuses anything larger than this, so a bigger report would be useless on disk.
        if (data.size() <= PendingVoiceDiagnostics::maxBytes)
            environment_.saved->save(data);
    }
    // The events stay in pending_, and with the flag cleared the next record() tries to post them
    // again.
    working_ = false;
}

} // namespace tessary
