#include "QuibbDictation/presentation/RecordingPresentation.h"

#include <cmath>

namespace tessary {

RecordingPresentation::RecordingPresentation(bool setupComplete, QObject* parent)
    : ChangeNotifier(parent), m_setupComplete(setupComplete)
{
}

void RecordingPresentation::setPhase(Phase phase)
{
    assign(m_phase, phase);
    statusChanged();
}

void RecordingPresentation::setSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const bool wholeChanged = std::floor(seconds) != std::floor(m_seconds);
    assign(m_seconds, seconds);
    if (wholeChanged)
        statusChanged();
}

void RecordingPresentation::setEnabled(bool enabled)
{
    assign(m_enabled, enabled);
    statusChanged();
}

void RecordingPresentation::setMessage(const QString& message)
{
    assign(m_message, message);
    statusChanged();
}

void RecordingPresentation::setHasTranscript(bool value)
{
    assign(m_hasTranscript, value);
    statusChanged();
}

void RecordingPresentation::setLevels(std::vector<double> levels)
{
    assign(m_levels, std::move(levels));
}

QString RecordingPresentation::menuTitle() const
{
    switch (m_phase) {
    case Phase::idle:
        if (!m_setupComplete)
            return QStringLiteral("Dictate in any app");
        if (!m_enabled)
            return QStringLiteral("Dictation is off");
        if (!m_microphone)
            return QStringLiteral("Microphone access needed");
        if (!m_accessibility)
            return QStringLiteral("Allow Quibb to insert text");
        if (!m_shortcutReady)
            return QStringLiteral("Shortcut unavailable");
        return QStringLiteral("Ready to dictate");
    case Phase::recording: return QStringLiteral("Listening…");
    case Phase::transcribing: return QStringLiteral("Transcribing…");
    case Phase::ready: return QStringLiteral("Couldn’t insert your words");
    case Phase::error: return m_canRetryRecording ? QStringLiteral("Couldn’t transcribe") : m_message;
    case Phase::copied: return QStringLiteral("Copied to clipboard");
    }
    return {};
}

std::optional<QString> RecordingPresentation::menuDetail() const
{
    switch (m_phase) {
    case Phase::idle:
        if (m_enabled && m_microphone && m_shortcutReady)
            return QStringLiteral("Hold your shortcut to speak. Release to insert.");
        return std::nullopt;
    case Phase::recording: return QStringLiteral("Release your key to finish · Esc to cancel");
    case Phase::transcribing: return QStringLiteral("Turning your speech into words.");
    case Phase::ready: return QStringLiteral("Copy, click your text field, then press Ctrl+V.");
    case Phase::error:
        if (m_canRetryRecording)
            return m_message;
        return std::nullopt;
    case Phase::copied: return QStringLiteral("Click your text field and press Ctrl+V.");
    }
    return std::nullopt;
}

std::vector<RecordingPresentation::MenuAction> RecordingPresentation::menuActions() const
{
    using A = MenuAction;
    switch (m_phase) {
    case Phase::idle:
        if (!m_setupComplete)
            return {A::setUp};
        if (!m_enabled)
            return {A::turnOn};
        if (!m_microphone)
            return {A::openMicrophone};
        if (!m_accessibility)
            return {A::openAccessibility};
        if (!m_shortcutReady)
            return {A::setUp};
        if (m_hasTranscript)
            return {A::startDictation, A::copyLastTranscript};
        return {A::startDictation};
    case Phase::recording: return {A::finishDictation, A::cancelDictation};
    case Phase::transcribing: return {A::cancelDictation};
    case Phase::ready:
        if (m_hasTranscript)
            return {A::copyTranscript};
        return {};
    case Phase::error:
        if (m_canRetryRecording)
            return {A::tryAgain};
        return {A::setUp};
    case Phase::copied: return {};
    }
    return {};
}

} // namespace tessary
