#pragma once

#include <QByteArrayView>
#include <QString>

namespace tessary::PrivateFiles {

// Makes `path` a folder only this user can enter (0700). A folder already there is taken only
// when it is a real folder (no link) of this user that nobody else may enter; anything else
// fails, so a folder planted in a shared temporary directory is never used.
bool makeFolder(const QString& path);

// Writes the bytes atomically as a file only this user may read or write (0600).
bool write(const QString& path, QByteArrayView bytes);

} // namespace tessary::PrivateFiles
