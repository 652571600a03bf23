#pragma once

#include <QString>
#include <QStringView>

// The desktop's portal on the session bus: the names every caller of it uses.
namespace tessary::DesktopPortal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Where the portal answers a request made with `token`: the portal names it after the caller's
// unique name on the bus (":1.42") and the token.
inline QString requestPath(QStringView uniqueName, QStringView token)
{
    QString sender = uniqueName.mid(1).toString();
    sender.replace(u'.', u'_');
    return path + QStringLiteral("/request/%1/%2").arg(sender, token);
}

} // namespace tessary::DesktopPortal
