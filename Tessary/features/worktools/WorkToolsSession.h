#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/worktools/WorkToolClients.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class AppState;

// What every work-tool screen of one mini app shares: the session token (and its changes), the
// three clients, the hand-off to the chat, the URL opener and the connection page.
class WorkToolsSession : public QObject {
    Q_OBJECT
public:
    struct Services {
        MondayClient* monday = nullptr;
        LinearClient* linear = nullptr;
        GitHubClient* github = nullptr;
        std::function<void(const QuibbHandoff&)> onAsk;
        // The page that manages a provider's connection ("monday", "linear", "github").
        std::function<QWidget*(const QString& provider, QWidget* parent)> connectionPage;
        // Opens a checked address; the desktop's URL opener unless replaced.
        std::function<void(const QUrl&)> openURL;
        // Names the assistant on the ask buttons; none in tests.
        AppState* appState = nullptr;
    };

    WorkToolsSession(std::optional<QString> token, Services services, QObject* parent = nullptr);

    const std::optional<QString>& token() const { return token_; }
    QString tokenText() const { return token_.value_or(QString()); }
    void setToken(std::optional<QString> token);

    MondayClient& monday() const { return *services_.monday; }
    LinearClient& linear() const { return *services_.linear; }
    GitHubClient& github() const { return *services_.github; }
    void ask(const QuibbHandoff& handoff) const;
    void open(const QUrl& url) const;
    QWidget* connectionPage(const QString& provider, QWidget* parent) const;
    AppState* appState() const { return services_.appState; }

signals:
    void tokenChanged();

private:
    std::optional<QString> token_;
    Services services_;
};

} // namespace tessary
