/*
 * Works out the texts, flags and numbers the call sheet shows, keeping no state between calls. The
 * player snapshot may belong to another call, so isPlaybackForCall() decides whether its position,
 * length and flags count; the speed is used either way. Result words come from NativeCallRow,
 * which the header line and the outcome headline share. outcomeBlock() builds on outcomeHeadline()
 * and leaves out whatever the headline already says.
 */
#include "TessaryCore/calls/ConversationCallPresentation.h"

#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/calls/NativeCallRow.h"
#include "TessaryCore/calls/PhoneCallStatus.h"

#include <algorithm>
#include <cmath>

namespace tessary::ConversationCallPresentation {

bool isPlaybackForCall(const PhoneCallDetail& call, const CallPlaybackSnapshot& playback)
{
    return playback.callID && *playback.callID == call.callID;
}

QString title(const PhoneCallDetail& call, const std::optional<QString>& contactName)
{
    // A contact name is shown exactly as given; only the call's own title goes through the phone
    // formatter.
    return contactName ? *contactName : formatUSPhone(call.title());
}

QString result(const PhoneCallDetail& call)
{
    return NativeCallRow::result(call.outcomeStatus(), call.direction);
}

QString kindLine(const PhoneCallDetail& call)
{
    // The direction is compared exactly, so an empty or unfamiliar value falls back to the neutral
    // "Call".
    const QString kind = call.direction == u"inbound"    ? QStringLiteral("Incoming")
                         : call.direction == u"outbound" ? QStringLiteral("Outgoing")
                                                         : QStringLiteral("Call");
    return kind + QStringLiteral(" \u00B7 ") + result(call);
}

QString transcriptHeading(const PhoneCallDetail& call)
{
    return call.isActive() ? QStringLiteral("Live transcript") : QStringLiteral("Full transcript");
}

QString emptyTranscriptText(const PhoneCallDetail& call)
{
    return call.isActive() ? QStringLiteral("The conversation will appear here.")
                           : QStringLiteral("The transcript isn\u2019t available.");
}

// ---- participants strip ----

Tile assistantTile(const PhoneCallDetail& call, bool arrival)
{
    return Tile{
        firstGrapheme(defaultAssistant).toString(),
        call.assistantName.value_or(defaultAssistant.toString()),
        arrival && !call.transcript.empty() && call.transcript.back().isAssistant(),
    };
}

Tile partyTile(const PhoneCallDetail& call, const std::optional<QString>& contactName, bool arrival)
{
    const QString name = contactName.value_or(call.title());
    return Tile{
        firstGrapheme(name).toString(),
        formatUSPhone(name),
        arrival && !call.transcript.empty() && !call.transcript.back().isAssistant(),
    };
}

double barHeight(int index, bool active, bool arrival, bool reduceMotion)
{
    // The range check protects the array access; an index outside 0 to 10 gets a resting height
    // instead. Index 2 is 28 while announcing and 2 at rest, where indexes 0, 3, 6 and 9 are 4.
    if (active && arrival && !reduceMotion && index >= 0 && index < levelBarCount)
        return announcingBarHeights[size_t(index)];
    return index % 3 == 0 ? 4 : 2;
}

double clockSeconds(const PhoneCallDetail& call, const QDateTime& now)
{
    if (!call.isActive())
        return call.durationSeconds.value_or(0);
    // A live call without a readable start shows 0; one started 90.5 seconds before now gives
    // 90.5.
    const std::optional<QDateTime> started = PhoneCallStatus::date(call.startedAt);
    return started ? double(started->msecsTo(now)) / 1000.0 : 0;
}

// ---- transcript ----

QString turnLabel(const PhoneCallDetail& call, const PhoneCallTurn& turn)
{
    if (turn.isAssistant())
        return call.assistantName.value_or(defaultAssistant.toString());
    return call.recipientLabel ? formatUSPhone(*call.recipientLabel) : defaultRecipient.toString();
}

TurnTime turnTime(const PhoneCallDetail& call, const PhoneCallTurn& turn, const CallPlaybackSnapshot& playback)
{
    const std::optional<double> seconds = call.seconds(turn);
    if (!seconds)
        return {};
    const QString text = PhoneCallStatus::time(*seconds);
    // A time past the end of the loaded recording can't be played from.
    const bool beyond = isPlaybackForCall(call, playback) && !(*seconds <= playback.duration);
    if (!call.audioURL() || beyond)
        return TurnTime{TurnTime::Kind::text, text, *seconds};
    return TurnTime{TurnTime::Kind::button, text, *seconds};
}

std::optional<qsizetype> highlightedTurn(const PhoneCallDetail& call, const CallPlaybackSnapshot& playback,
                                         bool arrival, std::optional<qsizetype> arrivingTurn)
{
    if (isPlaybackForCall(call, playback) && playback.playing) {
        // Searched from the end so the first match is the last such turn: with turns at 0, 4 and 9
        // and position 6, index 1 is returned. Turns without a time are skipped. The index is
        // signed so the loop can end below 0.
        for (qsizetype i = qsizetype(call.transcript.size()) - 1; i >= 0; --i) {
            const std::optional<double> seconds = call.seconds(call.transcript[size_t(i)]);
            if (seconds && *seconds <= playback.position)
                return i;
        }
        // While the recording plays, an arriving turn is not highlighted, even before the first
        // timed turn.
        return std::nullopt;
    }
    if (arrival && arrivingTurn)
        return arrivingTurn;
    return std::nullopt;
}

// ---- outcome ----

std::optional<QString> outcomeHeadline(const PhoneCallDetail& call)
{
    // These outcomes take precedence over any summary. Both spellings of "no answer" and of
    // "cancelled" are accepted.
    static const QStringList labelled{
        QStringLiteral("failed"), QStringLiteral("busy"),     QStringLiteral("no_answer"), QStringLiteral("no-answer"),
        QStringLiteral("missed"), QStringLiteral("canceled"), QStringLiteral("cancelled")};
    const QString outcome = call.outcomeStatus();
    if (outcome == u"outcome_unknown")
        return QStringLiteral("The outcome is unconfirmed");
    if (labelled.contains(outcome))
        return NativeCallRow::result(outcome, call.direction);
    // The length is counted in graphemes and the limit is inclusive: a summary of 140 becomes the
    // headline, one of 141 does not and appears in the block's body.
    if (call.summary && !call.summary->isEmpty() && graphemeCount(*call.summary) <= longestHeadlineSummary)
        return call.summary;
    return std::nullopt;
}

OutcomeBlock outcomeBlock(const PhoneCallDetail& call)
{
    OutcomeBlock block;
    block.headline = outcomeHeadline(call);
    // A completed call whose summary is too long for a headline gets no checkmark, since there is
    // no headline to put it beside.
    block.checkmark = block.headline && call.status == u"completed" && call.summary.has_value();
    // Compared as optionals, so a text is dropped only when the headline holds the same text, and
    // is kept when there is no headline.
    if (call.failureReason && block.headline != call.failureReason)
        block.failureReason = call.failureReason;
    if (call.summary && block.headline != call.summary)
        block.summary = call.summary;
    block.recordingNotice = !call.audioURL();
    return block;
}

// ---- recording ----

QString speedLabel(float speed, const QLocale& locale)
{
    // The shortest form writes 2 as "2", without trailing zeros. The offered speeds are exact in
    // binary, so widening to double adds no stray digits.
    return locale.toString(double(speed), 'g', QLocale::FloatingPointShortest) + u'\u00D7';
}

RecordingPanel recordingPanel(const PhoneCallDetail& call, const CallPlaybackSnapshot& playback, const QLocale& locale)
{
    const bool mine = isPlaybackForCall(call, playback);
    RecordingPanel panel;
    panel.pauseImage = mine && playback.playing;
    panel.playLabel = panel.pauseImage ? QStringLiteral("Pause recording") : QStringLiteral("Play recording");
    panel.skipEnabled = mine;
    panel.sliderValue = mine ? playback.position : 0;
    const double length = mine ? playback.duration : call.durationSeconds.value_or(1);
    // At least 1, so the slider always has a range: a length of 0.4 or NaN gives 1, a length of 90
    // gives 90. An unknown length also gives 1 here, while the duration text below shows it as 0.
    panel.sliderMaximum = std::max(1.0, std::isnan(length) ? 1.0 : length);
    panel.sliderEnabled = mine;
    panel.positionText = PhoneCallStatus::time(mine ? playback.position : 0);
    panel.durationText = PhoneCallStatus::time(mine ? playback.duration : call.durationSeconds.value_or(0));
    // Taken from the player even when it holds another call, because the speed carries over
    // between recordings.
    panel.speedLabel = speedLabel(playback.speed, locale);
    panel.loadingRow = mine && playback.loading;
    panel.failureRow = mine && playback.failed;
    return panel;
}

RecordingNotice recordingNotice(const PhoneCallDetail& call, const QDateTime& now, bool canRetry)
{
    const bool checkFailed = call.recordingCheckFailed.value_or(false);
    RecordingNotice notice;
    // Processing takes precedence over a failed check in the text, but the retry flag depends only
    // on the failed check and on canRetry.
    if (call.isRecordingProcessing(now))
        notice.text = QStringLiteral("Recording processing");
    else if (checkFailed)
        notice.text = QStringLiteral("Couldn\u2019t check recording");
    else
        notice.text = QStringLiteral("Recording unavailable");
    notice.retry = checkFailed && canRetry;
    return notice;
}

} // namespace tessary::ConversationCallPresentation
