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

void DesktopAppUpdater::start()
{
    const auto fail = [] { qCInfo(lcApp).noquote() << QStringLiteral("[Desktop Updates] Could not load the updater plug-in."); };
    if (bridge_)
        return fail();
    const auto folder = PluginFolder::builtInPlugIns();
    // Builds for this desktop ship no updater: without its bundle nothing is wrong, so nothing is said.
    if (!folder || !QDir(*folder).exists(QStringLiteral("QuibbUpdater.bundle")))
        return;
    const auto library = PluginFolder::bundleLibrary(*folder, QStringLiteral("QuibbUpdater"));
    if (!library)
        return fail();
    auto loader = std::make_unique<QPluginLoader>(*library);
    QObject* instance = loader->instance();
    if (!instance)
        return fail();
    auto* bridge = qobject_cast<QuibbUpdaterBridge*>(instance);
    if (!bridge) {
        loader->unload();
        return fail();
    }
    // The plug-in's code stays loaded for the life of the process.
    loader_ = std::move(loader);
    bridge_ = bridge;
    bridge_->startUpdater();
}

} // namespace tessary
