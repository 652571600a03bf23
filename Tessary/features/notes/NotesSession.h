#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/connectors/ConnectionsClient.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class AppState;
class ConnectorArtworkCache;

// What every screen of one notes or tasks mini app shares: the session token and its changes, the
// clients, the hand-off to the chat, the URL opener, the clock of its pauses and the icon cache.
class NotesSession : public QObject {
    Q_OBJECT
public:
    struct Services {
        ConnectionsClient* connections = nullptr;
        GranolaClient* granola = nullptr;
        TodoistClient* todoist = nullptr;
        NotionClient* notion = nullptr;
        std::function<void(const QuibbHandoff&)> onAsk;
        // Opens a checked address; the desktop's URL opener unless replaced.
        std::function<void(const QUrl&)> openURL;
        Clock* clock = nullptr;
        // Page icons of Notion; the shared one unless replaced.
        ConnectorArtworkCache* icons = nullptr;
        // Names the assistant on the ask buttons and the Notion header; none in tests.
        AppState* appState = nullptr;
    };

    NotesSession(std::optional<QString> token, Services services, QObject* parent = nullptr);

    const std::optional<QString>& token() const { return token_; }
    void setToken(std::optional<QString> token);
    // The token as it is now, for loads that compare it after their answer.
    NotesTokenSource tokens() const;

    ConnectionsClient& connections() const { return *services_.connections; }
    GranolaClient& granola() const { return *services_.granola; }
    TodoistClient& todoist() const { return *services_.todoist; }
    NotionClient& notion() const { return *services_.notion; }
    Clock& clock() const;
    ConnectorArtworkCache& icons() const;
    AppState* appState() const;
    QString assistantName() const;
    void ask(const QuibbHandoff& handoff) const;
    void open(const QUrl& url) const;

    // The cache of Notion's page icons: web addresses only, 512 KiB and 10 seconds each.
    static ConnectorArtworkCache& sharedIcons();

signals:
    void tokenChanged();

private:
    std::optional<QString> token_;
    Services services_;
    QPointer<QObject> appState_;
};

} // namespace tessary
