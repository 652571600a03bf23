/*
 * Falls back to the system clock, the shared icon cache and the desktop opener wherever the
 * services handed in leave one out.
 */
#include "Tessary/features/notes/NotesSession.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"

namespace tessary {

NotesSession::NotesSession(std::optional<QString> token, Services services, QObject* parent)
    : MiniAppSession(std::move(token), services.onAsk, parent), services_(std::move(services))
{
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
    // Created on first use and never deleted, so no destructor runs for it at exit while something
    // may still refer to it.
    static ConnectorArtworkCache* cache =
        new ConnectorArtworkCache(ConnectorArtworkCache::Limits{512 * 1024, std::chrono::milliseconds(10000), true});
    return *cache;
}

void NotesSession::open(const QUrl& url) const
{
    if (services_.openURL)
        services_.openURL(url);
    else
        URLOpener::open(url);
}

} // namespace tessary
