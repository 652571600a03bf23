#pragma once

#include <QFile>
#include <QString>

namespace tessary::test {

// Whether this process has a shared library whose file name starts with `name` mapped.
inline bool mappedLibrary(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = QByteArray("/") + name;
    return maps.readAll().contains(needle);
}

} // namespace tessary::test
