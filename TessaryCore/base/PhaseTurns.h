#pragma once

#include "TessaryCore/base/ScenePhase.h"

#include <QString>

namespace tessary {

// The phase a store's read key follows: each change of phase moves the key for good, so that coming
// back from the background reads again, shown or not.
class PhaseTurns {
public:
    ScenePhase phase() const { return phase_; }
    bool active() const { return phase_ == ScenePhase::active; }
    // False when the phase is the same.
    bool set(ScenePhase phase)
    {
        if (phase_ == phase)
            return false;
        phase_ = phase;
        ++turns_;
        return true;
    }
    // The key's part: the phase and how often it turned.
    QString key() const { return scenePhaseName(phase_) + u'|' + QString::number(turns_); }

private:
    ScenePhase phase_ = ScenePhase::active;
    int turns_ = 0;
};

} // namespace tessary
