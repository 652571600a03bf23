/*
 * Forwards the store's signals to the page and turns an absent session into empty values.
 */
#include "Tessary/features/chat/ConversationStorePort.h"

namespace tessary {

ConversationStorePort::ConversationStorePort(ConversationStore& store, QObject* parent)
    : ConversationScreenStore(parent), store_(store)
{
    // Signal to signal: the port emits its own signal with the arguments the store sent.
    QObject::connect(&store_, &ConversationStore::rowsChanged, this, &ConversationScreenStore::rowsChanged);
    QObject::connect(&store_, &ConversationStore::changed, this, &ConversationScreenStore::changed);
}

std::optional<QString> ConversationStorePort::sessionID() const
{
    const auto& session = store_.session();
    return session ? std::optional<QString>(session->id) : std::nullopt;
}

std::optional<QString> ConversationStorePort::sessionStatus() const
{
    const auto& session = store_.session();
    // Empty both without a session and for a session that has no status.
    return session ? session->status : std::nullopt;
}

} // namespace tessary
