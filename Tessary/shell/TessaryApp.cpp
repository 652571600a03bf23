#include "Tessary/shell/TessaryApp.h"

#include "Tessary/shell/AppDelegate.h"
#include "Tessary/shell/DesktopNotificationCenter.h"
#include "Tessary/shell/MacWindowHost.h"
#include "Tessary/shell/TessaryWindow.h"
#include "Tessary/shell/ThemeTraitsSource.h"
#include "Tessary/shell/UnixSignalQuit.h"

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
    delegate_ = new AppDelegate(AppDelegateSession{}, std::move(services), this);
    connect(notifications_, &DesktopNotificationCenter::activated, delegate_, &AppDelegate::didReceive);

    window_ = std::make_unique<TessaryWindow>(TessaryWindow::Actions{});
    window_->resize(960, 720);
    delegate_->buildMenu(window_->menuBar());
    windowHost_ = new MacWindowHost(window_.get(), &settings_, this);
    connect(traits_, &ThemeTraitsSource::traitsChanged, window_.get(), [w = window_.get()] { w->update(); });

    delegate_->finishLaunching();
}

TessaryApp::~TessaryApp()
{
    delete windowHost_;
    windowHost_ = nullptr;
}

void TessaryApp::show()
{
    window_->show();
    window_->activateWindow();
}

} // namespace tessary
