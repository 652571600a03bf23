#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/calls/ConversationCallPlayback.h"
#include "TessaryCore/net/CallHistoryClient.h"
#include "TessaryCore/net/PhoneCallClient.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace tessary {

class AppState;

// What the calls screens work with. The application gives the process-wide ones; tests give
// their own.
struct CallsServices {
    std::shared_ptr<CallHistoryClient> history;
    std::shared_ptr<PhoneCallClient> calls;
    ConversationCallPlayback* playback = nullptr;
    Clock* clock = nullptr;
    // The session and the assistant's name; the screen environment's when none is given.
    QPointer<AppState> appState;
    // Opens a link outside the application; the desktop's handler when none is given.
    std::function<void(const QUrl&)> openURL;

    // The shared API clients, the shared player with Qt's media, and the system clock.
    static CallsServices shared();
    // Fills what is missing from the shared services and the screen environment of `widget`.
    CallsServices completed(const QWidget* widget) const;
};

namespace CallsFeature {

// Registers the "calls" screen with the feature router; the application calls it once at start.
void install();
// The application's player of call recordings, playing through Qt Multimedia.
ConversationCallPlayback& playback();
// The scene phase of the application's state (Qt's), as the screens load by it.
ScenePhase scenePhase(Qt::ApplicationState state);
ScenePhase currentScenePhase();

} // namespace CallsFeature

} // namespace tessary
