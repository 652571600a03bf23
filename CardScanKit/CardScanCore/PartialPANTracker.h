#pragma once

#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"
#include "CardScanKit/CardScanCore/CardTextExtraction.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tessary {

// Pieces a card number together from fragments of 8 to 14 digits read in different frames, when
// reflections keep the whole number from showing in any one. Proposes a number only when exactly
// one valid number can be stitched from fragments read often enough.
class PartialPANTracker {
public:
    PartialPANTracker(PartialNumberOptions options, ValidationOptions validation);

    // The frame's lines at `now` (seconds on the caller's clock); the stitched number or none.
    std::optional<QString> observe(const std::vector<OCRLine>& lines, double now);
    void reset();

    // The longest fragment held, for the preview.
    const std::optional<QString>& bestFragment() const { return bestFragment_; }
    const std::map<QString, std::int64_t>& seen() const { return seen_; }

private:
    PartialNumberOptions options_;
    ValidationOptions validation_;
    std::map<QString, std::int64_t> seen_;
    double lastSeen_ = 0;
    std::map<QString, double> times_;
    std::optional<QString> bestFragment_;
};

} // namespace tessary
