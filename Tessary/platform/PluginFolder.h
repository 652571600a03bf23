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

    // One of the application's own heavy parts ("<Name>.bundle" in the plug-in folder beside the
    // executable, else where the build put it): loaded the first time it is asked for and kept for
    // the life of the process. Null, said once on the console, when it cannot be loaded.
    static QObject* part(const QString& name);
};

} // namespace tessary
