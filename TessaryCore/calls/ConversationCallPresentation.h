#pragma once

#include "TessaryCore/calls/PhoneCallDetail.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace tessary {

// The shared recording player as the call sheet reads it.
struct CallPlaybackSnapshot {
    std::optional<QString> callID;
    bool playing = false;
    bool loading = false;
    bool failed = false;
    double position = 0;
    double duration = 0;
    float speed = 1.0f;
};

// What the call sheet shows for one call: its header, the participants strip, the turn
// headers and highlight, the outcome, the recording panel and notice. Pure functions of the
// call, the player and the moment.
namespace ConversationCallPresentation {

inline constexpr QStringView defaultAssistant = u"Quibb";
inline constexpr QStringView defaultRecipient = u"Recipient";
inline constexpr int levelBarCount = 11;
inline constexpr std::array<double, levelBarCount> announcingBarHeights{10, 17, 28, 15, 34, 22, 30, 13, 24, 17, 8};
inline constexpr qsizetype longestHeadlineSummary = 140;

// Whether the shared player holds this call's recording.
bool isPlaybackForCall(const PhoneCallDetail& call, const CallPlaybackSnapshot& playback);

// ---- header ----
QString title(const PhoneCallDetail& call, const std::optional<QString>& contactName);
// "Incoming", "Outgoing" or "Call", then " · " and the result.
QString kindLine(const PhoneCallDetail& call);
// The result word of the call's outcome, as the status line and the header say it.
QString result(const PhoneCallDetail& call);
QString transcriptHeading(const PhoneCallDetail& call);
QString emptyTranscriptText(const PhoneCallDetail& call);

// ---- participants strip ----
struct Tile {
    QString monogram;
    QString caption;
    bool speaking = false;

    bool operator==(const Tile&) const = default;
};
Tile assistantTile(const PhoneCallDetail& call, bool arrival);
Tile partyTile(const PhoneCallDetail& call, const std::optional<QString>& contactName, bool arrival);
double barHeight(int index, bool active, bool arrival, bool reduceMotion);
// The running clock: since the start while the call is live, else its length.
double clockSeconds(const PhoneCallDetail& call, const QDateTime& now);

// ---- transcript ----
QString turnLabel(const PhoneCallDetail& call, const PhoneCallTurn& turn);
struct TurnTime {
    enum class Kind { none, text, button };
    Kind kind = Kind::none;
    QString text;
    double seconds = 0;

    bool operator==(const TurnTime&) const = default;
};
TurnTime turnTime(const PhoneCallDetail& call, const PhoneCallTurn& turn, const CallPlaybackSnapshot& playback);
// The one highlighted turn: while this call's recording plays, the latest turn that has
// started by the position; else the arriving turn while it is announced.
std::optional<qsizetype> highlightedTurn(const PhoneCallDetail& call, const CallPlaybackSnapshot& playback,
                                         bool arrival, std::optional<qsizetype> arrivingTurn);

// ---- outcome ----
std::optional<QString> outcomeHeadline(const PhoneCallDetail& call);
struct OutcomeBlock {
    std::optional<QString> headline;
    bool checkmark = false;
    std::optional<QString> failureReason;
    std::optional<QString> summary;
    bool recordingNotice = false;

    bool operator==(const OutcomeBlock&) const = default;
};
OutcomeBlock outcomeBlock(const PhoneCallDetail& call);

// ---- recording ----
struct RecordingPanel {
    bool pauseImage = false;
    QString playLabel;
    bool skipEnabled = false;
    double sliderValue = 0;
    double sliderMaximum = 1;
    bool sliderEnabled = false;
    QString positionText;
    QString durationText;
    QString speedLabel;
    bool loadingRow = false;
    bool failureRow = false;

    bool operator==(const RecordingPanel&) const = default;
};
RecordingPanel recordingPanel(const PhoneCallDetail& call, const CallPlaybackSnapshot& playback,
                              const QLocale& locale = QLocale());
// "1.25×", the number as the locale writes it.
QString speedLabel(float speed, const QLocale& locale = QLocale());
struct RecordingNotice {
    QString text;
    bool retry = false;

    bool operator==(const RecordingNotice&) const = default;
};
RecordingNotice recordingNotice(const PhoneCallDetail& call, const QDateTime& now, bool canRetry);

} // namespace ConversationCallPresentation

} // namespace tessary
