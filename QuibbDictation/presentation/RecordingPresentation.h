#pragma once

#include "TessaryCore/base/ChangeNotifier.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The helper's one view model: the take's phase, time and levels, the permission state and the
// status menu derived from them. The controller writes it; the pill, the setup window and the
// status menu read it. `statusChanged` (the owner's) runs after every write that affects the
// status item; the `changed` signal (observers') fires only when a value really changed. Main
// thread only.
class RecordingPresentation : public ChangeNotifier {
    Q_OBJECT
public:
    enum class Phase { idle, recording, transcribing, ready, error, copied };
    enum class MenuAction {
        setUp,
        turnOn,
        openMicrophone,
        openAccessibility,
        startDictation,
        finishDictation,
        cancelDictation,
        copyTranscript,
        copyLastTranscript,
        tryAgain
    };
    static constexpr int levelCount = 28;
    static constexpr double silentLevel = 0.04;

    explicit RecordingPresentation(bool setupComplete, QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    void setPhase(Phase phase);
    double seconds() const { return m_seconds; }
    void setSeconds(double seconds);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool microphone() const { return m_microphone; }
    void setMicrophone(bool value) { assign(m_microphone, value); }
    bool accessibility() const { return m_accessibility; }
    void setAccessibility(bool value) { assign(m_accessibility, value); }
    bool shortcutReady() const { return m_shortcutReady; }
    void setShortcutReady(bool value) { assign(m_shortcutReady, value); }
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool value) { assign(m_launchAtLogin, value); }
    const QString& message() const { return m_message; }
    void setMessage(const QString& message);
    bool canRetryRecording() const { return m_canRetryRecording; }
    void setCanRetryRecording(bool value) { assign(m_canRetryRecording, value); }
    bool hasTranscript() const { return m_hasTranscript; }
    void setHasTranscript(bool value);
    bool setupComplete() const { return m_setupComplete; }
    void setSetupComplete(bool value) { assign(m_setupComplete, value); }
    const std::vector<double>& levels() const { return m_levels; }
    void setLevels(std::vector<double> levels);
    bool handsFree() const { return m_handsFree; }
    void setHandsFree(bool value) { assign(m_handsFree, value); }

    QString menuTitle() const;
    std::optional<QString> menuDetail() const;
    std::vector<MenuAction> menuActions() const;

    // Installed by the controller, called by the pill and the menu.
    std::function<void()> statusChanged = [] {};
    std::function<void()> stop = [] {};
    std::function<void()> cancel = [] {};
    std::function<void()> copy = [] {};
    std::function<void()> retry = [] {};
    std::function<void()> dismiss = [] {};

private:
    Phase m_phase = Phase::idle;
    double m_seconds = 0;
    bool m_enabled = false;
    bool m_microphone = false;
    bool m_accessibility = false;
    bool m_shortcutReady = false;
    bool m_launchAtLogin = false;
    QString m_message;
    bool m_canRetryRecording = false;
    bool m_hasTranscript = false;
    bool m_setupComplete = false;
    std::vector<double> m_levels = std::vector<double>(levelCount, silentLevel);
    bool m_handsFree = false;
};

} // namespace tessary
