#pragma once

// The camera as the card scanner sees it: frames as pictures, and the torch, focus and zoom where
// the camera has them. Header-only: the camera plug-in implements it with Qt Multimedia or a
// GStreamer description, and tests with pictures of their own.

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace tessary {

class CameraSource {
public:
    // The most pixels a source picture may hold before anything converts it: the decoding service's
    // budget for a picture decoded whole. A larger one is refused and the camera reported failed.
    static constexpr qint64 maxSourcePixels = 24'000'000;

    struct Events {
        // A frame and its media time in microseconds; on any thread, one after another.
        std::function<void(const QImage& frame, qint64 microseconds)> frame;
        // The camera could not run, or stopped running.
        std::function<void()> failed;
    };

    virtual ~CameraSource() = default;
    virtual void setEvents(Events events) = 0;
    // Chooses the capture size (an empty size: the camera's best) and readies the camera; false
    // when there is none or it cannot be opened.
    virtual bool configure(QSize preferredSize) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

    virtual bool hasTorch() const = 0;
    virtual bool torchOn() const = 0;
    // False when the torch could not be switched.
    virtual bool setTorch(bool on) = 0;
    // Focus and exposure at a point of the picture (0…1 on both axes, from the top left); false when
    // the camera refused.
    virtual bool focus(QPointF point) = 0;
    virtual double zoom() const = 0;
    virtual double minimumZoom() const = 0;
    virtual double maximumZoom() const = 0;
    virtual void setZoom(double factor) = 0;
};

// What the camera plug-in offers.
class CameraSourceFactory {
public:
    virtual ~CameraSourceFactory() = default;
    // For a picture file, that picture, again and again; for any other text, the frames of that
    // GStreamer description (through an appsink); for none, the default camera.
    virtual std::unique_ptr<CameraSource> makeSource(const QString& description) = 0;
};

} // namespace tessary

#define TessaryCameraSourceFactory_iid "com.tessaryhq.Tessary.CardScanCamera/1"
Q_DECLARE_INTERFACE(tessary::CameraSourceFactory, TessaryCameraSourceFactory_iid)
