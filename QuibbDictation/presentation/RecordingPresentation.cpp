/*
 * Holds the state of a take and derives the status menu's title, detail and actions from it. The
 * setters here store through the inherited assign(); those that affect the menu then call
 * statusChanged so that its owner can read it again. The three menu functions keep nothing of
 * their own: each switches on phase_ and computes its result afresh from the current fields.
 */
#include "QuibbDictation/presentation/RecordingPresentation.h"

#include <cmath>

namespace tessary {

RecordingPresentation::RecordingPresentation(bool setupComplete, QObject* parent)
    : ChangeNotifier(parent), setupComplete_(setupComplete)
{
}

// statusChanged runs even when the phase is the same as before, so its owner must cope with
// repeated calls.
void RecordingPresentation::setPhase(Phase phase)
{
    assign(phase_, phase);
    statusChanged();
}

// NaN, infinity and negative times are stored as 0. The status is refreshed only when the whole
// second changes: 3.2 to 3.9 leaves it alone, 3.9 to 4.0 refreshes it.
void RecordingPresentation::setSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Compared before assign() overwrites the old value; afterwards the two would be equal.
    const bool wholeChanged = std::floor(seconds) != std::floor(seconds_);
    assign(seconds_, seconds);
    if (wholeChanged)
        statusChanged();
}

void RecordingPresentation::setEnabled(bool enabled)
{
    assign(enabled_, enabled);
    statusChanged();
}

void RecordingPresentation::setMessage(const QString& message)
{
    assign(message_, message);
    statusChanged();
}

void RecordingPresentation::setHasTranscript(bool value)
{
    assign(hasTranscript_, value);
    statusChanged();
}

// Levels play no part in the menu, so statusChanged is left out and only observers hear of them.
void RecordingPresentation::setLevels(std::vector<double> levels)
{
    assign(levels_, std::move(levels));
}

// When idle, the first unmet condition wins, in the order setup, switched on, microphone,
// accessibility, shortcut. With dictation off and no microphone, the title is "Dictation is off".
QString RecordingPresentation::menuTitle() const
{
    switch (phase_) {
    case Phase::idle:
        if (!setupComplete_)
            return QStringLiteral("Dictate in any app");
        if (!enabled_)
            return QStringLiteral("Dictation is off");
        if (!microphone_)
            return QStringLiteral("Microphone access needed");
        if (!accessibility_)
            return QStringLiteral("Allow Quibb to insert text");
        if (!shortcutReady_)
            return QStringLiteral("Shortcut unavailable");
        return QStringLiteral("Ready to dictate");
    case Phase::recording: return QStringLiteral("Listening…");
    case Phase::transcribing: return QStringLiteral("Transcribing…");
    case Phase::ready: return QStringLiteral("Couldn’t insert your words");
    // With a retry possible the title is fixed and menuDetail() shows the message; otherwise the
    // message itself is the title and there is no detail.
    case Phase::error: return canRetryRecording_ ? QStringLiteral("Couldn’t transcribe") : message_;
    case Phase::copied: return QStringLiteral("Copied to clipboard");
    }
    return {};
}

std::optional<QString> RecordingPresentation::menuDetail() const
{
    switch (phase_) {
    case Phase::idle:
        if (enabled_ && microphone_ && shortcutReady_)
            return QStringLiteral("Hold your shortcut to speak. Release to insert.");
        return std::nullopt;
    case Phase::recording: return QStringLiteral("Release your key to finish · Esc to cancel");
    case Phase::transcribing: return QStringLiteral("Turning your speech into words.");
    case Phase::ready: return QStringLiteral("Copy, click your text field, then press Ctrl+V.");
    case Phase::error:
        if (canRetryRecording_)
            return message_;
        return std::nullopt;
    case Phase::copied: return QStringLiteral("Click your text field and press Ctrl+V.");
    }
    return std::nullopt;
}

// The idle checks follow the same order as in menuTitle(), so the action offered fixes the problem
// the title names. Change both together.
std::vector<RecordingPresentation::MenuAction> RecordingPresentation::menuActions() const
{
    using A = MenuAction;
    switch (phase_) {
    case Phase::idle:
        if (!setupComplete_)
            return {A::setUp};
        if (!enabled_)
            return {A::turnOn};
        if (!microphone_)
            return {A::openMicrophone};
        if (!accessibility_)
            return {A::openAccessibility};
        if (!shortcutReady_)
            return {A::setUp};
        // The last transcript is offered only once nothing blocks dictation.
        if (hasTranscript_)
            return {A::startDictation, A::copyLastTranscript};
        return {A::startDictation};
    case Phase::recording: return {A::finishDictation, A::cancelDictation};
    case Phase::transcribing: return {A::cancelDictation};
    case Phase::ready:
        if (hasTranscript_)
            return {A::copyTranscript};
        return {};
    case Phase::error:
        if (canRetryRecording_)
            return {A::tryAgain};
        return {A::setUp};
    case Phase::copied: return {};
    }
    // Reached only if phase_ holds a value outside the enum; the switch handles each named phase.
    return {};
}

} // namespace tessary
