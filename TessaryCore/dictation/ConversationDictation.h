#pragma once

#include "TessaryCore/base/ChangeNotifier.h"

#include <vector>

namespace tessary {

// The in-app dictation of one chat as its composer sees it: the state of the current take, the
// meter while recording, and the operations behind the composer's dictation controls. The
// dictation client implements it; everything runs on the main thread and `changed` follows
// every change of what it reports.
class ConversationDictation : public ChangeNotifier {
    Q_OBJECT
public:
    enum class State {
        idle,
        permission,
        recording,
        transcribing,
        review,
        saved,
        failed,
        empty,
        blocked,
        sending,
        deliveryUncertain
    };
    Q_ENUM(State)

    using ChangeNotifier::ChangeNotifier;

    virtual State state() const = 0;
    // Meter levels of the recording, oldest first.
    virtual std::vector<float> levels() const = 0;
    // Elapsed recording time.
    virtual double seconds() const = 0;
    // The take holds a dictated message still waiting to be sent.
    virtual bool hasPendingSubmission() const = 0;
    virtual bool sendWhenReady() const = 0;
    virtual void setSendWhenReady(bool value) = 0;

    virtual void start() = 0;
    virtual void stop(bool sendWhenReady) = 0;
    virtual void cancel() = 0;
    virtual void clearBlocked() = 0;
    virtual void transcribe() = 0;

    // The states in which a take holds the microphone or the composer: its controls give way to the
    // dictation bar.
    static bool showsBar(State state)
    {
        switch (state) {
        case State::permission:
        case State::recording:
        case State::transcribing:
        case State::saved:
        case State::failed:
        case State::empty:
        case State::sending: return true;
        case State::idle:
        case State::review:
        case State::blocked:
        case State::deliveryUncertain: return false;
        }
        return false;
    }
};

} // namespace tessary
