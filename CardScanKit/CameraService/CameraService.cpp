#include "CardScanKit/CameraService/CameraService.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <array>
#include <chrono>

namespace tessary {

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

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
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const qint64 total = qint64(grey.width()) * grey.height();
    const qint64 clip = total / 1000;
    int low = 0, high = 255;
    for (qint64 seen = 0; low < 255 && (seen += histogram[size_t(low)]) <= clip;)
        ++low;
    for (qint64 seen = 0; high > 0 && (seen += histogram[size_t(high)]) <= clip;)
        --high;
    if (high - low < 8)
        return;
    std::array<uchar, 256> map{};
    for (int v = 0; v < 256; ++v)
        map[size_t(v)] = uchar(std::clamp((v - low) * 255 / (high - low), 0, 255));
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = map[row[x]];
    }
}

} // namespace

CameraService::CameraService(CardScannerConfiguration configuration, Callbacks callbacks, SourceMaker makeSource,
                             std::unique_ptr<TextRecognizer> recognizer, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_callbacks(std::move(callbacks)),
      m_makeSource(std::move(makeSource)), m_recognizer(std::move(recognizer)), m_now(&steadySeconds)
{
}

CameraService::~CameraService()
{
    {
        QMutexLocker lock(&m_stateLock);
        m_accepting = false;
        ++m_generation;
    }
    if (m_source) {
        m_source->stop();
        m_source->setEvents({});
    }
}

QSize CameraService::preferredSize() const
{
    switch (m_configuration.recognition.resolution) {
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
        QMutexLocker lock(&m_stateLock);
        generation = ++m_generation;
        m_accepting = true;
    }
    // Linux has no camera permission to ask for: access is granted.
    const bool started = startSession(generation);
    {
        QMutexLocker lock(&m_stateLock);
        if (!m_accepting || m_generation != generation)
            co_return;
    }
    if (started) {
        if (m_configuration.controls.initialTorchEnabled)
            toggleTorch();
        if (m_callbacks.status)
            m_callbacks.status(ScannerMessage::ready, false);
    } else if (m_callbacks.status) {
        m_callbacks.status(ScannerMessage::cameraUnavailable, true);
    }
}

bool CameraService::startSession(quint64 generation)
{
    {
        QMutexLocker lock(&m_stateLock);
        if (!m_accepting || m_generation != generation)
            return false;
    }
    if (!m_configured) {
        m_source = m_makeSource ? m_makeSource() : nullptr;
        if (!m_source)
            return false;
        m_source->setEvents({
            .frame = [this](const QImage& frame, qint64) { acceptFrame(frame); },
            .failed =
                [this] {
                    quint64 current = 0;
                    {
                        QMutexLocker lock(&m_stateLock);
                        current = m_generation;
                    }
                    QMetaObject::invokeMethod(
                        this,
                        [this, current] {
                            if (accepting() && current == m_generation && m_callbacks.status)
                                m_callbacks.status(ScannerMessage::cameraUnavailable, true);
                        },
                        Qt::QueuedConnection);
                },
        });
        if (!m_source->configure(preferredSize())) {
            m_source.reset();
            return false;
        }
        m_configured = true;
        const double zoom = std::clamp(m_configuration.controls.initialZoom, m_source->minimumZoom(),
                                       std::max(m_source->minimumZoom(), m_source->maximumZoom()));
        m_source->setZoom(zoom);
        if (m_callbacks.availability)
            m_callbacks.availability(m_source->hasTorch());
    }
    if (!m_source->running())
        return m_source->start();
    return true;
}

void CameraService::stop()
{
    {
        QMutexLocker lock(&m_stateLock);
        ++m_generation;
        m_accepting = false;
    }
    if (!m_source)
        return;
    m_source->stop();
    if (m_source->hasTorch() && m_source->torchOn())
        m_source->setTorch(false);
    if (m_callbacks.torch)
        m_callbacks.torch(false);
}

void CameraService::toggleTorch()
{
    const auto status = [this](ScannerMessage message) {
        if (m_callbacks.status)
            m_callbacks.status(message, false);
    };
    if (!m_source || !m_source->running()) {
        status(ScannerMessage::cameraStarting);
        return;
    }
    if (!m_source->hasTorch()) {
        status(ScannerMessage::torchUnavailable);
        return;
    }
    const bool on = !m_source->torchOn();
    if (!m_source->setTorch(on)) {
        status(ScannerMessage::torchUnavailable);
        return;
    }
    if (m_callbacks.torch)
        m_callbacks.torch(on);
}

QPointF CameraService::pictureFraction(QPointF point, QSizeF previewSize, QSize pictureSize)
{
    if (previewSize.isEmpty() || pictureSize.isEmpty())
        return {0.5, 0.5};
    const double scale =
        std::max(previewSize.width() / pictureSize.width(), previewSize.height() / pictureSize.height());
    const double ox = (previewSize.width() - pictureSize.width() * scale) * 0.5;
    const double oy = (previewSize.height() - pictureSize.height() * scale) * 0.5;
    const double x = (point.x() - ox) / (pictureSize.width() * scale);
    const double y = (point.y() - oy) / (pictureSize.height() * scale);
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

void CameraService::focus(QPointF point, QSizeF previewSize)
{
    if (!m_configuration.controls.tapToFocusEnabled || !m_source)
        return;
    const QPointF target = pictureFraction(point, previewSize, picture().size());
    if (!m_source->focus(target) && m_callbacks.status)
        m_callbacks.status(ScannerMessage::focusFailed, false);
}

void CameraService::zoom(double step)
{
    if (!m_source)
        return;
    const double low = m_source->minimumZoom();
    m_source->setZoom(std::clamp(m_source->zoom() + step, low, std::max(low, m_source->maximumZoom())));
}

bool CameraService::accepting() const
{
    QMutexLocker lock(&m_stateLock);
    return m_accepting;
}

QImage CameraService::picture() const
{
    QMutexLocker lock(&m_stateLock);
    return m_picture;
}

QRect CameraService::pictureRegion(QRectF area, QSizeF previewSize, QSize pictureSize)
{
    const QRect whole(QPoint(0, 0), pictureSize);
    if (area.isEmpty() || previewSize.isEmpty() || pictureSize.isEmpty())
        return whole;
    const QPointF topLeft = pictureFraction(area.topLeft(), previewSize, pictureSize);
    const QPointF bottomRight = pictureFraction(area.bottomRight(), previewSize, pictureSize);
    const QRect region(
        QPoint(int(std::floor(topLeft.x() * pictureSize.width())), int(std::floor(topLeft.y() * pictureSize.height()))),
        QPoint(int(std::ceil(bottomRight.x() * pictureSize.width())) - 1,
               int(std::ceil(bottomRight.y() * pictureSize.height())) - 1));
    const QRect clipped = region.intersected(whole);
    return clipped.width() >= 16 && clipped.height() >= 16 ? clipped : whole;
}

QRect CameraService::recognitionRegion(QRectF area, QSizeF previewSize, QSize pictureSize)
{
    const QRect under = pictureRegion(area, previewSize, pictureSize);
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
    QMutexLocker lock(&m_stateLock);
    m_previewSize = previewSize;
    m_area = area;
}

QImage CameraService::prepared(const QImage& frame, RecognitionLevel level)
{
    QImage out = fitted(frame, maximumRecognitionSide);
    if (level == RecognitionLevel::fast)
        out = out.scaled(std::max(1, out.width() / 2), std::max(1, out.height() / 2), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    out = out.convertToFormat(QImage::Format_Grayscale8);
    stretchContrast(out);
    return out;
}

void CameraService::acceptFrame(const QImage& frame)
{
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_stateLock);
        if (!m_accepting || frame.isNull())
            return;
        generation = m_generation;
    }
    // The screen's copy: only the latest frame waits for the window, never a queue of them.
    const QImage shown = fitted(frame, maximumPreviewSide);
    bool queue = false;
    bool analyse = false;
    QRect region;
    {
        QMutexLocker lock(&m_stateLock);
        m_picture = shown;
        region = recognitionRegion(m_area, m_previewSize, frame.size());
        queue = !std::exchange(m_pictureQueued, true);
        const double now = m_now();
        if (!m_inWork && now - m_lastAnalysis >= m_configuration.timing.analysisInterval) {
            m_lastAnalysis = now;
            m_inWork = true;
            analyse = true;
        }
    }
    if (queue) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    QMutexLocker lock(&m_stateLock);
                    m_pictureQueued = false;
                }
                emit pictureChanged();
            },
            Qt::QueuedConnection);
    }
    if (!analyse)
        return;
    QImage grey = prepared(region == frame.rect() ? frame : frame.copy(region), m_configuration.recognition.level);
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
    const auto release = [this, generation] {
        QMutexLocker lock(&m_stateLock);
        m_inWork = false;
        return m_accepting && m_generation == generation;
    };
    if (!m_recognizer) {
        release();
        return;
    }
    RecognitionRequest request;
    request.grey = std::move(grey);
    request.languages = tesseractLanguages(m_configuration.recognition.languages);
    request.minimumTextHeight = m_configuration.recognition.minimumTextHeight;
    request.minimumConfidence = m_configuration.recognition.minimumConfidence;
    if (request.languages.isEmpty()) {
        if (release() && m_callbacks.status)
            m_callbacks.status(ScannerMessage::analysisFailed, false);
        return;
    }
    QPointer<CameraService> self(this);
    m_recognizer->recognise(std::move(request),
                            [self, release, size, region](std::optional<std::vector<OCRLine>> lines) {
                                if (!self)
                                    return;
                                if (!release())
                                    return;
                                if (!lines) {
                                    if (self->m_callbacks.status)
                                        self->m_callbacks.status(ScannerMessage::analysisFailed, false);
                                    return;
                                }
                                for (OCRLine& line : *lines)
                                    line = inPicture(line, region, size);
                                if (self->m_callbacks.frame)
                                    self->m_callbacks.frame(*lines, size.width(), size.height());
                            });
}

} // namespace tessary
