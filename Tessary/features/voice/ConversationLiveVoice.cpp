#include "Tessary/features/voice/ConversationLiveVoice.h"

#include "Tessary/features/voice/VoiceLog.h"

#include <QCoreApplication>
#include <QThread>

namespace tessary {

ConversationLiveVoice& ConversationLiveVoice::shared()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    static ConversationLiveVoice* instance = new ConversationLiveVoice;
    return *instance;
}

ConversationLiveVoice::ConversationLiveVoice(QObject* parent) : QObject(parent) {}

QString ConversationLiveVoice::stateName(State state)
{
    switch (state) {
    case State::idle: return QStringLiteral("idle");
    case State::permission: return QStringLiteral("permission");
    case State::finishingPrevious: return QStringLiteral("finishingPrevious");
    case State::connecting: return QStringLiteral("connecting");
    case State::live: return QStringLiteral("live");
    case State::ending: return QStringLiteral("ending");
    }
    return {};
}

QCoro::Task<> ConversationLiveVoice::end(bool)
{
    if (state_ == State::idle)
        co_return;
    // No transport or call tasks exist here; ending is the reset of what a call published.
    setState(State::ending);
    setSpeaking(false);
    setActivityContent({});
    setState(State::idle);
}

QCoro::Task<> ConversationLiveVoice::handleBackground()
{
    qCInfo(lcVoice).noquote() << QStringLiteral("[LiveVoice] background state=") + stateName(state_);
    switch (state_) {
    case State::permission:
    case State::finishingPrevious:
    case State::connecting:
        co_await end(false);
        break;
    case State::idle:
    case State::live:
    case State::ending:
        break;
    }
}

void ConversationLiveVoice::setStateForTesting(State state, bool speaking, VoiceActivityAttributes::ContentState content)
{
    setSpeaking(speaking);
    setActivityContent(std::move(content));
    setState(state);
}

void ConversationLiveVoice::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

void ConversationLiveVoice::setSpeaking(bool speaking)
{
    if (speaking_ == speaking)
        return;
    speaking_ = speaking;
    emit speakingChanged(speaking);
}

void ConversationLiveVoice::setActivityContent(VoiceActivityAttributes::ContentState content)
{
    if (activityContent_ == content)
        return;
    activityContent_ = std::move(content);
    emit activityContentChanged();
}

} // namespace tessary
