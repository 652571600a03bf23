#pragma once

#include "TessaryCore/voice/LiveVoiceState.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace tessary {

// The process-wide live-voice controller. Calls cannot be started in this build; the shell only
// places the call interface and reads the state, so the controller stays idle unless a test sets it.
class ConversationLiveVoice : public QObject {
    Q_OBJECT
public:
    using State = LiveVoice::State;

    // Created on first use, on the main thread; lives until the process ends.
    static ConversationLiveVoice& shared();

    // Tests make their own controller; the application uses shared().
    explicit ConversationLiveVoice(QObject* parent = nullptr);

    State state() const { return state_; }
    bool speaking() const { return speaking_; }
    const VoiceActivityAttributes::ContentState& activityContent() const { return activityContent_; }

    static QString stateName(State state);

    // Ends the current call, if any, and resets the state; with no call it does nothing.
    // The shell passes false.
    QCoro::Task<> end(bool flag);
    // Logs the state; a call that has not gone live yet is ended.
    QCoro::Task<> handleBackground();

    // Stands in for a call under way.
    void setStateForTesting(State state, bool speaking = false, VoiceActivityAttributes::ContentState content = {});

signals:
    void stateChanged(tessary::LiveVoice::State state);
    void speakingChanged(bool speaking);
    void activityContentChanged();

private:
    void setState(State state);
    void setSpeaking(bool speaking);
    void setActivityContent(VoiceActivityAttributes::ContentState content);

    State state_ = State::idle;
    bool speaking_ = false;
    VoiceActivityAttributes::ContentState activityContent_;
};

} // namespace tessary
