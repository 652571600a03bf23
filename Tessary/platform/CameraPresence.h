#pragma once

#include <QString>

namespace tessary {

// Whether the computer has a camera, read from the video devices the kernel lists (a device that
// captures video), without starting any media framework. Cheap enough to ask each time it matters.
namespace CameraPresence {

bool available(const QString& deviceFolder = QStringLiteral("/dev"));

} // namespace CameraPresence

} // namespace tessary
