#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/net/FilesClient.h"

#include <functional>

class QObject;
class QWidget;

namespace tessary {

class AppState;
class FilesSession;
class NativeFilesView;

// The file library as a screen: the session its widgets read, made over the application's state, and
// the list's paging and reloads, which its widgets ask for.
namespace FilesScreen {

// The session under `appState` (none: no token, the default name) over `client`, owned by `parent`.
FilesSession* session(FilesClient& client, AppState* appState, QObject* parent);

NativeFilesView* make(FilesClient& client, AppState* appState, std::function<void(const QuibbHandoff&)> onAsk,
                      Clock& clock = Clock::system(), QWidget* parent = nullptr);

} // namespace FilesScreen

} // namespace tessary
