#include "CardScanKit/ScannerModel.h"

#include "CardScanKit/CameraService/CardScanParts.h"
#include "CardScanKit/CardScanCore/ScannerGeometry.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <QDate>
#include <QPointer>

namespace tessary {

namespace {

std::unique_ptr<ScanEngine> engineFor(const CardScannerConfiguration& configuration, ScanEngine::Validator validator)
{
    try {
        return std::make_unique<ScanEngine>(configuration, std::move(validator));
    } catch (const ScannerConfigurationError&) {
        // Drawn with the defaults; the first start reports the configuration.
        return nullptr;
    }
}

} // namespace

ScannerModel::ScannerModel(const CardScannerConfiguration& configuration, ScanEngine::Validator validator,
                           std::function<void(const ScannerProgress&)> onProgress,
                           std::function<void(const ScanOutcome&)> onOutcome, Services services, QObject* parent)
    : QObject(parent), m_engine(engineFor(configuration, std::move(validator))), m_onOutcome(std::move(onOutcome)),
      m_onProgress(std::move(onProgress)), m_services(std::move(services))
{
    m_configuration = m_engine ? m_engine->configuration() : CardScannerConfiguration();
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    if (!m_services.today) {
        m_services.today = [] {
            const QDate today = QDate::currentDate();
            return YearMonth{today.year(), today.month()};
        };
    }
}

ScannerModel::~ScannerModel()
{
    m_lifetime.cancel();
    cancelTimer();
}

CameraService* ScannerModel::camera()
{
    if (m_camera)
        return m_camera;
    QPointer<ScannerModel> self(this);
    CameraService::Callbacks callbacks{
        .availability =
            [self](bool available) {
                if (!self)
                    return;
                self->m_state.torchAvailable = available;
                emit self->stateChanged();
            },
        .torch =
            [self](bool on) {
                if (!self)
                    return;
                self->m_state.torchEnabled = on;
                emit self->stateChanged();
            },
        .frame =
            [self](const std::vector<OCRLine>& lines, int width, int height) {
                if (self)
                    self->receiveFrame(lines, width, height);
            },
        .status =
            [self](ScannerMessage message, bool warning) {
                if (self)
                    self->receiveStatus(message, warning);
            },
    };
    CameraService::SourceMaker source =
        m_services.makeSource ? m_services.makeSource : &CardScanParts::makeCameraSource;
    std::unique_ptr<TextRecognizer> recognizer =
        m_services.makeRecognizer ? m_services.makeRecognizer()
                                  : std::make_unique<TesseractHelper>(CardScanParts::recognizerProgram());
    m_camera = new CameraService(m_configuration, std::move(callbacks), std::move(source), std::move(recognizer), this);
    m_camera->setAnalysisArea(m_previewSize, scannerAnalysisRect(m_previewSize, m_configuration.appearance));
    return m_camera;
}

void ScannerModel::setPreviewSize(QSizeF size)
{
    if (size == m_previewSize)
        return;
    m_previewSize = size;
    if (m_camera)
        m_camera->setAnalysisArea(size, scannerAnalysisRect(size, m_configuration.appearance));
}

QCoro::Task<> ScannerModel::start()
{
    if (m_active || m_delivered)
        co_return;
    if (!m_engine) {
        m_delivered = true;
        if (m_onOutcome)
            m_onOutcome(ScanOutcome::failed(ScannerFailure::invalidConfiguration));
        co_return;
    }
    m_active = true;
    m_generation.advance();
    auto guard = GenerationGuard(this, {&m_generation});
    auto starting = camera()->start();
    auto started = co_await guardedAwait(std::move(guard), std::move(starting));
    if (!started)
        co_return;
    started.value();
    if (!m_active || m_delivered) {
        camera()->stop();
        co_return;
    }
    if (m_state.message == ScannerMessage::permissionDenied)
        co_return;
    cancelTimer();
    m_timer = CancellationToken();
    m_timerRunning = true;
    runTimer(QPointer<ScannerModel>(this), *m_timer);
}

void ScannerModel::cancelTimer()
{
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
    m_timerRunning = false;
}

QCoro::Task<> ScannerModel::runTimer(QPointer<ScannerModel> self, CancellationToken cancel)
{
    Clock& clock = *self->m_services.clock;
    auto last = clock.monotonic();
    for (;;) {
        if (cancel.isCancelled())
            co_return;
        co_await clock.sleep(tickInterval, cancel);
        if (!self || cancel.isCancelled() || !self->m_active || self->m_delivered)
            co_return;
        const auto now = clock.monotonic();
        self->m_elapsed += double((now - last).count()) / 1000.0;
        if (self->m_engine)
            self->m_engine->tick(self->m_elapsed);
        self->publish();
        last = now;
    }
}

void ScannerModel::stop()
{
    m_generation.advance();
    m_active = false;
    cancelTimer();
    camera()->stop();
}

void ScannerModel::teardown()
{
    stop();
    if (m_engine)
        m_engine->reset();
    m_state = ScannerState();
    m_lastProgress.reset();
    emit stateChanged();
}

void ScannerModel::receiveFrame(const std::vector<OCRLine>& lines, int width, int height)
{
    if (!m_active || m_delivered || m_previewSize.width() <= 0 || width <= 0)
        return;
    const double W = m_previewSize.width();
    const double H = m_previewSize.height();
    const QRectF area = scannerAnalysisRect(m_previewSize, m_configuration.appearance);
    // The preview fills its area, cropping the picture.
    const double s = std::max(W / width, H / std::max(height, 1));
    const double ox = (W - width * s) * 0.5;
    const double oy = (H - height * s) * 0.5;
    std::vector<OCRLine> kept;
    for (const OCRLine& line : lines) {
        const QPointF centre(ox + s * width * line.boundingBox.midX(), oy + s * height * (1 - line.boundingBox.midY()));
        if (area.contains(centre))
            kept.push_back(line);
    }
    if (m_engine) {
        m_engine->process(kept, m_services.today(), m_elapsed);
        publish();
    }
}

void ScannerModel::receiveStatus(ScannerMessage message, bool warning)
{
    if (!m_active || m_delivered || !m_engine)
        return;
    if (message == ScannerMessage::cameraUnavailable)
        m_engine->complete(ScanOutcome::failed(ScannerFailure::cameraUnavailable));
    else
        m_engine->setMessage(message, warning, m_elapsed);
    publish();
}

void ScannerModel::handle(ScannerAction action)
{
    if (m_delivered)
        return;
    switch (action) {
    case ScannerAction::close:
        if (m_engine)
            m_engine->complete(ScanOutcome::cancelled(CancelReason::user));
        break;
    case ScannerAction::manualEntry:
        if (m_engine)
            m_engine->complete(ScanOutcome::manualEntryRequested());
        break;
    case ScannerAction::retry:
        m_elapsed = 0;
        if (m_engine)
            m_engine->reset();
        break;
    case ScannerAction::confirm:
        if (m_engine && m_engine->pending() && !m_engine->deliverAt()) {
            m_engine->setDeliverAt(m_elapsed + m_configuration.timing.successDisplayDuration);
            m_engine->tick(m_elapsed);
        }
        break;
    case ScannerAction::toggleTorch: camera()->toggleTorch(); break;
    case ScannerAction::zoomIn: camera()->zoom(0.5); break;
    case ScannerAction::zoomOut: camera()->zoom(-0.5); break;
    }
    publish();
}

void ScannerModel::publish()
{
    if (!m_engine || m_delivered)
        return;
    ScannerState next = m_engine->state();
    next.torchEnabled = m_state.torchEnabled;
    next.torchAvailable = m_state.torchAvailable;
    next.focusPoint = m_state.focusPoint;
    const bool changed = next != m_state;
    m_state = next;
    if (!m_lastProgress || *m_lastProgress != m_state.message) {
        m_lastProgress = m_state.message;
        if (m_onProgress)
            m_onProgress(ScannerProgress{m_state.message, m_state.warningVisible});
        // No haptics on a desktop; screen-reader users hear the new status.
        if (m_configuration.appearance.announceStatus)
            emit announcement(m_configuration.text(m_state.message));
    }
    if (changed)
        emit stateChanged();
    if (const auto& outcome = m_engine->outcome()) {
        const ScanOutcome delivered = *outcome;
        m_delivered = true;
        stop();
        if (m_onOutcome)
            m_onOutcome(delivered);
    }
}

void ScannerModel::focus(QPointF point)
{
    if (!m_configuration.controls.tapToFocusEnabled)
        return;
    m_state.focusPoint = point;
    emit stateChanged();
    clearFocus(QPointer<ScannerModel>(this), point, m_lifetime);
}

QCoro::Task<> ScannerModel::clearFocus(QPointer<ScannerModel> self, QPointF point, CancellationToken lifetime)
{
    Clock& clock = *self->m_services.clock;
    const auto duration = std::chrono::milliseconds(qint64(self->m_configuration.timing.focusMarkerDuration * 1000));
    co_await clock.sleep(duration, lifetime);
    if (!self || self->m_state.focusPoint != point)
        co_return;
    self->m_state.focusPoint.reset();
    emit self->stateChanged();
}

} // namespace tessary
