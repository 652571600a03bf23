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

    Phase phase() const { return phase_; }
    void setPhase(Phase phase);
    double seconds() const { return seconds_; }
    void setSeconds(double seconds);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool microphone() const { return microphone_; }
    void setMicrophone(bool value) { assign(microphone_, value); }
    bool accessibility() const { return accessibility_; }
    void setAccessibility(bool value) { assign(accessibility_, value); }
    bool shortcutReady() const { return shortcutReady_; }
    void setShortcutReady(bool value) { assign(shortcutReady_, value); }
    bool launchAtLogin() const { return launchAtLogin_; }
    void setLaunchAtLogin(bool value) { assign(launchAtLogin_, value); }
    const QString& message() const { return message_; }
    void setMessage(const QString& message);
    bool canRetryRecording() const { return canRetryRecording_; }
    void setCanRetryRecording(bool value) { assign(canRetryRecording_, value); }
    bool hasTranscript() const { return hasTranscript_; }
    void setHasTranscript(bool value);
    bool setupComplete() const { return setupComplete_; }
    void setSetupComplete(bool value) { assign(setupComplete_, value); }
    const std::vector<double>& levels() const { return levels_; }
    void setLevels(std::vector<double> levels);
    bool handsFree() const { return handsFree_; }
    void setHandsFree(bool value) { assign(handsFree_, value); }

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
    Phase phase_ = Phase::idle;
    double seconds_ = 0;
    bool enabled_ = false;
    bool microphone_ = false;
    bool accessibility_ = false;
    bool shortcutReady_ = false;
    bool launchAtLogin_ = false;
    QString message_;
    bool canRetryRecording_ = false;
    bool hasTranscript_ = false;
    bool setupComplete_ = false;
    std::vector<double> levels_ = std::vector<double>(levelCount, silentLevel);
    bool handsFree_ = false;
};

} // namespace tessary
