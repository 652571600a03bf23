#pragma once

#include "Tessary/ui/miniapp/NativeMiniAppSessions.h"
#include "Tessary/ui/navigation/DesktopMenuCommand.h"
#include "TessaryCore/navigation/NavigationEntry.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace tessary {

// The chat root's state: navigation path, launcher, the presented mini app, and how it follows the app state.
class ContentViewModel : public QObject {
    Q_OBJECT
public:
    using PathEntry = NavigationEntry;

    // What the root reads of and does to the app-wide state and live voice.
    struct Links {
        std::function<std::optional<QString>()> token;
        std::function<bool()> settingsTabSelected;
        std::function<bool()> hasPendingDeepLink;
        std::function<void()> clearPendingDeepLink;
        std::function<void()> selectChatTab; // without a conversation reload
        std::function<bool()> liveVoiceIdle;
        std::function<void()> endTextEditing;
    };

    explicit ContentViewModel(Links links, QObject* parent = nullptr);

    const QList<PathEntry>& path() const { return path_; }
    bool launchpadOpen() const { return launchpadOpen_; }
    const std::optional<NativeConnectorDestination>& miniApp() const { return miniApp_; }
    bool showsDesktopAbout() const { return showsDesktopAbout_; }
    NativeMiniAppSessions& sessions() { return sessions_; }
    DesktopMenuCommandSet menuCommands() const;

    // Screen-facing operations.
    void appear();
    void setPath(QList<PathEntry> path);
    void setLaunchpadOpen(bool open);
    void setMiniApp(std::optional<NativeConnectorDestination> destination);
    void openFromChat(const NativeConnectorDestination& destination);
    void dismissAbout()
    {
        showsDesktopAbout_ = false;
        emit changed();
    }
    void perform(DesktopMenuCommand command);

    // Reactions to later changes of the app state.
    void selectedTabChanged();
    void pendingDeepLinkChanged();
    void connectorReturnVersionChanged();
    void tokenChanged();
    void connectionStatusesChanged();
    void memoryWarning();

signals:
    void changed();

private:
    void routeRule();
    void closeActive(bool discard);
    // Asks the presented mini app to close, the launcher or the chat to show after it.
    void closePresented(bool launcherAfter);
    // Clears the mini app, the launcher and the stack, selecting the chat tab when a layer was cleared.
    void returnToChat();

    Links links_;
    NativeMiniAppSessions sessions_;
    QList<PathEntry> path_;
    bool launchpadOpen_ = false;
    std::optional<NativeConnectorDestination> miniApp_;
    // Whether the launcher shows again once the presented mini app closes, when it was opened over
    // another screen (Settings from the chat comes back to the chat).
    std::optional<bool> launchpadAfterClose_;
    bool showsDesktopAbout_ = false;
};

} // namespace tessary
