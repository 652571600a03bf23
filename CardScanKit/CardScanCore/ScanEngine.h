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

    const CardScannerConfiguration& configuration() const { return m_config; }
    const ScannerState& state() const { return m_state; }
    const std::optional<ScanOutcome>& outcome() const { return m_outcome; }
    const std::optional<CardScanResult>& pending() const { return m_pending; }
    std::optional<double> deliverAt() const { return m_deliverAt; }
    void setDeliverAt(double at) { m_deliverAt = at; }
    const PartialPANTracker& tracker() const { return m_tracker; }
    bool confirmed() const { return m_confirmedAt.has_value(); }
    const std::optional<QString>& candidateNumber() const { return m_number; }
    std::int64_t numberReads() const { return m_numberReads; }
    std::int64_t expiryReads() const { return m_expiryReads; }

private:
    QString text(ScannerMessage message) const { return m_config.text(message); }

    CardScannerConfiguration m_config;
    Validator m_validator;
    ScannerState m_state;
    std::optional<ScanOutcome> m_outcome;
    PartialPANTracker m_tracker;
    std::optional<QString> m_number;
    std::int64_t m_numberReads = 0;
    double m_firstNumber = 0;
    double m_lastNumber = 0;
    std::optional<double> m_confirmedAt;
    std::optional<QString> m_expiry;
    std::int64_t m_expiryReads = 0;
    double m_lastExpiry = 0;
    double m_lastNumberPreview = 0;
    double m_lastExpiryPreview = 0;
    double m_warningUntil = 0;
    std::optional<CardScanResult> m_pending;
    std::optional<double> m_deliverAt;
    bool m_expired = false;
};

} // namespace tessary
