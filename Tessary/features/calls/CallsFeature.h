#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/calls/ConversationCallDestination.h"
#include "TessaryCore/calls/ConversationCallPlayback.h"
#include "TessaryCore/net/CallHistoryClient.h"
#include "TessaryCore/net/PhoneCallClient.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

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
// A link opened in a chat: when it names a call (a full call link, or a short link through its
// one redirect), the call sheet is presented over `host` and the answer is true. False when the
// link names no call, its short link can't be reached, or the session changed meanwhile; the
// caller then opens the link as any other.
QCoro::Task<bool> presentCallLink(QUrl link, QPointer<QWidget> host, CallsServices services = {});
// A chat's own routing of opened links: the call a short link redirects to (production hosts),
// none when it names no call; throws when the short link can't be reached.
QCoro::Task<std::optional<ConversationCallDestination>> resolveShortCallLink(QUrl link);
// The call sheet as the content of a cover that a chat presents; `done` runs when it asks to close.
QWidget* callCover(const ConversationCallDestination& destination, std::function<void()> done,
                   CallsServices services = {}, QWidget* parent = nullptr);
// The scene phase of the application's state (Qt's), as the screens load by it.
ScenePhase scenePhase(Qt::ApplicationState state);
ScenePhase currentScenePhase();

} // namespace CallsFeature

} // namespace tessary
