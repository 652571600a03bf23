#pragma once

#include "Tessary/features/voice/LiveCallPresentation.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;

namespace tessary {

class ConversationCallButton;
class ConversationLiveVoice;
class VoiceAudioSession;

// The row of the call's three round controls: audio output, end and mute. The output picker is
// built from the audio session each time the row is shown, when the route can change and on
// every route change.
class ConversationVoiceControls : public QWidget {
    Q_OBJECT
public:
    ConversationVoiceControls(ConversationLiveVoice& voice, std::function<void()> onEnd,
                              VoiceAudioSession* audio = nullptr, QWidget* parent = nullptr);

    const LiveCallPresentation::OutputPicker& picker() const { return picker_; }
    // Routes the call's audio; a failure, or a pick without a call ready for it, raises the alert.
    void selectOutput(const LiveVoiceAudioOutput& output);
    bool routeError() const { return routeError_; }

signals:
    void routeErrorRaised();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshOutputs();
    void sync();
    void rebuildMenu();
    // The audio session, reached the first time the controls show: the desktop's sound server is not
    // asked anything while no call is on screen.
    VoiceAudioSession& audio();
    void watch(VoiceAudioSession& audio);

    QPointer<ConversationLiveVoice> voice_;
    std::function<void()> onEnd_;
    VoiceAudioSession* audio_ = nullptr;
    LiveCallPresentation::OutputPicker picker_;
    ConversationCallButton* output_ = nullptr;
    ConversationCallButton* end_ = nullptr;
    ConversationCallButton* mute_ = nullptr;
    QMenu* menu_ = nullptr;
    bool routeAvailable_ = false;
    bool routeError_ = false;
};

} // namespace tessary
