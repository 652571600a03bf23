/*
 * Forwards the chat screen's voice and companion calls to the shared controllers and passes the
 * controllers' signals back up as the screen's own. Calls go down unchanged except where a type
 * differs, as with the start source and the pending drop. The voice port also remembers the last
 * state, because its screen wants to hear both ends of a transition. Both ports keep their
 * controller by reference, so the controllers must outlive them.
 */
#include "Tessary/app/ChatScreenPorts.h"

#include "Tessary/features/companion/FennickController.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"

namespace tessary {

ChatLiveVoicePort::ChatLiveVoicePort(ConversationLiveVoice& voice, ConversationStore* store, QObject* parent)
    : ConversationScreenVoice(parent), voice_(voice), store_(store), previous_(voice.state())
{
    QObject::connect(&voice_, &ConversationLiveVoice::stateChanged, this, [this](LiveVoice::State state) {
        // The controller reports the new state, and the old one comes from previous_, which the
        // constructor seeded with the state at that time. It is replaced before emitting, so a
        // slot that causes another change sees the right starting point. A repeated report, such
        // as idle after idle, emits nothing.
        const State from = std::exchange(previous_, state);
        if (from != state)
            emit stateChanged(from, state);
    });
    QObject::connect(&voice_, &ConversationLiveVoice::minimizedChanged, this,
                     &ConversationScreenVoice::minimizedChanged);
    QObject::connect(&voice_, &ConversationLiveVoice::noticeChanged, this, &ConversationScreenVoice::noticeChanged);
    QObject::connect(&voice_, &ConversationLiveVoice::finalizedCallVersionChanged, this,
                     &ConversationScreenVoice::finalizedCallVersionChanged);
}

ConversationScreenVoice::State ChatLiveVoicePort::state() const
{
    return voice_.state();
}

bool ChatLiveVoicePort::minimized() const
{
    return voice_.minimized();
}

void ChatLiveVoicePort::setMinimized(bool minimized)
{
    voice_.setMinimized(minimized);
}

std::optional<QString> ChatLiveVoicePort::notice() const
{
    return voice_.notice();
}

void ChatLiveVoicePort::clearNotice()
{
    voice_.setNotice(std::nullopt);
}

qint64 ChatLiveVoicePort::finalizedCallVersion() const
{
    return voice_.finalizedCallVersion();
}

QCoro::Task<> ChatLiveVoicePort::start(QString token, QString sessionID, StartSource source)
{
    // Any source other than carPlay counts as phone.
    const LiveVoice::StartSource from =
        source == StartSource::carPlay ? LiveVoice::StartSource::carPlay : LiveVoice::StartSource::phone;
    // The strings were taken by value and so live in the coroutine's frame. If the store has been
    // destroyed, or none was given, data() is null and the call starts with a null store.
    co_await voice_.start(std::move(token), std::move(sessionID), store_.data(), from);
}

QCoro::Task<> ChatLiveVoicePort::end(bool flag)
{
    co_await voice_.end(flag);
}

ChatCompanionPort::ChatCompanionPort(FennickController& companion, ConversationStore& store, QObject* parent)
    : ConversationScreenCompanion(parent), companion_(companion), store_(store)
{
    // The class has its own connect method, which hides QObject::connect, so the qualified name is
    // needed here.
    QObject::connect(&companion_, &FennickController::changed, this, &ConversationScreenCompanion::changed);
}

bool ChatCompanionPort::enabled() const
{
    return companion_.enabled();
}

std::optional<QString> ChatCompanionPort::notice() const
{
    return companion_.notice();
}

qint64 ChatCompanionPort::dropVersion() const
{
    return companion_.dropVersion();
}

void ChatCompanionPort::connect(const std::optional<QUuid>& chatID)
{
    companion_.connect(FennickController::storeOf(store_), chatID);
}

std::optional<ConversationScreenCompanion::Drop> ChatCompanionPort::takePendingDrop(const std::optional<QString>& token,
                                                                                    const std::optional<QUuid>& chatID)
{
    // Nothing pending gives nullopt. Otherwise the pair's two halves fill Drop in the same order,
    // so the order of Drop's fields matters.
    auto drop = companion_.takePendingDrop(token, chatID);
    if (!drop)
        return std::nullopt;
    return Drop{drop->first, drop->second};
}

} // namespace tessary
