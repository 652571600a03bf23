#pragma once

#include "CardScanKit/CameraService/CameraSource.h"
#include "CardScanKit/CameraService/TextRecognizer.h"
#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"
#include "CardScanKit/CardScanCore/CardTextExtraction.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace tessary {

// Runs the camera for the scanner and turns its frames into recognised lines: one frame in work at
// a time, at most one every `analysisInterval`, each recognised off the window's thread. Reports
// lines, status messages, the torch and its availability on the main thread. Nothing it sees is
// kept beyond the picture on screen.
class CameraService : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool)> availability; // the camera has a torch; once, after configuration
        std::function<void(bool)> torch; // the torch is now on or off
        std::function<void(const std::vector<OCRLine>& lines, int width, int height)> frame;
        std::function<void(ScannerMessage message, bool warning)> status;
    };
    using SourceMaker = std::function<std::unique_ptr<CameraSource>()>;

    // The longer side of a frame handed to recognition at most; the fast level halves it first.
    static constexpr int maximumRecognitionSide = 2048;
    // The longer side of the picture kept for the screen.
    static constexpr int maximumPreviewSide = 1280;

    CameraService(CardScannerConfiguration configuration, Callbacks callbacks, SourceMaker makeSource,
                  std::unique_ptr<TextRecognizer> recognizer, QObject* parent = nullptr);
    ~CameraService() override;

    // Configures the camera on first use and starts it; ends with `ready`, or `cameraUnavailable`
    // as a warning. Linux asks no permission, so `permissionDenied` never comes.
    QCoro::Task<> start();
    // Stops frame delivery at once, then the camera, and switches the torch off.
    void stop();
    void toggleTorch();
    // A tap on the preview, in its own coordinates.
    void focus(QPointF point, QSizeF previewSize);
    void zoom(double step);

    // Where on the preview text is kept (the padded guide): recognition reads the band of the picture
    // across it (recognitionRegion), which the recogniser reads far better than the whole scene, and
    // the lines' boxes come back in the whole picture's terms. An empty area reads the whole picture.
    void setAnalysisArea(QSizeF previewSize, QRectF area);
    // A frame of the camera, from any thread.
    void acceptFrame(const QImage& frame);
    // The latest picture, for the screen; null before the first frame.
    QImage picture() const;
    // Seconds of the clock that throttles analysis (monotonic by default).
    void setClock(std::function<double()> now) { now_ = std::move(now); }
    bool accepting() const;

    // The frame recognition gets: at most the maximum side, halved at the fast level, 8-bit grey.
    static QImage prepared(const QImage& frame, RecognitionLevel level);
    // The point of the picture under a point of a preview that fills its area (cropping the picture).
    static QPointF pictureFraction(QPointF point, QSizeF previewSize, QSize pictureSize);
    // The pixels of the picture under an area of such a preview; the whole picture without an area.
    static QRect pictureRegion(QRectF area, QSizeF previewSize, QSize pictureSize);
    // What recognition reads for such an area: the picture under it, as wide as the picture and a
    // quarter of its height more above and below, so a line whose middle lies in the area is read
    // whole however far it runs past the guide (a card held close fills the picture).
    static QRect recognitionRegion(QRectF area, QSizeF previewSize, QSize pictureSize);
    // A line read in a region, in the whole picture's normalised terms.
    static OCRLine inPicture(const OCRLine& line, QRect region, QSize pictureSize);

signals:
    void pictureChanged();

private:
    bool startSession(quint64 generation);
    void recognise(QImage grey, quint64 generation, QSize size, QRect region);
    QSize preferredSize() const;

    CardScannerConfiguration configuration_;
    Callbacks callbacks_;
    SourceMaker makeSource_;
    std::unique_ptr<TextRecognizer> recognizer_;
    std::unique_ptr<CameraSource> source_;
    bool configured_ = false;
    std::function<double()> now_;

    // Guards the generation, frame acceptance and the throttle; never held across a call out.
    mutable QMutex stateLock_;
    quint64 generation_ = 0;
    bool accepting_ = false;
    bool inWork_ = false;
    double lastAnalysis_ = -1e9;
    QImage picture_;
    bool pictureQueued_ = false;
    QSizeF previewSize_;
    QRectF area_;
};

} // namespace tessary
