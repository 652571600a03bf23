/*
 * Derives what a call's page shows from the backend's raw fields and merges later copies of the
 * call into it. Times are kept as text and parsed at each use, so an unreadable time counts as an
 * absent one. Status questions go to PhoneCallStatus.
 */
#include "TessaryCore/calls/PhoneCallDetail.h"

#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/calls/PhoneCallStatus.h"

namespace tessary {

bool PhoneCallTurn::isAssistant() const
{
    return role == u"agent" || role == u"assistant";
}

size_t qHash(const PhoneCallTurn& turn, size_t seed)
{
    // An absent time hashes apart from an empty one.
    return qHashMulti(seed, turn.role, turn.content, turn.createdAt.has_value(), turn.createdAt.value_or(QString()));
}

bool PhoneCallDetail::isActive() const
{
    return PhoneCallStatus::active(status, completedAt);
}

QString PhoneCallDetail::outcomeStatus() const
{
    return PhoneCallStatus::outcome(status, disposition);
}

QString PhoneCallDetail::title() const
{
    return PhoneCallStatus::party(recipientLabel, direction, fromNumber, toNumber)
        .value_or(QStringLiteral("Phone call"));
}

std::optional<QUrl> PhoneCallDetail::audioURL() const
{
    if (!recordingURL)
        return std::nullopt;
    // Strict mode makes a malformed address invalid instead of quietly repairing it.
    const QUrl url(*recordingURL, QUrl::StrictMode);
    // QUrl lower-cases the scheme; the raw text must say "https" exactly.
    if (!recordingURL->startsWith(QLatin1StringView("https:")) || !isSafeLink(url))
        return std::nullopt;
    return url;
}

// A call completed at 12:00:00 counts as processing until just before 12:10:00, unless a usable
// recording address arrives sooner. Without a readable completion time the answer is false.
bool PhoneCallDetail::isRecordingProcessing(const QDateTime& now) const
{
    if (audioURL() || isActive())
        return false;
    const auto completed = PhoneCallStatus::date(completedAt);
    if (!completed)
        return false;
    return now < completed->addSecs(recordingGraceSeconds);
}

// A line spoken at 10:01:30.5 in a call started at 10:00:00 gives 90.5. It gives none if the
// finished call lasted 60 seconds; while the call is active the duration sets no limit.
std::optional<double> PhoneCallDetail::seconds(const PhoneCallTurn& turn) const
{
    const auto start = PhoneCallStatus::date(startedAt);
    const auto spoken = PhoneCallStatus::date(turn.createdAt);
    if (!start || !spoken)
        return std::nullopt;
    const double offset = static_cast<double>(start->msecsTo(*spoken)) / 1000.0;
    if (offset < 0)
        return std::nullopt;
    if (isActive() || !durationSeconds || offset <= *durationSeconds)
        return offset;
    return std::nullopt;
}

void PhoneCallDetail::enrich(const PhoneCallDetail& newer)
{
    // Skipped only when this call is finished and the newer copy still says active, as a late
    // answer may.
    if (isActive() || !newer.isActive()) {
        status = newer.status;
        if (newer.completedAt)
            completedAt = newer.completedAt;
    }
    auto take = [](auto& mine, const auto& theirs) {
        if (theirs)
            mine = theirs;
    };
    take(disposition, newer.disposition);
    take(failureReason, newer.failureReason);
    take(summary, newer.summary);
    take(recordingURL, newer.recordingURL);
    take(recordingCheckFailed, newer.recordingCheckFailed);
    take(durationSeconds, newer.durationSeconds);
    // Equal length is accepted so that corrected wording gets in; a shorter transcript is ignored.
    if (newer.transcript.size() >= transcript.size())
        transcript = newer.transcript;
}

} // namespace tessary
