/*
 * Runs a scan session between the scan engine, the camera service and the host's callbacks.
 * Frames, camera statuses, timer ticks and user actions change the engine; publish then copies the
 * engine's state into the model, informs view and host, and hands over an outcome once there is
 * one. active_ is true between start and stop, while delivered_ is never cleared and turns away
 * later frames, statuses, ticks and actions. Camera callbacks and the timer hold the model through
 * a QPointer, since they may run after it is gone.
 */
#include "CardScanKit/ScannerModel.h"

#include "CardScanKit/CameraService/CardScanParts.h"
#include "CardScanKit/CardScanCore/ScannerGeometry.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <QDate>
#include <QPointer>

namespace tessary {

namespace {

// Turns a rejected configuration into a null engine, so the model can still be constructed and
// shown. Other exceptions pass through.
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
    : QObject(parent), engine_(engineFor(configuration, std::move(validator))), onOutcome_(std::move(onOutcome)),
      onProgress_(std::move(onProgress)), services_(std::move(services))
{
    // Taken from the engine rather than the argument, so that both work with the same values.
    configuration_ = engine_ ? engine_->configuration() : CardScannerConfiguration();
    if (!services_.clock)
        services_.clock = &Clock::system();
    if (!services_.today) {
        services_.today = [] {
            const QDate today = QDate::currentDate();
            return YearMonth{today.year(), today.month()};
        };
    }
}

ScannerModel::~ScannerModel()
{
    lifetime_.cancel();
    cancelTimer();
}

CameraService* ScannerModel::camera()
{
    if (camera_)
        return camera_;
    QPointer<ScannerModel> self(this);
    CameraService::Callbacks callbacks{
        .availability =
            [self](bool available) {
                if (!self)
                    return;
                // Torch facts come from the camera and not from the engine, so they are written
                // straight into state_.
                self->state_.torchAvailable = available;
                emit self->stateChanged();
            },
        .torch =
            [self](bool on) {
                if (!self)
                    return;
                self->state_.torchEnabled = on;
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
    CameraService::SourceMaker source = services_.makeSource ? services_.makeSource : &CardScanParts::makeCameraSource;
    std::unique_ptr<TextRecognizer> recognizer =
        services_.makeRecognizer ? services_.makeRecognizer()
                                 : std::make_unique<TesseractHelper>(CardScanParts::recognizerProgram());
    camera_ = new CameraService(configuration_, std::move(callbacks), std::move(source), std::move(recognizer), this);
    // The preview size may have been set before the camera existed, so the area is handed over at
    // creation.
    camera_->setAnalysisArea(previewSize_, scannerAnalysisRect(previewSize_, configuration_.appearance));
    return camera_;
}

void ScannerModel::setPreviewSize(QSizeF size)
{
    if (size == previewSize_)
        return;
    previewSize_ = size;
    // Without a camera the size is only remembered; camera() passes it on later.
    if (camera_)
        camera_->setAnalysisArea(size, scannerAnalysisRect(size, configuration_.appearance));
}

QCoro::Task<> ScannerModel::start()
{
    if (active_ || delivered_)
        co_return;
    if (!engine_) {
        // Set before the callback, so a start() made from within it returns at once.
        delivered_ = true;
        if (onOutcome_)
            onOutcome_(ScanOutcome::failed(ScannerFailure::invalidConfiguration));
        co_return;
    }
    // Set before the wait, so a second start() during the camera's start does nothing.
    active_ = true;
    // Each start gets its own token because stop() cancels the current one.
    starting_ = CancellationToken();
    auto starting = camera()->start();
    auto started = co_await guardedAwait(this, std::move(starting), starting_);
    if (!started)
        co_return;
    started.value();
    // The scan may have been stopped or finished during the wait, so both flags are checked again
    // before the timer starts.
    if (!active_ || delivered_) {
        camera()->stop();
        co_return;
    }
    // Without permission no timer runs and the session clock stands still. active_ stays true, so
    // another start() takes effect only after stop().
    if (state_.message == ScannerMessage::permissionDenied)
        co_return;
    cancelTimer();
    timer_ = CancellationToken();
    timerRunning_ = true;
    runTimer(QPointer<ScannerModel>(this), *timer_);
}

void ScannerModel::cancelTimer()
{
    if (timer_)
        timer_->cancel();
    timer_.reset();
    timerRunning_ = false;
}

QCoro::Task<> ScannerModel::runTimer(QPointer<ScannerModel> self, CancellationToken cancel)
{
    Clock& clock = *self->services_.clock;
    // Read afresh in each run, so time spent paused is not added to the session clock.
    auto last = clock.monotonic();
    for (;;) {
        // The previous publish may have delivered an outcome and cancelled this timer. Only the
        // local token is read here, as the model itself may be gone.
        if (cancel.isCancelled())
            co_return;
        co_await clock.sleep(tickInterval, cancel);
        if (!self || cancel.isCancelled() || !self->active_ || self->delivered_)
            co_return;
        const auto now = clock.monotonic();
        // Adds the time measured, not the nominal interval: a tick that comes after 62 ms adds
        // 0.062 seconds.
        self->elapsed_ += double((now - last).count()) / 1000.0;
        if (self->engine_)
            self->engine_->tick(self->elapsed_);
        self->publish();
        last = now;
    }
}

void ScannerModel::stop()
{
    // Ends a start that is still waiting for the camera. The engine and elapsed_ are left alone,
    // which lets the next start() resume the scan.
    starting_.cancel();
    active_ = false;
    cancelTimer();
    camera()->stop();
}

void ScannerModel::teardown()
{
    stop();
    if (engine_)
        engine_->reset();
    state_ = ScannerState();
    // Forgotten so that the next scan reports its first message even if it equals the last one.
    // delivered_ stays set, so a finished model does not scan again.
    lastProgress_.reset();
    emit stateChanged();
}

void ScannerModel::receiveFrame(const std::vector<OCRLine>& lines, int width, int height)
{
    if (!active_ || delivered_ || previewSize_.width() <= 0 || width <= 0)
        return;
    const double W = previewSize_.width();
    const double H = previewSize_.height();
    const QRectF area = scannerAnalysisRect(previewSize_, configuration_.appearance);
    // The preview fills its area, cropping the picture.
    const double s = std::max(W / width, H / std::max(height, 1));
    // The offsets centre the scaled picture and are negative where it is cropped. A 1280 x 720
    // frame in a 400 x 800 preview gives s = 1.11, ox = -511 and oy = 0, so the frame's centre
    // lands at x = 200.
    const double ox = (W - width * s) * 0.5;
    const double oy = (H - height * s) * 0.5;
    std::vector<OCRLine> kept;
    for (const OCRLine& line : lines) {
        // Boxes are fractions of the frame with y counted upwards, hence 1 - midY. The centre
        // alone decides, so a line that sticks out of the guide can still be kept.
        const QPointF centre(ox + s * width * line.boundingBox.midX(), oy + s * height * (1 - line.boundingBox.midY()));
        if (area.contains(centre))
            kept.push_back(line);
    }
    if (engine_) {
        engine_->process(kept, services_.today(), elapsed_);
        publish();
    }
}

void ScannerModel::receiveStatus(ScannerMessage message, bool warning)
{
    if (!active_ || delivered_ || !engine_)
        return;
    // An unavailable camera ends the scan with a failure; other messages are only shown.
    if (message == ScannerMessage::cameraUnavailable)
        engine_->complete(ScanOutcome::failed(ScannerFailure::cameraUnavailable));
    else
        engine_->setMessage(message, warning, elapsed_);
    publish();
}

void ScannerModel::handle(ScannerAction action)
{
    if (delivered_)
        return;
    switch (action) {
    case ScannerAction::close:
        if (engine_)
            engine_->complete(ScanOutcome::cancelled(CancelReason::user));
        break;
    case ScannerAction::manualEntry:
        if (engine_)
            engine_->complete(ScanOutcome::manualEntryRequested());
        break;
    case ScannerAction::retry:
        // The clock restarts together with the engine, which is given its times from elapsed_.
        elapsed_ = 0;
        if (engine_)
            engine_->reset();
        break;
    case ScannerAction::confirm:
        // Needs a pending result without a delivery time, so a second confirm cannot postpone the
        // first. Confirming at 12.0 seconds with a display time of 0.8 sets delivery to 12.8.
        if (engine_ && engine_->pending() && !engine_->deliverAt()) {
            engine_->setDeliverAt(elapsed_ + configuration_.timing.successDisplayDuration);
            engine_->tick(elapsed_);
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
    if (!engine_ || delivered_)
        return;
    ScannerState next = engine_->state();
    // The engine's state replaces the whole of state_, so the values the model keeps itself have
    // to be carried over or they would be lost at every tick.
    next.torchEnabled = state_.torchEnabled;
    next.torchAvailable = state_.torchAvailable;
    next.focusPoint = state_.focusPoint;
    const bool changed = next != state_;
    state_ = next;
    // Progress is reported when the message changes; a change of the warning flag alone reaches
    // only the view.
    if (!lastProgress_ || *lastProgress_ != state_.message) {
        lastProgress_ = state_.message;
        if (onProgress_)
            onProgress_(ScannerProgress{state_.message, state_.warningVisible});
        // No haptics on a desktop; screen-reader users hear the new status.
        if (configuration_.appearance.announceStatus)
            emit announcement(configuration_.text(state_.message));
    }
    if (changed)
        emit stateChanged();
    if (const auto& outcome = engine_->outcome()) {
        // A copy, so the callback's argument does not point into the engine.
        const ScanOutcome delivered = *outcome;
        // Set before stop() and the callback, so calls that come back into the model cannot
        // deliver a second time.
        delivered_ = true;
        stop();
        if (onOutcome_)
            onOutcome_(delivered);
    }
}

void ScannerModel::focus(QPointF point)
{
    if (!configuration_.controls.tapToFocusEnabled)
        return;
    state_.focusPoint = point;
    emit stateChanged();
    clearFocus(QPointer<ScannerModel>(this), point, lifetime_);
}

QCoro::Task<> ScannerModel::clearFocus(QPointer<ScannerModel> self, QPointF point, CancellationToken lifetime)
{
    Clock& clock = *self->services_.clock;
    // Converts seconds to whole milliseconds: 1.5 becomes 1500.
    const auto duration = std::chrono::milliseconds(qint64(self->configuration_.timing.focusMarkerDuration * 1000));
    co_await clock.sleep(duration, lifetime);
    // A newer tap keeps its marker: after taps at (10, 20) and (30, 40), the first wait finds the
    // second point and leaves it. A marker already cleared by teardown also ends here.
    if (!self || self->state_.focusPoint != point)
        co_return;
    self->state_.focusPoint.reset();
    emit self->stateChanged();
}

} // namespace tessary
