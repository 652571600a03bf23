/*
 * Frames enter through acceptFrame on the camera's thread, which keeps a small copy for the screen
 * and, when no analysis is running and the interval has passed, cuts out, shrinks and greys a band
 * of the frame. That band is queued to the service's own thread, where recognise passes it to the
 * recogniser and maps the resulting lines back to the full frame. Start, stop and destruction each
 * raise a generation number under one mutex, and work begun under an earlier number is dropped
 * when it returns. The static functions do the geometry between preview points, picture pixels and
 * normalised boxes.
 */
#include "CardScanKit/CameraService/CameraService.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <array>
#include <chrono>

namespace tessary {

namespace {

// The steady clock does not jump when the system time is changed, so a clock correction can
// neither block analysis for hours nor let frames through early.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Shrinks but never enlarges: with a side of 2048, a 4000×3000 frame becomes 2048×1536, while a
// 1280×720 one is returned as it is, sharing its pixels.
QImage fitted(const QImage& frame, int side)
{
    if (frame.width() <= side && frame.height() <= side)
        return frame;
    return frame.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Spreads the frame's greys over the whole range, ignoring the darkest and brightest thousandth:
// the recogniser finds little in a dim, flat frame that it reads at once when stretched.
void stretchContrast(QImage& grey)
{
    // One counter per grey level; the image must have one byte per pixel, because each byte is
    // used directly as an index.
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const qint64 total = qint64(grey.width()) * grey.height();
    // The number of pixels that may be ignored at each end: 2048×1536 gives 3145. Below 1000
    // pixels it is 0, and only unused levels are skipped.
    const qint64 clip = total / 1000;
    int low = 0, high = 255;
    // Climbs while the pixels counted so far still fit in the ignored share, so low stops at the
    // first level that exceeds it. The bound at 255 ends the loop for an image without pixels.
    for (qint64 seen = 0; low < 255 && (seen += histogram[size_t(low)]) <= clip;)
        ++low;
    for (qint64 seen = 0; high > 0 && (seen += histogram[size_t(high)]) <= clip;)
        --high;
    // A span this narrow is practically one shade, and stretching it would only magnify noise. It
    // also covers high at or below low, so the division below never meets zero.
    if (high - low < 8)
        return;
    std::array<uchar, 256> map{};
    // With low 60 and high 160, a grey of 110 becomes 50 * 255 / 100 = 127; levels outside the
    // span are clamped to 0 or 255.
    for (int v = 0; v < 256; ++v)
        map[size_t(v)] = uchar(std::clamp((v - low) * 255 / (high - low), 0, 255));
    for (int y = 0; y < grey.height(); ++y) {
        // scanLine detaches shared pixel data before writing, so an image that shares its pixels
        // with this one stays unchanged.
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = map[row[x]];
    }
}

} // namespace

CameraService::CameraService(CardScannerConfiguration configuration, Callbacks callbacks, SourceMaker makeSource,
                             std::unique_ptr<TextRecognizer> recognizer, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), callbacks_(std::move(callbacks)),
      makeSource_(std::move(makeSource)), recognizer_(std::move(recognizer)), now_(&steadySeconds)
{
}

CameraService::~CameraService()
{
    {
        // Closing acceptance first turns away frames that arrive while the source is being
        // stopped.
        QMutexLocker lock(&stateLock_);
        accepting_ = false;
        ++generation_;
    }
    if (source_) {
        source_->stop();
        // The handlers capture this, so they are replaced with empty ones before the members go
        // away.
        source_->setEvents({});
    }
}

QSize CameraService::preferredSize() const
{
    switch (configuration_.recognition.resolution) {
    case CameraResolution::hd720: return {1280, 720};
    case CameraResolution::hd1080: return {1920, 1080};
    case CameraResolution::high: break;
    }
    return {};
}

QCoro::Task<> CameraService::start()
{
    quint64 generation = 0;
    {
        QMutexLocker lock(&stateLock_);
        // The new number makes results of an earlier session stale even when start is called twice
        // without a stop between.
        generation = ++generation_;
        accepting_ = true;
    }
    // Linux has no camera permission to ask for: access is granted.
    const bool started = startSession(generation);
    {
        // The callbacks run by startSession may have called stop or start again; then this run has
        // been overtaken and must report nothing.
        QMutexLocker lock(&stateLock_);
        if (!accepting_ || generation_ != generation)
            co_return;
    }
    if (started) {
        // toggleTorch reports a missing torch through the status callback itself, so a camera
        // without one still reaches ready.
        if (configuration_.controls.initialTorchEnabled)
            toggleTorch();
        if (callbacks_.status)
            callbacks_.status(ScannerMessage::ready, false);
    } else if (callbacks_.status) {
        callbacks_.status(ScannerMessage::cameraUnavailable, true);
    }
}

bool CameraService::startSession(quint64 generation)
{
    {
        QMutexLocker lock(&stateLock_);
        if (!accepting_ || generation_ != generation)
            return false;
    }
    // Runs until one configuration succeeds. Later starts reuse the same source, so its handlers
    // stay and the initial zoom is not applied again.
    if (!configured_) {
        source_ = makeSource_ ? makeSource_() : nullptr;
        if (!source_)
            return false;
        source_->setEvents({
            .frame = [this](const QImage& frame, qint64) { acceptFrame(frame); },
            .failed =
                [this] {
                    // The generation is noted when the failure happens and compared again on the
                    // service's thread, so a failure that was queued before a stop or restart is
                    // not shown in the next session.
                    quint64 current = 0;
                    {
                        QMutexLocker lock(&stateLock_);
                        current = generation_;
                    }
                    QMetaObject::invokeMethod(
                        this,
                        [this, current] {
                            if (accepting() && current == generation_ && callbacks_.status)
                                callbacks_.status(ScannerMessage::cameraUnavailable, true);
                        },
                        Qt::QueuedConnection);
                },
        });
        if (!source_->configure(preferredSize())) {
            // Dropping the source lets the next start make a new one instead of retrying one that
            // could not be configured.
            source_.reset();
            return false;
        }
        configured_ = true;
        // The upper bound is raised to at least the minimum, because std::clamp is undefined when
        // its bounds are reversed.
        const double zoom = std::clamp(configuration_.controls.initialZoom, source_->minimumZoom(),
                                       std::max(source_->minimumZoom(), source_->maximumZoom()));
        source_->setZoom(zoom);
        if (callbacks_.availability)
            callbacks_.availability(source_->hasTorch());
    }
    if (!source_->running())
        return source_->start();
    return true;
}

void CameraService::stop()
{
    {
        QMutexLocker lock(&stateLock_);
        // Analysis already under way is not interrupted; its result finds a different generation
        // and is discarded.
        ++generation_;
        accepting_ = false;
    }
    if (!source_)
        return;
    source_->stop();
    if (source_->hasTorch() && source_->torchOn())
        source_->setTorch(false);
    // Reported whenever a source exists, even if the torch was off, so a listener ends up showing
    // it off.
    if (callbacks_.torch)
        callbacks_.torch(false);
}

void CameraService::toggleTorch()
{
    const auto status = [this](ScannerMessage message) {
        if (callbacks_.status)
            callbacks_.status(message, false);
    };
    if (!source_ || !source_->running()) {
        status(ScannerMessage::cameraStarting);
        return;
    }
    if (!source_->hasTorch()) {
        status(ScannerMessage::torchUnavailable);
        return;
    }
    const bool on = !source_->torchOn();
    // The torch callback runs only after the switch succeeded, so what it reports never runs ahead
    // of the camera.
    if (!source_->setTorch(on)) {
        status(ScannerMessage::torchUnavailable);
        return;
    }
    if (callbacks_.torch)
        callbacks_.torch(on);
}

QPointF CameraService::pictureFraction(QPointF point, QSizeF previewSize, QSize pictureSize)
{
    // Without a size on either side there is nothing to divide by, and the centre is used.
    if (previewSize.isEmpty() || pictureSize.isEmpty())
        return {0.5, 0.5};
    // The larger ratio makes the picture cover the preview. For 1920×1080 in a 400×400 preview it
    // is 400 / 1080 = 0.370, and the picture is drawn about 711 wide.
    const double scale =
        std::max(previewSize.width() / pictureSize.width(), previewSize.height() / pictureSize.height());
    // The offset is zero or negative, since the overhang is split between both sides: (400 - 711)
    // / 2 = -155.6 here, so the preview's left edge lies at 155.6 / 711 = 0.219 of the picture.
    const double ox = (previewSize.width() - pictureSize.width() * scale) * 0.5;
    const double oy = (previewSize.height() - pictureSize.height() * scale) * 0.5;
    const double x = (point.x() - ox) / (pictureSize.width() * scale);
    const double y = (point.y() - oy) / (pictureSize.height() * scale);
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

void CameraService::focus(QPointF point, QSizeF previewSize)
{
    if (!configuration_.controls.tapToFocusEnabled || !source_)
        return;
    // The screen's copy has the frame's proportions apart from rounding, so its size serves for
    // the fraction. Before the first frame it is empty and the focus goes to the centre.
    const QPointF target = pictureFraction(point, previewSize, picture().size());
    if (!source_->focus(target) && callbacks_.status)
        callbacks_.status(ScannerMessage::focusFailed, false);
}

void CameraService::zoom(double step)
{
    if (!source_)
        return;
    const double low = source_->minimumZoom();
    source_->setZoom(std::clamp(source_->zoom() + step, low, std::max(low, source_->maximumZoom())));
}

bool CameraService::accepting() const
{
    QMutexLocker lock(&stateLock_);
    return accepting_;
}

QImage CameraService::picture() const
{
    QMutexLocker lock(&stateLock_);
    return picture_;
}

QRect CameraService::pictureRegion(QRectF area, QSizeF previewSize, QSize pictureSize)
{
    const QRect whole(QPoint(0, 0), pictureSize);
    if (area.isEmpty() || previewSize.isEmpty() || pictureSize.isEmpty())
        return whole;
    const QPointF topLeft = pictureFraction(area.topLeft(), previewSize, pictureSize);
    const QPointF bottomRight = pictureFraction(area.bottomRight(), previewSize, pictureSize);
    // Rounding outwards keeps pixels that are only partly covered. The 1 is subtracted because a
    // QRect built from two points includes the second one.
    const QRect region(
        QPoint(int(std::floor(topLeft.x() * pictureSize.width())), int(std::floor(topLeft.y() * pictureSize.height()))),
        QPoint(int(std::ceil(bottomRight.x() * pictureSize.width())) - 1,
               int(std::ceil(bottomRight.y() * pictureSize.height())) - 1));
    const QRect clipped = region.intersected(whole);
    // An area that misses the picture collapses at an edge after clamping; anything under 16
    // pixels either way falls back to the whole picture.
    return clipped.width() >= 16 && clipped.height() >= 16 ? clipped : whole;
}

QRect CameraService::recognitionRegion(QRectF area, QSizeF previewSize, QSize pictureSize)
{
    const QRect under = pictureRegion(area, previewSize, pictureSize);
    // For a 1920×1080 picture and a region 270 high from row 405, the margin is 67 and the band
    // covers rows 338 to 741 at full width. When the region is already the whole picture, the
    // intersection trims the margins off again.
    const int margin = under.height() / 4;
    return QRect(0, under.top() - margin, pictureSize.width(), under.height() + 2 * margin)
        .intersected(QRect(QPoint(0, 0), pictureSize));
}

OCRLine CameraService::inPicture(const OCRLine& line, QRect region, QSize pictureSize)
{
    if (region == QRect(QPoint(0, 0), pictureSize) || pictureSize.isEmpty())
        return line;
    const double rx = double(region.x()) / pictureSize.width();
    const double ry = double(region.y()) / pictureSize.height();
    const double rw = double(region.width()) / pictureSize.width();
    const double rh = double(region.height()) / pictureSize.height();
    const OCRBox& b = line.boundingBox;
    // Boxes have their origin at the bottom left; the region is measured from the top left.
    const OCRBox box{rx + b.x * rw, 1 - ry - rh + b.y * rh, b.width * rw, b.height * rh, false};
    return OCRLine::fromBox(line.text, box);
}

void CameraService::setAnalysisArea(QSizeF previewSize, QRectF area)
{
    // Size and area change together under the lock, so a frame on the camera's thread never
    // combines a new area with an old preview size.
    QMutexLocker lock(&stateLock_);
    previewSize_ = previewSize;
    area_ = area;
}

QImage CameraService::prepared(const QImage& frame, RecognitionLevel level)
{
    QImage out = fitted(frame, maximumRecognitionSide);
    // Halving 2048×1536 gives 1024×768; the lower bound of 1 keeps a very thin image from becoming
    // empty.
    if (level == RecognitionLevel::fast)
        out = out.scaled(std::max(1, out.width() / 2), std::max(1, out.height() / 2), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    out = out.convertToFormat(QImage::Format_Grayscale8);
    // Must follow the conversion, since stretching reads each byte as one grey level.
    stretchContrast(out);
    return out;
}

void CameraService::acceptFrame(const QImage& frame)
{
    quint64 generation = 0;
    {
        QMutexLocker lock(&stateLock_);
        if (!accepting_ || frame.isNull())
            return;
        generation = generation_;
    }
    // The screen's copy: only the latest frame waits for the window, never a queue of them.
    const QImage shown = fitted(frame, maximumPreviewSide);
    bool queue = false;
    bool analyse = false;
    QRect region;
    {
        QMutexLocker lock(&stateLock_);
        picture_ = shown;
        region = recognitionRegion(area_, previewSize_, frame.size());
        // Only the frame that finds the flag down posts an event; later ones just replace picture_
        // until that event runs.
        queue = !std::exchange(pictureQueued_, true);
        const double now = now_();
        // The interval is counted from the start of one analysis to the start of the next. inWork_
        // stays set until recognise releases it, so a slow recogniser causes frames to be skipped,
        // not queued.
        if (!inWork_ && now - lastAnalysis_ >= configuration_.timing.analysisInterval) {
            lastAnalysis_ = now;
            inWork_ = true;
            analyse = true;
        }
    }
    if (queue) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    QMutexLocker lock(&stateLock_);
                    // Lowered before the signal, so a frame arriving while the window redraws can
                    // post its own event.
                    pictureQueued_ = false;
                }
                emit pictureChanged();
            },
            Qt::QueuedConnection);
    }
    if (!analyse)
        return;
    // Cropping before scaling spends the size limit on the band alone, which keeps its text
    // larger. This work stays on the thread that delivered the frame.
    QImage grey = prepared(region == frame.rect() ? frame : frame.copy(region), configuration_.recognition.level);
    const QSize size = frame.size();
    QMetaObject::invokeMethod(
        this,
        [this, grey = std::move(grey), generation, size, region]() mutable {
            recognise(std::move(grey), generation, size, region);
        },
        Qt::QueuedConnection);
}

