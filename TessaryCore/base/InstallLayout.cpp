/*
 * Finds helpers, executables and plug-ins starting from the folder of the running program. Each
 * lookup tries that folder first and then the installed one, which is reached by a relative path
 * compiled in. When neither holds the wanted file or folder, the path beside the program is
 * returned, so a result is no proof that something is there.
 */
#include "TessaryCore/base/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Relative paths between the install folders, from the build's configuration.
#ifndef TESSARY_BIN_TO_HELPERS
#define TESSARY_BIN_TO_HELPERS "../libexec/tessary"
#endif
#ifndef TESSARY_BIN_TO_PLUGINS
#define TESSARY_BIN_TO_PLUGINS "../lib/tessary"
#endif
#ifndef TESSARY_HELPERS_TO_BIN
#define TESSARY_HELPERS_TO_BIN "../../bin"
#endif
#ifndef TESSARY_HELPERS_TO_PLUGINS
#define TESSARY_HELPERS_TO_PLUGINS "../../lib/tessary"
#endif
#ifndef TESSARY_HELPERS_FOLDER
#define TESSARY_HELPERS_FOLDER "libexec/tessary"
#endif

namespace tessary::InstallLayout {

namespace {

QString runningFolder()
{
    // Qt can tell the program's folder only while an application object exists.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString joined(const QString& folder, const char* relative)
{
    // The ".." parts are folded as text: "/opt/t/bin" with "../libexec/tessary" gives
    // "/opt/t/libexec/tessary".
    return QDir::cleanPath(folder + u'/' + QLatin1String(relative));
}

QString besideOrElse(const QString& name, const QString& elsewhere)
{
    const QString beside = runningFolder() + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString installed = elsewhere + u'/' + name;
    // The installed path is returned only when it can be run.
    return QFileInfo(installed).isExecutable() ? installed : beside;
}

} // namespace

QString installedHelpers(const QString& programFolder)
{
    return joined(programFolder, TESSARY_BIN_TO_HELPERS);
}
QString installedPrograms(const QString& programFolder)
{
    return joined(programFolder, TESSARY_HELPERS_TO_BIN);
}
QString installedPlugins(const QString& programFolder)
{
    // A helper (the dictation program loads the browser engine) sees the plug-ins from its own folder.
    const bool helper = QDir::cleanPath(programFolder).endsWith(u'/' + QLatin1String(TESSARY_HELPERS_FOLDER));
    // A helper sits two folders deep and a program of bin one, so the way to the same plug-in
    // folder differs.
    return joined(programFolder, helper ? TESSARY_HELPERS_TO_PLUGINS : TESSARY_BIN_TO_PLUGINS);
}

QString helper(const QString& name)
{
    return besideOrElse(name, installedHelpers(runningFolder()));
}

QString program(const QString& name)
{
    return besideOrElse(name, installedPrograms(runningFolder()));
}

QString pluginFolder()
{
    const QString beside = runningFolder() + QStringLiteral("/plugins");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = installedPlugins(runningFolder());
    return QFileInfo(installed).isDir() ? installed : beside;
}

} // namespace tessary::InstallLayout
