#pragma once

#include <QString>
#include <Qt>

namespace tessary {

// Whether the application's window is in front and in use, shown but not in use, or hidden.
// Screens load only while it is active.
enum class ScenePhase { active, inactive, background };

inline QString scenePhaseName(ScenePhase phase)
{
    switch (phase) {
    case ScenePhase::active: return QStringLiteral("active");
    case ScenePhase::inactive: return QStringLiteral("inactive");
    case ScenePhase::background: break;
    }
    return QStringLiteral("background");
}

// The phase of a window of the application: hidden and suspended applications are in the
// background, and so is a minimised window, which X11 reports only as an inactive application.
inline ScenePhase scenePhaseOf(Qt::ApplicationState state, bool windowMinimised)
{
    if (windowMinimised)
        return ScenePhase::background;
    switch (state) {
    case Qt::ApplicationActive: return ScenePhase::active;
    case Qt::ApplicationInactive: return ScenePhase::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: break;
    }
    return ScenePhase::background;
}

} // namespace tessary
