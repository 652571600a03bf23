/*
 * Finds plug-in bundles on disk and loads the application's own parts. builtInPlugIns picks a
 * folder from the override, the environment or the install layout, while part looks in the install
 * layout's folder directly and is not affected by the override. Both the successes and the
 * failures of part are remembered by name.
 */
#include "Tessary/platform/PluginFolder.h"

#include "TessaryCore/base/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDebug>
#include <QHash>

namespace tessary {

namespace {
// A function-local static, so it is constructed on first use whatever the order of static
// initialisation.
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

std::optional<QString> PluginFolder::builtInPlugIns()
{
    QString folder = overrideFolder();
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TESSARY_PLUGIN_DIR");
    if (folder.isEmpty())
        folder = InstallLayout::pluginFolder();
    // The first non-empty choice is final: if it is not a directory the result is nullopt, and the
    // later choices are not tried.
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

void PluginFolder::setOverride(const QString& folder)
{
    overrideFolder() = folder;
}

std::optional<QString> PluginFolder::bundleLibrary(const QString& folder, const QString& name)
{
    const QDir bundle(folder + QLatin1Char('/') + name + QStringLiteral(".bundle"));
    if (!bundle.exists())
        return std::nullopt;
    const QString library = bundle.filePath(QStringLiteral("lib") + name + QStringLiteral(".so"));
    if (!QFileInfo(library).isFile())
        return std::nullopt;
    return library;
}

QObject* PluginFolder::part(const QString& name)
{
    // Main thread only, like every screen that asks.
    static QHash<QString, QObject*> loaded;
    // A stored null also counts as found, so a failed part is neither retried nor warned about
    // again.
    if (const auto it = loaded.constFind(name); it != loaded.constEnd())
        return *it;
    std::optional<QString> library = bundleLibrary(InstallLayout::pluginFolder(), name);
#ifdef TESSARY_BUILT_PARTS
    if (!library)
        library = bundleLibrary(QStringLiteral(TESSARY_BUILT_PARTS), name);
#endif
    QObject* instance = nullptr;
    if (library) {
        // The loader is never unloaded: the part's code stays mapped for the life of the process.
        auto* loader = new QPluginLoader(*library);
        instance = loader->instance();
        if (!instance)
            qWarning().noquote()
                << QStringLiteral("[Parts] %1 could not be loaded: %2").arg(name, loader->errorString());
    } else {
        qWarning().noquote() << QStringLiteral("[Parts] %1 is not installed.").arg(name);
    }
    loaded.insert(name, instance);
    return instance;
}

} // namespace tessary
