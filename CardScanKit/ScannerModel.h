#pragma once

#include "CardScanKit/CameraService/CameraService.h"
#include "CardScanKit/CardScanCore/ScanEngine.h"

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tessary {

// What a scanner model uses of the world; each part has a default.
struct ScannerModelServices {
    Clock* clock = &Clock::system();
    // The camera for this scanner; by default the camera plug-in's.
    std::function<std::unique_ptr<CameraSource>()> makeSource;
    // The recogniser for this scanner; by default the Tesseract helper.
    std::function<std::unique_ptr<TextRecognizer>()> makeRecognizer;
    // The month expiry dates are measured against.
    std::function<YearMonth()> today;
};

// The observable object behind one scanner view: owns the scan engine and, from first use, the
// camera service; starts and stops the camera with the view, keeps the session clock and the
// 0.05-second timer, limits recognised text to the card guide, and hands the host exactly one
// outcome. Main thread only.
class ScannerModel : public QObject {
    Q_OBJECT
public:
    using Services = ScannerModelServices;

    static constexpr std::chrono::milliseconds tickInterval{50};

    ScannerModel(const CardScannerConfiguration& configuration, ScanEngine::Validator validator,
                 std::function<void(const ScannerProgress&)> onProgress,
                 std::function<void(const ScanOutcome&)> onOutcome, Services services = {}, QObject* parent = nullptr);
    ~ScannerModel() override;

    // Starts or resumes scanning; a model without an engine delivers `invalidConfiguration` once.
    QCoro::Task<> start();
    // Pauses: the camera stops, the engine keeps its scan.
    void stop();
    // Pauses and forgets the scan.
    void teardown();
    void handle(ScannerAction action);
    // A tap on the preview, in its coordinates.
    void focus(QPointF point);
    void publish();

    void receiveFrame(const std::vector<OCRLine>& lines, int width, int height);
    void receiveStatus(ScannerMessage message, bool warning);

    const CardScannerConfiguration& configuration() const { return configuration_; }
    const ScannerState& state() const { return state_; }
    QSizeF previewSize() const { return previewSize_; }
    void setPreviewSize(QSizeF size);
    bool hasEngine() const { return bool(engine_); }
    const ScanEngine* engine() const { return engine_.get(); }
    bool active() const { return active_; }
    bool delivered() const { return delivered_; }
    double elapsed() const { return elapsed_; }
    bool timerRunning() const { return timerRunning_; }
    // Created on first use, then kept.
    CameraService* camera();
    CameraService* existingCamera() const { return camera_; }

signals:
    void stateChanged();
    // A status change worth saying to screen-reader users.
    void announcement(const QString& text);

private:
    static QCoro::Task<> runTimer(QPointer<ScannerModel> self, CancellationToken cancel);
    static QCoro::Task<> clearFocus(QPointer<ScannerModel> self, QPointF point, CancellationToken lifetime);
    void cancelTimer();

    CardScannerConfiguration configuration_;
    ScannerState state_;
    QSizeF previewSize_;
    std::unique_ptr<ScanEngine> engine_;
    std::function<void(const ScanOutcome&)> onOutcome_;
    std::function<void(const ScannerProgress&)> onProgress_;
    Services services_;
    bool active_ = false;
    // Fires when the scan stops: a camera start under way no longer counts.
    CancellationToken starting_;
    bool delivered_ = false;
    double elapsed_ = 0;
    std::optional<CancellationToken> timer_;
    bool timerRunning_ = false;
    std::optional<ScannerMessage> lastProgress_;
    CameraService* camera_ = nullptr;
    CancellationToken lifetime_;
};

} // namespace tessary
