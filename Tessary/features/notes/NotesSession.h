#pragma once

#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/connectors/ConnectionsClient.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

class ConnectorArtworkCache;

// What every screen of one notes or tasks mini app shares beyond the account and the hand-off:
// the clients, the URL opener, the clock of its pauses and the icon cache.
class NotesSession : public MiniAppSession {
    Q_OBJECT
public:
    struct Services {
        ConnectionsClient* connections = nullptr;
        GranolaClient* granola = nullptr;
        TodoistClient* todoist = nullptr;
        NotionClient* notion = nullptr;
        Ask onAsk;
        // Opens a checked address; the desktop's URL opener unless replaced.
        std::function<void(const QUrl&)> openURL;
        Clock* clock = nullptr;
        // Page icons of Notion; the shared one unless replaced.
        ConnectorArtworkCache* icons = nullptr;
    };

    NotesSession(std::optional<QString> token, Services services, QObject* parent = nullptr);

    ConnectionsClient& connections() const { return *services_.connections; }
    GranolaClient& granola() const { return *services_.granola; }
    TodoistClient& todoist() const { return *services_.todoist; }
    NotionClient& notion() const { return *services_.notion; }
    Clock& clock() const;
    ConnectorArtworkCache& icons() const;
    void open(const QUrl& url) const;

    // The cache of Notion's page icons: web addresses only, 512 KiB and 10 seconds each.
    static ConnectorArtworkCache& sharedIcons();

private:
    Services services_;
};

} // namespace tessary
