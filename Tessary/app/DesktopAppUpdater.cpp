#include "Tessary/app/DesktopAppUpdater.h"

#include "Tessary/app/AppLog.h"
#include "Tessary/platform/PluginFolder.h"

#include <QDir>

namespace tessary {

DesktopAppUpdater& DesktopAppUpdater::shared()
{
    static DesktopAppUpdater instance;
    return instance;
}

namespace {

void reportFailure()
{
    qCInfo(lcApp).noquote() << QStringLiteral("[Desktop Updates] Could not load the updater plug-in.");
}

} // namespace

void DesktopAppUpdater::start()
{
    if (started_)
        return reportFailure();
    started_ = true;
}

QuibbUpdaterBridge* DesktopAppUpdater::bridge()
{
    if (started_ && !tried_) {
        tried_ = true;
        load();
    }
    return bridge_;
}

void DesktopAppUpdater::load()
{
    const auto folder = PluginFolder::builtInPlugIns();
    // Builds for this desktop ship no updater: without its bundle nothing is wrong, so nothing is said.
    if (!folder || !QDir(*folder).exists(QStringLiteral("QuibbUpdater.bundle")))
        return;
    const auto library = PluginFolder::bundleLibrary(*folder, QStringLiteral("QuibbUpdater"));
    if (!library)
        return reportFailure();
    auto loader = std::make_unique<QPluginLoader>(*library);
    QObject* instance = loader->instance();
    if (!instance)
        return reportFailure();
    auto* bridge = qobject_cast<QuibbUpdaterBridge*>(instance);
    if (!bridge) {
        loader->unload();
        return reportFailure();
    }
    // The plug-in's code stays loaded for the life of the process.
    loader_ = std::move(loader);
    bridge_ = bridge;
    bridge_->startUpdater();
}

} // namespace tessary
