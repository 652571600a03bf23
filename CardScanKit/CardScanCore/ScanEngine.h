#pragma once

#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"
#include "CardScanKit/CardScanCore/CardTextExtraction.h"
#include "CardScanKit/CardScanCore/PartialPANTracker.h"
#include "CardScanKit/CardScanCore/ScannerRecords.h"

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// Turns the stream of recognised frames into one confirmed card: repeated reads of one number, then
// of one expiry, the host's acceptance, a review or success step, and the messages on the way.
// Times are seconds on the scanner's session clock. Main thread only.
class ScanEngine {
public:
    using Validator = std::function<bool(const CardScanResult&)>;

    // Throws ScannerConfigurationError when the configuration fails validation.
    explicit ScanEngine(CardScannerConfiguration configuration, Validator validator = {});

    // One analysed frame: its lines inside the guide, the month it is now, the session time.
    void process(const std::vector<OCRLine>& lines, YearMonth today, double now);
    // The timer step: delivery, timeouts, candidate and preview ageing.
    void tick(double now);
    void setMessage(ScannerMessage message, bool warning, double now);
    void finish(std::optional<QString> expiry, double now);
    void complete(ScanOutcome outcome);
    // Forgets the scan, even a finished one, and shows `ready` again.
    void reset();
    // The number as the display mode writes it; none when hidden.
    std::optional<QString> formatNumber(const QString& digits) const;

    const CardScannerConfiguration& configuration() const { return config_; }
    const ScannerState& state() const { return state_; }
    const std::optional<ScanOutcome>& outcome() const { return outcome_; }
    const std::optional<CardScanResult>& pending() const { return pending_; }
    std::optional<double> deliverAt() const { return deliverAt_; }
    void setDeliverAt(double at) { deliverAt_ = at; }
    const PartialPANTracker& tracker() const { return tracker_; }
    bool confirmed() const { return confirmedAt_.has_value(); }
    const std::optional<QString>& candidateNumber() const { return number_; }
    std::int64_t numberReads() const { return numberReads_; }
    std::int64_t expiryReads() const { return expiryReads_; }

private:
    QString text(ScannerMessage message) const { return config_.text(message); }

    CardScannerConfiguration config_;
    Validator validator_;
    ScannerState state_;
    std::optional<ScanOutcome> outcome_;
    PartialPANTracker tracker_;
    std::optional<QString> number_;
    std::int64_t numberReads_ = 0;
    double firstNumber_ = 0;
    double lastNumber_ = 0;
    std::optional<double> confirmedAt_;
    std::optional<QString> expiry_;
    std::int64_t expiryReads_ = 0;
    double lastExpiry_ = 0;
    double lastNumberPreview_ = 0;
    double lastExpiryPreview_ = 0;
    double warningUntil_ = 0;
    std::optional<CardScanResult> pending_;
    std::optional<double> deliverAt_;
    bool expired_ = false;
};

} // namespace tessary
