#pragma once

#include <QString>

namespace tessary::InstallLayout {

// Where the programs and plug-ins of the application are. A build tree keeps the helpers beside
// the executable and the plug-ins in "plugins" beside it; an installed tree keeps executables in
// bin, helpers in libexec/tessary and plug-ins in lib/tessary (as configured at build time, relative
// to the running program, so the tree can be moved).

// A helper program (the dictation program, the PDF renderer, the companion): beside the running
// program when it is there, else in the installed helpers' folder.
QString helper(const QString& name);

// One of the executables of bin, seen from a helper: beside it, else in the installed bin folder.
QString program(const QString& name);

// The folder of the plug-in bundles: "plugins" beside the running program, else the installed one.
QString pluginFolder();

// The three folders of an installed tree, as seen from a program in `programFolder` (bin or the helpers' folder).
QString installedHelpers(const QString& programFolder);
QString installedPrograms(const QString& programFolder);
QString installedPlugins(const QString& programFolder);

} // namespace tessary::InstallLayout
