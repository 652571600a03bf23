/*
 * Checks for a camera, hands the media part's capture sheet a callback, and turns the photo that
 * comes back into JPEG bytes.
 */
#include "Tessary/features/chat/composer/ui/ConversationCameraPicker.h"

#include "Tessary/platform/CameraPresence.h"
#include "Tessary/platform/MediaPart.h"
#include "Tessary/ui/kit/KitKeyboardReturn.h"

#include <QBuffer>
#include <QDialog>
#include <QImageWriter>

namespace tessary {

bool ConversationCameraPicker::isAvailable()
{
    return CameraPresence::available();
}

std::optional<QByteArray> ConversationCameraPicker::jpeg(const QImage& photo)
{
    if (photo.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (!writer.write(photo))
        return std::nullopt;
    return bytes;
}

QDialog* ConversationCameraPicker::open(std::function<void(std::optional<QByteArray>)> onCapture, QWidget* parent)
{
    MediaPart* media = MediaPart::shared();
    // A null return here means no sheet was opened, and onCapture will never be called.
    if (!media)
        return nullptr;
    QDialog* sheet = media->cameraSheet(
        [onCapture = std::move(onCapture)](std::optional<QImage> photo) {
            // A sheet that reports no photo and a photo that fails to encode look the same to the
            // receiver: both arrive as nothing.
            if (onCapture)
                onCapture(photo ? jpeg(*photo) : std::nullopt);
        },
        parent);
    KitKeyboardReturn::watch(sheet);
    sheet->open();
    return sheet;
}

} // namespace tessary
