#include "Tessary/features/chat/composer/ui/ConversationCameraPicker.h"

#include <QBuffer>
#include <QCamera>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace tessary {

bool ConversationCameraPicker::isAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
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

ConversationCameraPicker::ConversationCameraPicker(std::function<void(std::optional<QByteArray>)> onCapture,
                                                   QWidget* parent)
    : QDialog(parent), onCapture_(std::move(onCapture))
{
    setWindowTitle(QStringLiteral("Camera"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    preview_ = new QVideoWidget(this);
    preview_->setMinimumSize(480, 360);
    column->addWidget(preview_, 1);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* take = new QPushButton(QStringLiteral("Take Photo"), this);
    take->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(take);
    column->addLayout(buttons);

    session_ = new QMediaCaptureSession(this);
    if (isAvailable()) {
        camera_ = new QCamera(QMediaDevices::defaultVideoInput(), this);
        imageCapture_ = new QImageCapture(this);
        session_->setCamera(camera_);
        session_->setImageCapture(imageCapture_);
        session_->setVideoOutput(preview_);
        connect(imageCapture_, &QImageCapture::imageCaptured, this,
                [this](int, const QImage& photo) { finish(jpeg(photo)); });
        connect(imageCapture_, &QImageCapture::errorOccurred, this, [this] { finish(std::nullopt); });
        camera_->start();
    }
    take->setEnabled(imageCapture_ != nullptr);
    connect(take, &QPushButton::clicked, this, &ConversationCameraPicker::capture);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ConversationCameraPicker::~ConversationCameraPicker()
{
    if (camera_)
        camera_->stop();
}

void ConversationCameraPicker::capture()
{
    if (imageCapture_ && imageCapture_->isReadyForCapture())
        imageCapture_->capture();
}

void ConversationCameraPicker::finish(std::optional<QByteArray> photo)
{
    if (done_)
        return;
    done_ = true;
    if (onCapture_)
        onCapture_(std::move(photo));
    accept();
}

} // namespace tessary
