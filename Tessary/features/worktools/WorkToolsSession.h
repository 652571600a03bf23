#pragma once

#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "TessaryCore/worktools/WorkToolClients.h"

#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

// What every work-tool screen of one mini app shares besides the account and the hand-off: the
// three clients, the URL opener and the connection page.
class WorkToolsSession : public MiniAppSession {
    Q_OBJECT
public:
    struct Services {
        MondayClient* monday = nullptr;
        LinearClient* linear = nullptr;
        GitHubClient* github = nullptr;
        Ask onAsk;
        // The page that manages a provider's connection ("monday", "linear", "github").
        std::function<QWidget*(const QString& provider, QWidget* parent)> connectionPage;
        // Opens a checked address; the desktop's URL opener unless replaced.
        std::function<void(const QUrl&)> openURL;
    };

    WorkToolsSession(std::optional<QString> token, Services services, QObject* parent = nullptr);

    MondayClient& monday() const { return *services_.monday; }
    LinearClient& linear() const { return *services_.linear; }
    GitHubClient& github() const { return *services_.github; }
    void open(const QUrl& url) const;
    QWidget* connectionPage(const QString& provider, QWidget* parent) const;

private:
    Services services_;
};

} // namespace tessary
