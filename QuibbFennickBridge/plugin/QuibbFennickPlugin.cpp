// The root object of the companion plug-in the application loads: the bridge, running the companion
// that ships in the plug-in's own bundle folder.
#include "QuibbFennickBridge/bridge/FennickBridgePlugin.h"
#include "TessaryCore/base/InstallLayout.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace {

// The bundle folder is the one that holds this library.
QString bundleFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&bundleFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace

class QuibbFennickPlugin : public tessary::FennickBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuibbFennickBridge_iid)
    Q_INTERFACES(tessary::QuibbFennickBridge)
public:
    QuibbFennickPlugin() : FennickBridgePlugin(Options{companion()}) { }

private:
    // In the bundle in a build tree, with the other helpers in an installed one.
    static QString companion()
    {
        const QString inBundle = bundleFolder() + QStringLiteral("/QuibbCompanion");
        return QFileInfo(inBundle).isExecutable() ? inBundle
                                                  : tessary::InstallLayout::helper(QStringLiteral("QuibbCompanion"));
    }
};

#include "QuibbFennickPlugin.moc"
