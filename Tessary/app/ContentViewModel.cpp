/*
 * Decides what the chat root shows: the navigation path, the launcher and at most one presented
 * mini app. Screens and menu commands change these directly, while changes of the app state arrive
 * as reactions that clear layers or open Settings. Most closings pass through setMiniApp, which
 * also settles whether the launcher returns; the reactions that discard a session reset the fields
 * themselves. The surrounding app is reached through Links, whose functions may be left unset, and
 * changed tells the view to read everything again.
 */
#include "Tessary/app/ContentViewModel.h"

#include "Tessary/app/RootFlow.h"

#include <QPointer>

namespace tessary {

ContentViewModel::ContentViewModel(Links links, QObject* parent) : QObject(parent), links_(std::move(links)) { }

namespace {

bool isSupport(const NavigationEntry& entry)
{
    const auto* destination = std::get_if<SettingsDestination>(&entry);
    return destination && *destination == SettingsDestination::support;
}

} // namespace

DesktopMenuCommandSet ContentViewModel::menuCommands() const
{
    // Without a liveVoiceIdle link, voice counts as idle. An empty miniApp_ compares unequal to
    // the settings destination, so settings is false then.
    return RootFlow::contentCommands({
        .liveVoiceIdle = !links_.liveVoiceIdle || links_.liveVoiceIdle(),
        .launchpadOpen = launchpadOpen_,
        .miniApp = miniApp_.has_value(),
        .settings = miniApp_ == NativeConnectorDestination::feature(QStringLiteral("settings")),
        .pagePushed = !path_.isEmpty(),
        .supportOnTop = !path_.isEmpty() && isSupport(path_.last()),
    });
}

void ContentViewModel::appear()
{
    routeRule();
}

// A pending deep link wins and clears all layers. Without one, the settings tab opens Settings
// over the launcher, and any other tab empties the path but leaves the launcher and mini app as
// they are.
void ContentViewModel::routeRule()
{
    if (links_.hasPendingDeepLink && links_.hasPendingDeepLink()) {
        path_.clear();
        setMiniApp(std::nullopt);
        // Has to follow setMiniApp, which may put launchpadOpen_ back to a remembered true.
        launchpadOpen_ = false;
        if (links_.clearPendingDeepLink)
            links_.clearPendingDeepLink();
    } else if (!(links_.settingsTabSelected && links_.settingsTabSelected())) {
        path_.clear();
    } else {
        launchpadOpen_ = true;
        setMiniApp(NativeConnectorDestination::feature(QStringLiteral("settings")));
    }
    emit changed();
}

void ContentViewModel::setPath(QList<PathEntry> path)
{
    path_ = std::move(path);
    // Going back from the last page counts as returning to the chat, so the tab follows.
    if (path_.isEmpty() && links_.selectChatTab)
        links_.selectChatTab();
    emit changed();
}

void ContentViewModel::setLaunchpadOpen(bool open)
{
    launchpadOpen_ = open;
    emit changed();
}

void ContentViewModel::closeActive(bool discard)
{
    if (NativeMiniAppSession* active = sessions_.active())
        sessions_.close(active, discard);
}

void ContentViewModel::setMiniApp(std::optional<NativeConnectorDestination> destination)
{
    // Ends repeated calls too: once a close has emptied miniApp_, a second request to empty it
    // stops here without a signal.
    if (destination == miniApp_)
        return;
    miniApp_ = std::move(destination);
    if (!miniApp_) {
        // The remembered answer is used once and cleared. With none stored, the launcher stays as
        // it was.
        if (const auto after = std::exchange(launchpadAfterClose_, std::nullopt))
            launchpadOpen_ = *after;
        closeActive(false);
        if (links_.selectChatTab)
            links_.selectChatTab();
        emit changed();
        return;
    }
    // Settings is exempt because perform stores the answer just before calling here, and this
    // reset would wipe it.
    if (*miniApp_ != NativeConnectorDestination::feature(QStringLiteral("settings")))
        launchpadAfterClose_.reset();
    NativeMiniAppSession* session = sessions_.session(*miniApp_, links_.token ? links_.token() : std::nullopt);
    if (links_.endTextEditing)
        links_.endTextEditing();
    sessions_.present(session);
    QPointer<NativeMiniAppSessions> registry(&sessions_);
    QPointer<NativeMiniAppSession> weakSession(session);
    QPointer<ContentViewModel> self(this);
    // The session keeps this function, so it holds the model, the registry and the session itself
    // weakly. The registry closes first with the caller's discard choice; setMiniApp alone would
    // close the session with false.
    session->setClose([self, registry, weakSession](bool discard) {
        if (!self)
            return;
        if (self->links_.endTextEditing)
            self->links_.endTextEditing();
        if (registry && weakSession)
            registry->close(weakSession, discard);
        self->setMiniApp(std::nullopt);
    });
    emit changed();
}

void ContentViewModel::openFromChat(const NativeConnectorDestination& destination)
{
    launchpadOpen_ = true;
    setMiniApp(destination);
    emit changed();
}

void ContentViewModel::perform(DesktopMenuCommand command)
{
    // Uses the same set that enables the menu items, so a command that no longer fits the current
    // state is dropped.
    if (!menuCommands().contains(command))
        return;
    switch (command) {
    case DesktopMenuCommand::settings: {
        const NativeConnectorDestination settings = NativeConnectorDestination::feature(QStringLiteral("settings"));
        // From the chat with the launcher closed, false is stored, the launcher is set to true
        // beneath Settings, and closing Settings puts false back. Over another mini app nothing is
        // stored, so the launcher remains open afterwards. With Settings already showing, the
        // earlier answer is kept.
        if (miniApp_ != settings)
            launchpadAfterClose_ = miniApp_ ? std::optional<bool>() : std::optional<bool>(launchpadOpen_);
        launchpadOpen_ = true;
        setMiniApp(settings);
        break;
    }
    case DesktopMenuCommand::chat:
        setPath({});
        launchpadOpen_ = false;
        closePresented(false);
        break;
    case DesktopMenuCommand::apps:
        setPath({});
        launchpadOpen_ = true;
        closePresented(true);
        break;
    case DesktopMenuCommand::dismiss:
        // Unlike chat and apps, this leaves the navigation path alone.
        launchpadOpen_ = false;
        closePresented(false);
        break;
    case DesktopMenuCommand::about: showsDesktopAbout_ = true; break;
    case DesktopMenuCommand::help:
        // A support page already on top is not pushed a second time.
        if (path_.isEmpty() || !isSupport(path_.last()))
            path_.append(SettingsDestination::support);
        // The page shows once the mini app over it has closed, as its own close control closes it.
        if (NativeMiniAppSession* active = miniApp_ ? sessions_.active() : nullptr)
            active->requestClose();
        break;
    default: break;
    }
    emit changed();
}

void ContentViewModel::closePresented(bool launcherAfter)
{
    // The mini app closes as its own close control would, and the chat or the apps show once it has.
    if (NativeMiniAppSession* active = miniApp_ ? sessions_.active() : nullptr) {
        // Stored before the request, so it is in place whenever the close reaches setMiniApp. It
        // is not stored when nothing is presented, which keeps a stale answer from affecting a
        // later close.
        launchpadAfterClose_ = launcherAfter;
        active->requestClose();
    }
}

void ContentViewModel::selectedTabChanged()
{
    routeRule();
}

void ContentViewModel::pendingDeepLinkChanged()
{
    // Also stops the report of the link being cleared, which would otherwise clear the screen
    // again.
    if (!links_.hasPendingDeepLink || !links_.hasPendingDeepLink())
        return;
    closeActive(true);
    path_.clear();
    // Reset directly rather than through setMiniApp, which would close with false and might bring
    // the launcher back.
    miniApp_.reset();
    launchpadAfterClose_.reset();
    launchpadOpen_ = false;
    if (links_.selectChatTab)
        links_.selectChatTab();
    if (links_.clearPendingDeepLink)
        links_.clearPendingDeepLink();
    emit changed();
}

void ContentViewModel::returnToChat()
{
    // Must be worked out first, since the lines below erase what it looks at.
    const bool layerCleared = miniApp_ || !path_.isEmpty();
    miniApp_.reset();
    launchpadAfterClose_.reset();
    launchpadOpen_ = false;
    path_.clear();
    // The cleared mini app and the emptied stack both bring the chat tab forward.
    if (layerCleared && links_.selectChatTab)
        links_.selectChatTab();
    emit changed();
}

void ContentViewModel::connectorReturnVersionChanged()
{
    // returnToChat forgets the mini app without closing its session, so the session is closed
    // beforehand.
    closeActive(true);
    returnToChat();
}

void ContentViewModel::tokenChanged()
{
    // The sessions were made with the old token, so all of them are reset before the layers are
    // cleared.
    sessions_.reset();
    returnToChat();
}

void ContentViewModel::connectionStatusesChanged()
{
    sessions_.trim();
}

void ContentViewModel::memoryWarning()
{
    sessions_.dropInactive();
}

} // namespace tessary
