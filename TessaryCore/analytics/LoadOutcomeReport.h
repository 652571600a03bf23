#pragma once

#include "TessaryCore/analytics/MiniAppLoadRecorder.h"

#include <optional>

namespace tessary {

// Tells the mini app a screen sits in how its load went, each time that changes to a known outcome.
class LoadOutcomeReport {
public:
    void report(const QObject* screen, std::optional<MiniAppLoadVisit::Outcome> outcome)
    {
        if (outcome == last_)
            return;
        last_ = outcome;
        if (outcome)
            if (MiniAppLoadRecorder* recorder = MiniAppLoadRecorder::of(screen))
                recorder->record(*outcome);
    }

private:
    std::optional<MiniAppLoadVisit::Outcome> last_;
};

} // namespace tessary
