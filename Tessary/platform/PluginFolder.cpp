#include "Tessary/platform/PluginFolder.h"

#include "TessaryCore/base/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tessary {

namespace {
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
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

void PluginFolder::setOverride(const QString& folder) { overrideFolder() = folder; }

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

} // namespace tessary
