#pragma once

#include <QObject>
#include <QPluginLoader>
#include <QString>

#include <optional>

namespace tessary {

// The application's plug-in folder ("plugins" beside the executable, or TESSARY_PLUGIN_DIR)
// and how a named plug-in bundle in it is opened: "<Name>.bundle/lib<Name>.so".
struct PluginFolder {
    static std::optional<QString> builtInPlugIns();
    // Overrides the folder (tests); an empty text restores the default.
    static void setOverride(const QString& folder);

    // The library inside the bundle, when the bundle exists.
    static std::optional<QString> bundleLibrary(const QString& folder, const QString& name);
};

} // namespace tessary
