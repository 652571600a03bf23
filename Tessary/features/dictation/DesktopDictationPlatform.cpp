// The helper's start-up on a freedesktop session: autostart entries and a detached launch.
#include "Tessary/features/dictation/DesktopGlobalDictation.h"

#include "TessaryCore/base/InstallLayout.h"
#include "TessaryCore/base/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tessary {

namespace {

// Both kinds of entry live in this folder, the helper's and the application's own.
QString autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

// An argument of an Exec line: quoted, with the characters the entry format reserves escaped.
QString execArgument(const QString& path)
{
    // The backslash comes first in the list: escaped later, it would double the backslashes put in
    // front of the other characters. A path /opt/a$b becomes "/opt/a\$b", quotes included.
    QString escaped = path;
    for (const QChar c : {u'\\', u'"', u'`', u'$'})
        escaped.replace(c, QStringLiteral("\\") + c);
    return u'"' + escaped + u'"';
}

bool writeEntry(const QString& file, const QString& name, const QString& executable)
{
    if (!QDir().mkpath(autostartFolder()))
        return false;
    // Both values go into one arg call, which fills the two places in a single pass, so a path
    // that itself holds %1 is left as it is.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(name, execArgument(executable));
    return PrivateFiles::write(autostartFolder() + u'/' + file, entry.toUtf8());
}

} // namespace

DesktopDictationPlatform DesktopDictationPlatform::system(QSettings* settings)
{
    // The lambdas below capture paths by value, so they work after this call returns and keep the
    // helper path read here. Null settings or an empty setting select the installed helper.
    DesktopDictationPlatform p;
    const QString configured =
        settings ? settings->value(QStringLiteral("dictation/helperPath")).toString() : QString();
    const QString helper = configured.isEmpty() ? InstallLayout::helper(QStringLiteral("quibb-dictation")) : configured;
    const QString helperEntry = QStringLiteral("com.tessaryhq.ios.dictation.desktop");
    // The application's own id; the name earlier versions wrote still counts, and goes when the item is set.
    const QString appEntry = QStringLiteral("com.tessaryhq.Tessary.desktop");
    const QString earlierAppEntry = QStringLiteral("com.tessaryhq.ios.desktop");
    p.helperExecutable = helper;
    p.socketPath = DictationSocket::path();
    // Status is read from the disk on each call. A helper that is missing or not executable
    // outweighs an existing entry, and enabled means the entry file is there, not that the helper
    // runs.
    p.helperStatus = [helper, helperEntry] {
        if (!QFileInfo(helper).isExecutable())
            return AgentStatus::notFound;
        return QFileInfo::exists(autostartFolder() + u'/' + helperEntry) ? AgentStatus::enabled
                                                                         : AgentStatus::notRegistered;
    };
    p.registerHelper = [helper, helperEntry] {
        return QFileInfo(helper).isExecutable() && writeEntry(helperEntry, QStringLiteral("Quibb Dictation"), helper);
    };
    p.loginItemEnabled = [appEntry, earlierAppEntry] {
        return QFileInfo::exists(autostartFolder() + u'/' + appEntry)
               || QFileInfo::exists(autostartFolder() + u'/' + earlierAppEntry);
    };
    // The earlier entry goes first in both directions. Left behind, it would keep loginItemEnabled
    // true after switching off, so failing to remove it ends the call before the current entry is
    // touched.
    p.setLoginItem = [appEntry, earlierAppEntry](bool on) {
        const QString earlier = autostartFolder() + u'/' + earlierAppEntry;
        if (QFileInfo::exists(earlier) && !QFile::remove(earlier))
            return false;
        const QString path = autostartFolder() + u'/' + appEntry;
        // Switching off also succeeds when there is nothing to remove.
        if (!on)
            return !QFileInfo::exists(path) || QFile::remove(path);
        return writeEntry(appEntry, QStringLiteral("Quibb"), QCoreApplication::applicationFilePath());
    };
    p.launchHelper = [helper] { return QProcess::startDetached(helper, {}); };
    return p;
}

} // namespace tessary
