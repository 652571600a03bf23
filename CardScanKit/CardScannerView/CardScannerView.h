#pragma once

#include "CardScanKit/ScannerModel.h"

#include "TessaryCore/base/ScenePhase.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tessary {

class ScannerButton;

// The host's replacements for sections of the scanner screen; an absent builder keeps the built-in
// section. A builder gets a copy of the state and is built again whenever the state changes.
struct ScannerSlots {
    using SendAction = std::function<void(ScannerAction)>;
    std::function<QWidget*(const ScannerState&, SendAction)> header; // title, close and instructions
    std::function<QWidget*(const ScannerState&, SendAction)> controls; // torch, retry and zoom row
    std::function<QWidget*(const ScannerState&)> status; // the status line
    std::function<QWidget*(const ScannerState&)> detectedValues; // number and expiry chips
};

// The card scanner's screen and the one entry point of a host: the live camera picture with a
// card-shaped guide, the shade outside it, the status, what was read so far and the controls. It
// hands the host at most one outcome and never closes itself.
class CardScannerView : public QWidget {
    Q_OBJECT
public:
    CardScannerView(const CardScannerConfiguration& configuration, ScannerSlots sections,
                    ScanEngine::Validator validator, std::function<void(const ScannerProgress&)> onProgress,
                    std::function<void(const ScanOutcome&)> onOutcome, ScannerModel::Services services = {},
                    QWidget* parent = nullptr);
    // No slots, no acceptance check, no progress: a completed scan goes to `onCompleted`, every other
    // outcome to `onOutcome`.
    CardScannerView(const CardScannerConfiguration& configuration,
                    std::function<void(const CardScanResult&)> onCompleted,
                    std::function<void(const ScanOutcome&)> onOutcome, ScannerModel::Services services = {},
                    QWidget* parent = nullptr);
    ~CardScannerView() override;

    ScannerModel& model() { return *model_; }
    QRectF guideRect() const;
    // The texts the screen shows now, for tests and assistive technologies.
    QString statusText() const;
    QString numberChip() const;
    QString expiryChip() const;
    bool covered() const { return phase_ != ScenePhase::active; }
    void setScenePhase(ScenePhase phase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void relayout();
    void watchWindow();
    ScenePhase currentPhase() const;
    QColor colour(std::uint32_t argb) const;
    ScannerButton* button(const QString& icon, const QString& text, const QString& name, ScannerAction action,
                          QSize minimum = {44, 44});
    QWidget* builtInControls();
    void send(ScannerAction action);

    ScannerModel* model_;
    ScannerSlots slots_;
    ScenePhase phase_ = ScenePhase::active;
    bool appeared_ = false;
    QPointer<QWidget> watchedWindow_;
    QWidget* top_ = nullptr;
    QWidget* detected_ = nullptr;
    QWidget* status_ = nullptr;
    QWidget* bottom_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* numberLabel_ = nullptr;
    QLabel* expiryLabel_ = nullptr;
    ScannerState builtFor_;
    bool built_ = false;
};

} // namespace tessary
