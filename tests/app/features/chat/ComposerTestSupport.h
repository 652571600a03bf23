/*
 * Stands in for the composer's two partners in tests: the page it reports to and the dictation it
 * controls. Both fakes write down what the composer asks of them and answer from plain fields that
 * the test sets. The fake dictation hardly moves by itself, so a test gives it each state through
 * set, and the changed signal tells the widgets. readyFlags supplies the usual starting point, a
 * chat that accepts input.
 */
#pragma once

#include "Tessary/features/chat/composer/ComposerDelegate.h"
#include "Tessary/features/chat/composer/ComposerState.h"
#include "TessaryCore/dictation/ConversationDictation.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace tessary::test {

// A chat page as the composer sees it: every call recorded.
class RecordingComposerDelegate : public ComposerDelegate {
public:
    // The arguments of one send. A missing text means that there was nothing to say besides the
    // attachments, which is not the same as an empty string.
    struct Sent {
        std::optional<QString> text;
        std::vector<ConversationPreparedImage> attachments;
        std::optional<QuibbHandoff> context;
    };

    void composerSend(std::optional<QString> text, std::vector<ConversationPreparedImage> attachments,
                      std::optional<QuibbHandoff> context) override
    {
        sent.push_back(Sent{std::move(text), std::move(attachments), std::move(context)});
    }
    void composerStop() override { ++stops; }
    // Takes whatever is handed over, without filtering, and reports it as accepted. One entry in
    // received is one hand-over, so a test can tell two pictures at once from two single ones.
    bool composerReceive(QList<ConversationDropItem> items) override
    {
        received.push_back(std::move(items));
        return true;
    }
    // Read from the field at each call, so a test can change the account in the middle of an
    // import.
    std::optional<QString> composerToken() const override { return token; }
    QString composerAssistantName() const override { return QStringLiteral("Ada"); }
    bool composerCanStartVoice() const override { return canStartVoice; }
    void composerStartVoice() override { ++voiceStarts; }
    void composerRemoveContext() override { ++contextRemovals; }

    std::vector<Sent> sent;
    std::vector<QList<ConversationDropItem>> received;
    std::optional<QString> token = QStringLiteral("token-a");
    bool canStartVoice = false;
    int stops = 0;
    int voiceStarts = 0;
    int contextRemovals = 0;
};

// A dictation model whose state the test sets; every operation recorded.
class FakeComposerDictation : public ConversationDictation {
public:
    State state() const override { return state_; }
    std::vector<float> levels() const override { return levels_; }
    double seconds() const override { return seconds_; }
    bool hasPendingSubmission() const override { return pending_; }
    bool sendWhenReady() const override { return sendWhenReady_; }
    // Keeps the value besides recording it. A bool is written as a number, so true gives
    // "sendWhenReady=1".
    void setSendWhenReady(bool value) override
    {
        sendWhenReady_ = value;
        calls << QStringLiteral("sendWhenReady=%1").arg(value);
    }
    // Recording the call is all this does: the state stays as it was, and the test sets the next
    // one itself.
    void start() override { calls << QStringLiteral("start"); }
    // The argument shows up as 0 or 1, so stopping without sending reads "stop(0)".
    void stop(bool send) override { calls << QStringLiteral("stop(%1)").arg(send); }
    void cancel() override { calls << QStringLiteral("cancel"); }
    // The one operation here that moves the state, because dismissing a blocked notice has to end
    // in idle.
    void clearBlocked() override
    {
        calls << QStringLiteral("clearBlocked");
        if (state_ == State::blocked)
            set(State::idle);
    }
    void transcribe() override { calls << QStringLiteral("transcribe"); }

    // Leaving out the second argument also clears a pending submission. The signal is sent even
    // when nothing differs.
    void set(State state, bool pending = false)
    {
        state_ = state;
        pending_ = pending;
        emit changed();
    }
    // Levels and time change together under one signal, so a listener doesn't see a new time with
    // old levels.
    void setMeter(std::vector<float> levels, double seconds)
    {
        levels_ = std::move(levels);
        seconds_ = seconds;
        emit changed();
    }

    QStringList calls;

private:
    State state_ = State::idle;
    std::vector<float> levels_;
    double seconds_ = 0;
    bool pending_ = false;
    bool sendWhenReady_ = false;
};

// The working, sending and cancelling flags aren't touched and keep the defaults of ComposerFlags.
inline ComposerFlags readyFlags()
{
    ComposerFlags flags;
    flags.enabled = true;
    flags.voiceEnabled = true;
    flags.desktopCommandsEnabled = true;
    return flags;
}

} // namespace tessary::test
