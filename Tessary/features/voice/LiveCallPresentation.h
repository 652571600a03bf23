#pragma once

#include "TessaryCore/conversation/ConversationLiveResults.h"
#include "TessaryCore/voice/LiveVoiceAudioOutput.h"
#include "TessaryCore/voice/LiveVoiceState.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace tessary {

// What the call views show for a state of the controller: pure rules, read by tests directly.
namespace LiveCallPresentation {

using State = LiveVoice::State;

// The call screen's status line: the running duration once the call has started, else the state
// in words (the pending status while idle).
QString screenStatus(State state, const std::optional<QDateTime>& startedAt, const QDateTime& now,
                     const QString& pendingStatus);
// The call bar's second line.
QString barStatus(State state, const std::optional<QDateTime>& startedAt, const QDateTime& now);
// How long until the running time shows its next value: just past the next whole second since the start,
// so a timer that wakes then never finds the old value still due.
int msUntilNextSecond(const QDateTime& startedAt, const QDateTime& now);
// A running duration: "0:42", "12:05", "1:02:05".
QString duration(qint64 seconds);

// "Show 3 shared items · 2 new"; empty when the button is not shown (not collapsed, or nothing).
QString sharedResultsButton(const ConversationLiveResults& results);
// "1 new item", "3 new items"; empty while nothing is unseen.
QString newItemsPill(qsizetype unseen);
// A header drag collapses the strip when it ends more than 50 points down and less than 50 sideways.
bool dragCollapses(double dx, double dy);

// The screen's header top padding and the controls' bottom padding for a screen H points tall.
double headerTopPadding(double height);
double controlsBottomPadding(double height);

// The audio-output control of a route: the rows besides the speaker, the outputs' names, the
// control's caption and symbol, and the row shown as chosen.
struct OutputPicker {
    std::vector<LiveVoiceAudioPort> inputs;
    QString currentOutput;
    QString outputTitle = QStringLiteral("Audio");
    QString outputSymbol = QStringLiteral("speaker.wave.3.fill");
    std::optional<LiveVoiceAudioOutput> selectedOutput;

    static OutputPicker make(const std::vector<LiveVoiceAudioPort>& available, const LiveVoiceAudioRoute& route,
                             const QString& deviceModel);
    // The symbol of a picker row.
    static QString rowSymbol(const LiveVoiceAudioPort& port);
};

// Where a link shared during the call goes.
enum class LinkTarget { ignore, wallet, file, page };
LinkTarget linkTarget(const QUrl& url);
// The name a downloaded file is saved under inside its private folder.
QString downloadName(const QString& filename);

// The overlay: a call is active while the controller is not idle or a request to start one waits.
struct Overlay {
    bool fullScreen = false;
    bool bar = false;
    QString pendingStatus;
    bool canRetry = false;

    static Overlay make(bool enabled, State state, bool minimized, bool requestWaiting,
                        const std::optional<QString>& storeError);
};

} // namespace LiveCallPresentation

} // namespace tessary
