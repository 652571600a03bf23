/*
 * Looks for a camera by opening each video node in the folder and asking the driver what it can
 * do, stopping at the first that captures. Nodes that cannot be opened or queried are skipped, so
 * a camera this user may not open counts as absent.
 */
#include "Tessary/platform/CameraPresence.h"

#include <QDir>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tessary::CameraPresence {

bool available(const QString& deviceFolder)
{
    // QDir lists device nodes only when System is given.
    const QStringList devices = QDir(deviceFolder).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString& name : devices) {
        const QByteArray path = QFile::encodeName(deviceFolder + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability capability{};
        const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
        ::close(fd);
        if (!queried)
            continue;
        // A node of a device that captures may itself only carry metadata: its own capabilities decide.
        const quint32 caps =
            (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        // Drivers with multi-planar buffers report a flag of their own, so either one counts.
        if (caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))
            return true;
    }
    return false;
}

} // namespace tessary::CameraPresence
