/*
 * Checks the functions that turn a phone call, and a snapshot of the player, into the texts, flags
 * and numbers a call view shows. They are called directly, with the current time and locale passed
 * in where they matter, so nothing depends on the machine's clock. Most tests start from
 * finished(), change the few fields in question and compare the result. A theme throughout is
 * whose data wins: the player's values count only when its snapshot holds the same call id.
 */
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/calls/ConversationCallPresentation.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

namespace P = ConversationCallPresentation;

// Fixed at noon UTC, 58 minutes after finished() completes, so elapsed times come out the same on
// each run.
const QDateTime kNow(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());

// Its two timestamps lie 120 seconds apart, matching durationSeconds. It has no recording address,
// direction or transcript, so tests add those themselves.
PhoneCallDetail finished()
{
    PhoneCallDetail call;
    call.callID = QStringLiteral("c1");
    call.status = QStringLiteral("completed");
    call.startedAt = QStringLiteral("2026-01-01T11:00:00Z");
    call.completedAt = QStringLiteral("2026-01-01T11:02:00Z");
    call.durationSeconds = 120;
    return call;
}

// Counts from 11:00, the start of finished(), so at(75) is stamped 11:01:15 and a negative value
// falls before the call began.
PhoneCallTurn at(int seconds, const QString& role = QStringLiteral("agent"))
{
    return PhoneCallTurn{
        role, QStringLiteral("line"),
        QDateTime(QDate(2026, 1, 1), QTime(11, 0), QTimeZone::utc()).addSecs(seconds).toString(Qt::ISODate)};
}

// Speed, loading and failed keep their defaults. The position matters to the highlight and to the
// recording panel.
CallPlaybackSnapshot holding(const QString& id, double duration, bool playing = false, double position = 0)
{
    CallPlaybackSnapshot s;
    s.callID = id;
    s.duration = duration;
    s.playing = playing;
    s.position = position;
    return s;
}

TEST(ConversationCallPresentation, TurnHeadersNameTheSpeakerAndTimeTheLine)
{
    PhoneCallDetail call = finished();
    // Long enough for the turn at 3725 seconds to fall inside the call.
    call.durationSeconds = 4000;
    struct Case {
        const char* what;
        std::optional<QString> assistantName;
        std::optional<QString> recipientLabel;
        QString role;
        QString label;
    };
    // Roles are matched by case: "agent" and "assistant" are our side, and "Agent" is the other
    // party. A label that is a US number is formatted before it is shown.
    const std::vector<Case> cases{
        {"assistant, unnamed", std::nullopt, std::nullopt, "agent", "Quibb"},
        {"assistant, named", QStringLiteral("Juniper"), std::nullopt, "assistant", "Juniper"},
        {"capital Agent is the other party", std::nullopt, QStringLiteral("Dentist"), "Agent", "Dentist"},
        {"other party, unlabelled", std::nullopt, std::nullopt, "user", "Recipient"},
        {"other party, a US number", std::nullopt, QStringLiteral("+14155550123"), "user", "(415) 555-0123"},
    };
    for (const Case& c : cases) {
        call.assistantName = c.assistantName;
        call.recipientLabel = c.recipientLabel;
        EXPECT_EQ(P::turnLabel(call, PhoneCallTurn{c.role, "x"}), c.label) << c.what;
    }
    EXPECT_EQ(P::turnTime(call, at(75), {}).text, "1:15");
    // Minutes don't roll over into hours: 3725 seconds is 62 times 60 plus 5.
    EXPECT_EQ(P::turnTime(call, at(3725), {}).text, "62:05");
    // A turn without a timestamp, or one stamped before the call started, gets no time at all.
    EXPECT_EQ(P::turnTime(call, PhoneCallTurn{"agent", "x"}, {}).kind, P::TurnTime::Kind::none);
    EXPECT_EQ(P::turnTime(call, at(-1), {}).kind, P::TurnTime::Kind::none);
}

