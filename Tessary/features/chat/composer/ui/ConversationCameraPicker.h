#pragma once

#include <QByteArray>
#include <QDialog>

#include <functional>
#include <optional>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoWidget;

namespace tessary {

// The camera sheet: a live preview, "Take Photo" and "Cancel". A photo reaches `onCapture` once
// as a JPEG at full quality (or nothing when it could not be encoded) and the sheet closes;
// cancelling only closes it.
class ConversationCameraPicker : public QDialog {
    Q_OBJECT
public:
    ConversationCameraPicker(std::function<void(std::optional<QByteArray>)> onCapture, QWidget* parent = nullptr);
    ~ConversationCameraPicker() override;

    // Whether the computer has a camera at all; without one the camera action is unavailable.
    static bool isAvailable();
    // The JPEG of a captured picture, or nothing.
    static std::optional<QByteArray> jpeg(const QImage& photo);

    void capture();

private:
    void finish(std::optional<QByteArray> photo);

    std::function<void(std::optional<QByteArray>)> onCapture_;
    QMediaCaptureSession* session_ = nullptr;
    QCamera* camera_ = nullptr;
    QImageCapture* imageCapture_ = nullptr;
    QVideoWidget* preview_ = nullptr;
    bool done_ = false;
};

} // namespace tessary
