/*
 * Finds the updater plug-in's library, loads it, casts its root object to the bridge interface and
 * starts it. A missing folder, missing library, failed load or wrong interface logs the same
 * console line and leaves bridge_ unset.
 */
#include "Tessary/shell/MacAppUpdater.h"

#include "Tessary/shell/ConsoleLog.h"
#include "Tessary/shell/PluginFolder.h"

namespace tessary {

MacAppUpdater& MacAppUpdater::shared()
{
    static MacAppUpdater instance;
    return instance;
}

void MacAppUpdater::start()
{
    const auto fail = [] { ConsoleLog::line(QStringLiteral("[Mac Updates] Could not load the updater plug-in.")); };
    // A call after a successful start ends here, so the running bridge is neither replaced nor
    // started twice.
    if (bridge_)
        return fail();
    const auto folder = PluginFolder::builtInPlugIns();
    if (!folder)
        return fail();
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
