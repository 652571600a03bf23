/*
 * Holds the account token and assistant name, signalling only real changes, and passes questions
 * to a callback that may be empty.
 */
#include "Tessary/ui/miniapp/MiniAppSession.h"

#include <QPointer>

namespace tessary {

MiniAppSession::MiniAppSession(std::optional<QString> token, Ask onAsk, QObject* parent)
    : QObject(parent), token_(std::move(token)), onAsk_(std::move(onAsk))
{
}

void MiniAppSession::setToken(std::optional<QString> token)
{
    // A missing token and an empty one differ here, so moving between them still signals, although
    // tokenText() reads the same for both.
    if (token == token_)
        return;
    token_ = std::move(token);
    emit tokenChanged();
}

MiniAppSession::Tokens MiniAppSession::tokens() const
{
    const QPointer<const MiniAppSession> self(this);
    return [self]() -> std::optional<QString> { return self ? self->token_ : std::nullopt; };
}

void MiniAppSession::ask(const QuibbHandoff& handoff) const
{
    if (onAsk_)
        onAsk_(handoff);
}

void MiniAppSession::setAssistantName(QString name)
{
    if (name == assistantName_)
        return;
    assistantName_ = std::move(name);
    emit assistantNameChanged();
}

} // namespace tessary