void CameraService::recognise(QImage grey, quint64 generation, QSize size, QRect region)
{
    // Every way out of recognise must call this, or inWork_ stays set and no later frame is
    // analysed. It frees the slot even for a stale result, and its return value says whether the
    // result still counts.
    const auto release = [this, generation] {
        QMutexLocker lock(&stateLock_);
        inWork_ = false;
        return accepting_ && generation_ == generation;
    };
    if (!recognizer_) {
        release();
        return;
    }
    RecognitionRequest request;
    request.grey = std::move(grey);
    request.languages = tesseractLanguages(configuration_.recognition.languages);
    request.minimumTextHeight = configuration_.recognition.minimumTextHeight;
    request.minimumConfidence = configuration_.recognition.minimumConfidence;
    if (request.languages.isEmpty()) {
        if (release() && callbacks_.status)
            callbacks_.status(ScannerMessage::analysisFailed, false);
        return;
    }
    QPointer<CameraService> self(this);
    recognizer_->recognise(std::move(request),
                           [self, release, size, region](std::optional<std::vector<OCRLine>> lines) {
                               // Checked before release, which reaches into the service through
                               // its captured this.
                               if (!self)
                                   return;
                               if (!release())
                                   return;
                               if (!lines) {
                                   if (self->callbacks_.status)
                                       self->callbacks_.status(ScannerMessage::analysisFailed, false);
                                   return;
                               }
                               // Boxes are fractions of the band, so the earlier shrinking needs
                               // no correction; only the band's place in the full frame does.
                               for (OCRLine& line : *lines)
                                   line = inPicture(line, region, size);
                               if (self->callbacks_.frame)
                                   self->callbacks_.frame(*lines, size.width(), size.height());
                           });
}

} // namespace tessary
