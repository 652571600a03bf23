#pragma once

#include "TessaryCore/base/ScenePhase.h"

#include <QString>

namespace tessary {

// The phase a store's read key follows: each change of phase moves the key for good, so that coming
// back from the background reads again, shown or not.
class PhaseTurns {
public:
    ScenePhase phase() const { return m_phase; }
    bool active() const { return m_phase == ScenePhase::active; }
    // False when the phase is the same.
    bool set(ScenePhase phase)
    {
        if (m_phase == phase)
            return false;
        m_phase = phase;
        ++m_turns;
        return true;
    }
    // The key's part: the phase and how often it turned.
    QString key() const { return scenePhaseName(m_phase) + u'|' + QString::number(m_turns); }

private:
    ScenePhase m_phase = ScenePhase::active;
    int m_turns = 0;
};

} // namespace tessary
