/*
 * Builds the application's objects in dependency order: signal handling, theme traits and
 * notifications, then the delegate with its service callbacks, then the window, its menu and its
 * host. Launching finishes last, when the delegate has its menu and the window its theme. The
 * static helpers keep no state: they turn phase changes, session values and links into plain
 * results.
 */
#include "Tessary/shell/TessaryApp.h"

#include "Tessary/shell/AppDelegate.h"
#include "Tessary/shell/DesktopNotificationCenter.h"
#include "Tessary/shell/MacWindowHost.h"
#include "Tessary/shell/TessaryWindow.h"
#include "Tessary/shell/ThemeTraitsSource.h"
#include "Tessary/shell/UnixSignalQuit.h"
#include "Tessary/platform/KeychainStore.h"
#include "TessaryCore/foundation/AppEnvironment.h"
#include "TessaryCore/foundation/DeepLinkRouter.h"

#include <QApplication>
#include <QMenuBar>

namespace tessary {

TessaryApp::TessaryApp(QObject* parent) : QObject(parent)
{
    // SIGTERM and SIGINT end the event loop, so the window saves its size and everything unwinds.
    signals_ = new UnixSignalQuit(this);

    traits_ = new ThemeTraitsSource(QDBusConnection::sessionBus(), this);
    traits_->start();

    notifications_ = new DesktopNotificationCenter(QDBusConnection::sessionBus(), this);
    AppDelegateServices services;
    services.removeAllDeliveredNotifications = [n = notifications_] { n->removeAllDelivered(); };
    services.productionBaseURL = QString::fromLatin1(AppEnvironment::productionBaseURL);
    services.readSecret = [](const QString& account) { return KeychainStore().string(account); };
    // A refused write leaves the earlier binding; the next reconciliation deals with it.
    services.writeSecret = [](const QString& account, const QString& value) { (void)KeychainStore().set(value, account); };
    services.deleteSecret = [](const QString& account) { KeychainStore().deleteKey(account); };
    // The outer optional is empty when the link cannot be parsed. A parsed link gives a filled
    // outer optional whose inner value may still be empty, when the link names no side chat.
    services.chatTarget = [](const QUrl& url) -> std::optional<std::optional<QUuid>> {
        const auto link = DeepLinkRouter::parse(url);
        if (!link)
            return std::nullopt;
        return link->sideChatID();
    };
    delegate_ = new AppDelegate(AppDelegateSession{}, std::move(services), this);
    connect(notifications_, &DesktopNotificationCenter::activated, delegate_, &AppDelegate::didReceive);

    window_ = std::make_unique<TessaryWindow>(TessaryWindow::Actions{});
    window_->resize(960, 720);
    delegate_->buildMenu(window_->menuBar());
    windowHost_ = new MacWindowHost(window_.get(), &settings_, this);
    connect(traits_, &ThemeTraitsSource::traitsChanged, window_.get(), &TessaryWindow::themeChanged);
    // The traits source was started before this connection existed, so the window is brought up to
    // date once by hand.
    window_->themeChanged();

    delegate_->finishLaunching();
}

TessaryApp::PhaseReactions TessaryApp::reactionsTo(Phase from, Phase to)
{
    PhaseReactions r;
    // Leaving the active phase counts whatever comes next: active to background sets this and
    // stampBackground, while background to active sets only becameActive.
    r.reloadHomeWidget = from == Phase::active && to != Phase::active;
    r.stampBackground = to == Phase::background;
    r.becameActive = to == Phase::active;
    return r;
}

QStringList TessaryApp::dictationBindingKey(const std::optional<QString>& token, const std::optional<QUuid>& userID,
                                            std::optional<bool> accessAllowed, bool hasCompletedOnboarding)
{
    // An unknown access state and a refused one both read "false", so moving between them leaves
    // the key unchanged.
    return {token.value_or(QString()), userID ? userID->toString(QUuid::WithoutBraces).toUpper() : QString(),
            accessAllowed == std::optional<bool>(true) ? QStringLiteral("true") : QStringLiteral("false"),
            hasCompletedOnboarding ? QStringLiteral("true") : QStringLiteral("false")};
}

QString TessaryApp::accountSyncKey(const std::optional<QString>& token, const std::optional<QUuid>& userID)
{
    // The key carries a hash in place of the token itself. Without token and user it is "0-".
    const size_t hash = token ? qHash(*token) : 0;
    return QString::number(hash) + QLatin1Char('-')
           + (userID ? userID->toString(QUuid::WithoutBraces).toUpper() : QString());
}

bool TessaryApp::claimedByDictation(const QUrl& url)
{
    // Scheme and host are compared without regard to case; path and query play no part.
    return url.scheme().compare(QStringLiteral("tessaryhq"), Qt::CaseInsensitive) == 0
           && url.host().compare(QStringLiteral("quillet"), Qt::CaseInsensitive) == 0;
}

TessaryApp::~TessaryApp()
{
    // The host holds pointers to window_ and settings_. Left to QObject's child clean-up it would
    // be deleted after those members are gone, so it goes first here.
    delete windowHost_;
    windowHost_ = nullptr;
}

void TessaryApp::show()
{
    window_->show();
    window_->activateWindow();
}

} // namespace tessary
