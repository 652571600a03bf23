#include "Tessary/features/notes/NotesSession.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"

#include <QPointer>

namespace tessary {

NotesSession::NotesSession(std::optional<QString> token, Services services, QObject* parent)
    : QObject(parent), token_(std::move(token)), services_(std::move(services)), appState_(services_.appState)
{
}

void NotesSession::setToken(std::optional<QString> token)
{
    if (token == token_)
        return;
    token_ = std::move(token);
    emit tokenChanged();
}

NotesTokenSource NotesSession::tokens() const
{
    const QPointer<const NotesSession> self(this);
    return [self]() -> std::optional<QString> { return self ? self->token_ : std::nullopt; };
}

Clock& NotesSession::clock() const
{
    return services_.clock ? *services_.clock : Clock::system();
}

ConnectorArtworkCache& NotesSession::icons() const
{
    return services_.icons ? *services_.icons : sharedIcons();
}

ConnectorArtworkCache& NotesSession::sharedIcons()
{
    static ConnectorArtworkCache* cache =
        new ConnectorArtworkCache(ConnectorArtworkCache::Limits{512 * 1024, std::chrono::milliseconds(10000), true});
    return *cache;
}

AppState* NotesSession::appState() const
{
    return static_cast<AppState*>(appState_.data());
}

QString NotesSession::assistantName() const
{
    return tessary::assistantName(appState());
}

void NotesSession::ask(const QuibbHandoff& handoff) const
{
    if (services_.onAsk)
        services_.onAsk(handoff);
}

void NotesSession::open(const QUrl& url) const
{
    if (services_.openURL)
        services_.openURL(url);
    else
        URLOpener::open(url);
}

} // namespace tessary
