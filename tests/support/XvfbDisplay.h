#pragma once

#include "tests/support/Wait.h"

#include <QProcess>
#include <QSize>
#include <QStringList>

#include <optional>

namespace tessary::test {

// Starts Xvfb on a display the server picks itself and says which (-displayfd): a number picked by
// looking for a free lock could be taken by another test's server in the meantime, and the test would
// then drive that one. Returns ":N", or nothing when the server did not come up.
inline std::optional<QString> startXvfb(QProcess& xvfb, QSize screen, const QStringList& extra = {})
{
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start(QStringLiteral("Xvfb"),
               QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")}
                   + extra);
    if (!xvfb.waitForStarted(5000))
        return std::nullopt;
    QByteArray number;
    waitUntil(
        [&] {
            number += xvfb.readAllStandardOutput();
            return number.contains('\n') || xvfb.state() == QProcess::NotRunning;
        },
        20'000);
    if (!number.contains('\n'))
        return std::nullopt;
    return u':' + QString::fromLatin1(number.trimmed());
}

} // namespace tessary::test
