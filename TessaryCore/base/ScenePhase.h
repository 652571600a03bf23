#pragma once

#include <QString>

namespace tessary {

// Whether the application's window is in front and in use, shown but not in use, or hidden.
// Screens load only while it is active.
enum class ScenePhase { active, inactive, background };

inline QString scenePhaseName(ScenePhase phase)
{
    switch (phase) {
    case ScenePhase::active:
        return QStringLiteral("active");
    case ScenePhase::inactive:
        return QStringLiteral("inactive");
    case ScenePhase::background:
        break;
    }
    return QStringLiteral("background");
}

} // namespace tessary
