#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace tessary {

// The camera sheet of the media part: a live preview, "Take Photo" and "Cancel". A photo reaches
// `onCapture` once as a JPEG at full quality (or nothing when it could not be taken or encoded) and
// the sheet closes; cancelling only closes it.
struct ConversationCameraPicker {
    // Whether the computer has a camera at all; without one the camera action is unavailable.
    static bool isAvailable();
    // The JPEG of a captured picture, or nothing.
    static std::optional<QByteArray> jpeg(const QImage& photo);
    // The sheet, opened; null when the media part cannot be loaded.
    static QDialog* open(std::function<void(std::optional<QByteArray>)> onCapture, QWidget* parent);
};

} // namespace tessary
