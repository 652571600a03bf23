#pragma once

#include "CardScanKit/CameraService/CameraService.h"
#include "CardScanKit/CardScanCore/ScanEngine.h"

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Generation.h"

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

    const CardScannerConfiguration& configuration() const { return m_configuration; }
    const ScannerState& state() const { return m_state; }
    QSizeF previewSize() const { return m_previewSize; }
    void setPreviewSize(QSizeF size);
    bool hasEngine() const { return bool(m_engine); }
    const ScanEngine* engine() const { return m_engine.get(); }
    bool active() const { return m_active; }
    bool delivered() const { return m_delivered; }
    double elapsed() const { return m_elapsed; }
    bool timerRunning() const { return m_timerRunning; }
    // Created on first use, then kept.
    CameraService* camera();
    CameraService* existingCamera() const { return m_camera; }

signals:
    void stateChanged();
    // A status change worth saying to screen-reader users.
    void announcement(const QString& text);

private:
    static QCoro::Task<> runTimer(QPointer<ScannerModel> self, CancellationToken cancel);
    static QCoro::Task<> clearFocus(QPointer<ScannerModel> self, QPointF point, CancellationToken lifetime);
    void cancelTimer();

    CardScannerConfiguration m_configuration;
    ScannerState m_state;
    QSizeF m_previewSize;
    std::unique_ptr<ScanEngine> m_engine;
    std::function<void(const ScanOutcome&)> m_onOutcome;
    std::function<void(const ScannerProgress&)> m_onProgress;
    Services m_services;
    bool m_active = false;
    Generation m_generation;
    bool m_delivered = false;
    double m_elapsed = 0;
    std::optional<CancellationToken> m_timer;
    bool m_timerRunning = false;
    std::optional<ScannerMessage> m_lastProgress;
    CameraService* m_camera = nullptr;
    CancellationToken m_lifetime;
};

} // namespace tessary