TEST(ConversationCallPresentation, ATurnTimePlaysTheRecordingOnlyWithinIt)
{
    PhoneCallDetail call = finished();
    call.durationSeconds = 65;
    EXPECT_EQ(P::turnTime(call, at(60), {}).kind, P::TurnTime::Kind::text); // no recording address
    call.recordingURL = QStringLiteral("https://cdn.example.com/r.mp3");
    struct Case {
        CallPlaybackSnapshot player;
        int seconds;
        P::TurnTime::Kind kind;
    };
    // For its own call the player's 60 seconds replace the call's 65, so 61 is plain text and 60,
    // the very end, is still a button. With another call loaded the 65 applies again and 61
    // becomes a button. A NaN length never yields a button.
    const std::vector<Case> cases{
        {holding("c1", 60), 61, P::TurnTime::Kind::text},
        {holding("c1", 60), 60, P::TurnTime::Kind::button},
        {holding("c1", std::nan("")), 10, P::TurnTime::Kind::text},
        {holding("other", 60), 61, P::TurnTime::Kind::button},
        {holding("other", 60), 60, P::TurnTime::Kind::button},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::turnTime(call, at(c.seconds), c.player).kind, c.kind)
            << c.seconds << " " << c.player.callID->toStdString();
}

TEST(ConversationCallPresentation, TheHighlightFollowsThePlayingRecordingElseTheArrivingTurn)
{
    PhoneCallDetail call = finished();
    // At 42 seconds the latest turn already begun is the one at 40, index 1. At 5 none has begun,
    // so nothing is highlighted, even though a turn is arriving: a playing recording overrules
    // arrivals.
    call.transcript = {at(10), at(40), at(45)};
    struct Case {
        const char* what;
        CallPlaybackSnapshot player;
        bool arrival;
        std::optional<qsizetype> arriving;
        std::optional<qsizetype> highlighted;
    };
    const std::vector<Case> cases{
        {"playing at 42", holding("c1", 120, true, 42), false, std::nullopt, 1},
        {"playing at 5, a turn arriving", holding("c1", 120, true, 5), true, 2, std::nullopt},
        {"another call playing", holding("other", 120, true, 42), true, 2, 2},
        {"paused here", holding("c1", 120, false, 42), true, 0, 0},
        {"arrival over", holding("other", 120), false, 2, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::highlightedTurn(call, c.player, c.arrival, c.arriving), c.highlighted) << c.what;
}

TEST(ConversationCallPresentation, TheOutcomeSaysWhatHappenedOnce)
{
    // The two sides of the limit. A summary of 140 characters becomes the headline and isn't
    // repeated below it; one of 141 leaves the headline empty and is shown in its own place.
    const QString summary140(140, u's');
    const QString summary141(141, u's');
    struct Case {
        const char* what;
        QString status;
        std::optional<QString> disposition;
        std::optional<QString> summary;
        std::optional<QString> failureReason;
        P::OutcomeBlock block;
    };
    // An unknown disposition keeps even a short summary out of the headline. An empty summary
    // gives no headline but comes back as present and empty, which differs from having none. A
    // failure reason that merely repeats the headline is dropped.
    const std::vector<Case> cases{
        {"unknown outcome",
         "completed",
         QStringLiteral("unknown"),
         QStringLiteral("Booked"),
         std::nullopt,
         {QStringLiteral("The outcome is unconfirmed"), true, std::nullopt, QStringLiteral("Booked"), true}},
        {"busy", "busy", std::nullopt, std::nullopt, std::nullopt, {QStringLiteral("Busy"), false, {}, {}, true}},
        {"short summary", "completed", std::nullopt, summary140, std::nullopt, {summary140, true, {}, {}, true}},
        {"long summary",
         "completed",
         std::nullopt,
         summary141,
         std::nullopt,
         {std::nullopt, false, {}, summary141, true}},
        {"empty summary",
         "completed",
         std::nullopt,
         QString(),
         std::nullopt,
         {std::nullopt, false, {}, QString(), true}},
        {"failure reason equal to the sentence",
         "failed",
         std::nullopt,
         std::nullopt,
         QStringLiteral("Failed"),
         {QStringLiteral("Failed"), false, {}, {}, true}},
        {"failure reason of its own",
         "failed",
         std::nullopt,
         std::nullopt,
         QStringLiteral("Line busy"),
         {QStringLiteral("Failed"), false, QStringLiteral("Line busy"), {}, true}},
        {"inbound no answer",
         "no_answer",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {QStringLiteral("Missed"), false, {}, {}, true}},
    };
    for (const Case& c : cases) {
        PhoneCallDetail call = finished();
        call.status = c.status;
        call.disposition = c.disposition;
        call.summary = c.summary;
        call.failureReason = c.failureReason;
        // The direction turns this status into "Missed"; the other rows leave it unset.
        if (c.status == u"no_answer")
            call.direction = QStringLiteral("inbound");
        EXPECT_EQ(P::outcomeBlock(call), c.block) << c.what;
    }
    // A recording address removes the notice that the rows above expect.
    PhoneCallDetail recorded = finished();
    recorded.recordingURL = QStringLiteral("https://cdn.example.com/r.mp3");
    EXPECT_FALSE(P::outcomeBlock(recorded).recordingNotice);
}

TEST(ConversationCallPresentation, TheStripShowsWhoSpeaksAndMovesOnlyWithMotion)
{
    PhoneCallDetail call = finished();
    call.status = QStringLiteral("in_progress");
    // With the completion time gone and the status in progress, the call counts as live.
    call.completedAt.reset();
    call.assistantName = QStringLiteral("Juniper");
    call.toNumber = QStringLiteral("+14155550123");
    call.transcript = {at(3, QStringLiteral("user"))};
    // The last turn is the user's, so the assistant isn't speaking. Its letter is Q although its
    // name is Juniper.
    EXPECT_EQ(P::assistantTile(call, true), (P::Tile{"Q", "Juniper", false}));
    // The letter comes from the raw number, hence "+", while the name beside it is formatted.
    EXPECT_EQ(P::partyTile(call, std::nullopt, true), (P::Tile{"+", "(415) 555-0123", true}));
    // The user still has the last turn, but the false argument keeps the tile from showing as
    // speaking.
    EXPECT_EQ(P::partyTile(call, QStringLiteral("Ada"), false), (P::Tile{"A", "Ada", false}));
    call.transcript.push_back(at(4));
    EXPECT_TRUE(P::assistantTile(call, true).speaking);

    // One height for each bar, so the list must be at least levelBarCount long or the loop reads
    // past its end. At rest, bars 0, 3, 6 and so on are 4 high and the others 2.
    const std::vector<double> announcing{10, 17, 28, 15, 34, 22, 30, 13, 24, 17, 8};
    for (int i = 0; i < P::levelBarCount; ++i) {
        EXPECT_EQ(P::barHeight(i, true, true, false), announcing[size_t(i)]);
        EXPECT_EQ(P::barHeight(i, true, true, true), i % 3 == 0 ? 4 : 2);
        EXPECT_EQ(P::barHeight(i, false, true, false), i % 3 == 0 ? 4 : 2);
    }

    // The clock runs from the start while live, and reads the length afterwards.
    call.startedAt = formatInternetDateTime(kNow.addSecs(-75));
    EXPECT_EQ(P::clockSeconds(call, kNow), 75);
    // An unreadable start reads as 0 rather than as an error.
    call.startedAt = QStringLiteral("soon");
    EXPECT_EQ(P::clockSeconds(call, kNow), 0);
    EXPECT_EQ(P::clockSeconds(finished(), kNow), 120);
    PhoneCallDetail unmeasured = finished();
    // The length isn't worked out from the two timestamps, though they lie 120 seconds apart:
    // without a measured duration the clock reads 0.
    unmeasured.durationSeconds.reset();
    EXPECT_EQ(P::clockSeconds(unmeasured, kNow), 0);
}

TEST(ConversationCallPresentation, TheRecordingPanelDrawsFromThePlayerOnlyForItsOwnCall)
{
    PhoneCallDetail call = finished();
    call.durationSeconds = 95;
    call.recordingURL = QStringLiteral("https://cdn.example.com/r.mp3");
    // Another call is playing at 120 of 300 seconds. Neither number may reach this panel, which
    // shows 0 of its own 95; the speed does, because it belongs to the player and not to a call.
    CallPlaybackSnapshot other = holding("other", 300, true, 120);
    other.speed = 1.5f;
    const P::RecordingPanel idle = P::recordingPanel(call, other, QLocale::c());
    EXPECT_FALSE(idle.pauseImage);
    EXPECT_EQ(idle.playLabel, "Play recording");
    EXPECT_FALSE(idle.skipEnabled);
    EXPECT_FALSE(idle.sliderEnabled);
    EXPECT_EQ(idle.sliderValue, 0);
    EXPECT_EQ(idle.sliderMaximum, 95);
    EXPECT_EQ(idle.positionText, "0:00");
    EXPECT_EQ(idle.durationText, "1:35");
    EXPECT_EQ(idle.speedLabel, QStringLiteral("1.5\u00D7"));

    // Now the ids match, so the player's 90 seconds replace the call's 95 and its position moves
    // the slider. Loading and failure are shown side by side, neither hiding the other.
    CallPlaybackSnapshot mine = holding("c1", 90, true, 42);
    mine.loading = true;
    mine.failed = true;
    const P::RecordingPanel playing = P::recordingPanel(call, mine, QLocale::c());
    EXPECT_TRUE(playing.pauseImage);
    EXPECT_EQ(playing.playLabel, "Pause recording");
    EXPECT_TRUE(playing.skipEnabled && playing.sliderEnabled && playing.loadingRow && playing.failureRow);
    EXPECT_EQ(playing.sliderValue, 42);
    EXPECT_EQ(playing.sliderMaximum, 90);
    EXPECT_EQ(playing.durationText, "1:30");

    // A missing length and one below a second both give the slider a maximum of 1, so its range is
    // never empty, while the text still reads 0:00.
    for (const std::optional<double> length : {std::optional<double>(), std::optional<double>(0.4)}) {
        call.durationSeconds = length;
        const P::RecordingPanel unmeasured = P::recordingPanel(call, {}, QLocale::c());
        EXPECT_EQ(unmeasured.sliderMaximum, 1);
        EXPECT_EQ(unmeasured.durationText, "0:00");
    }
    QStringList speeds;
    for (const float speed : {1.0f, 1.25f, 1.5f, 2.0f})
        speeds << P::speedLabel(speed, QLocale(QLocale::English));
    EXPECT_EQ(speeds, (QStringList{"1\u00D7", "1.25\u00D7", "1.5\u00D7", "2\u00D7"}));
}

TEST(ConversationCallPresentation, TheRecordingNoticeKnowsProcessingFromMissing)
{
    struct Case {
        const char* what;
        std::optional<QString> completedAt;
        bool checkFailed;
        P::RecordingNotice notice;
    };
    const auto ago = [](int minutes) { return std::optional(formatInternetDateTime(kNow.addSecs(-60 * minutes))); };
    // The wording depends on the time since completion: 5 minutes still counts as processing, 11
    // doesn't. A failed check offers a retry in both cases but changes the text only in the later
    // one. An unreadable completion time is treated as long past.
    const std::vector<Case> cases{
        {"5 minutes ago", ago(5), false, {"Recording processing", false}},
        {"11 minutes ago", ago(11), false, {"Recording unavailable", false}},
        {"11 minutes ago, check failed", ago(11), true, {QStringLiteral("Couldn\u2019t check recording"), true}},
        {"5 minutes ago, check failed", ago(5), true, {"Recording processing", true}},
        {"completion unreadable", QStringLiteral("yesterday"), false, {"Recording unavailable", false}},
    };
    for (const Case& c : cases) {
        PhoneCallDetail call = finished();
        call.completedAt = c.completedAt;
        call.recordingCheckFailed = c.checkFailed;
        EXPECT_EQ(P::recordingNotice(call, kNow, true), c.notice) << c.what;
    }
    PhoneCallDetail call = finished();
    call.recordingCheckFailed = true;
    // The last argument can withhold the retry even when the check has failed.
    EXPECT_FALSE(P::recordingNotice(call, kNow, false).retry);
}

TEST(ConversationCallPresentation, TheHeaderNamesTheCallAndItsDirection)
{
    PhoneCallDetail call = finished();
    call.direction = QStringLiteral("inbound");
    call.fromNumber = QStringLiteral("+14155550188");
    call.status = QStringLiteral("no_answer");
    EXPECT_EQ(P::title(call, std::nullopt), "(415) 555-0188");
    // A name passed in wins over the number; without one, an incoming call is titled by the number
    // it came from.
    EXPECT_EQ(P::title(call, QStringLiteral("Sam Rivera")), "Sam Rivera");
    EXPECT_EQ(P::kindLine(call), QStringLiteral("Incoming \u00B7 Missed"));
    // An unfamiliar direction falls back to "Call", and the same status then reads "No answer"
    // instead of "Missed".
    call.direction = QStringLiteral("sideways");
    EXPECT_EQ(P::kindLine(call), QStringLiteral("Call \u00B7 No answer"));
    EXPECT_EQ(P::transcriptHeading(call), "Full transcript");
    EXPECT_EQ(P::emptyTranscriptText(call), QStringLiteral("The transcript isn\u2019t available."));
    // Ringing without a completion time counts as live, so the empty transcript promises text to
    // come instead of saying it isn't available.
    call.status = QStringLiteral("ringing");
    call.completedAt.reset();
    EXPECT_EQ(P::transcriptHeading(call), "Live transcript");
    EXPECT_EQ(P::emptyTranscriptText(call), "The conversation will appear here.");
}

} // namespace
} // namespace tessary::test
