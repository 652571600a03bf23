#pragma once

#include <QString>
#include <QStringView>

namespace tessary {

// The one rule for turning a name from outside (a server's file name) into the name of a file
// we write: its last path component, trailing slashes ignored. A name that would leave its
// folder or name no file — empty, ".", "..", or holding a NUL — becomes `fallback`.
QString safeFileName(QStringView name, const QString& fallback = QStringLiteral("download"));

} // namespace tessary
