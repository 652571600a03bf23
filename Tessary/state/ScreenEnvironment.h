#pragma once

#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tessary {

class AppState;
class ConversationStore;

// Opens another mini app from a screen; the current one is replaced.
struct NativeMiniAppOpenAction {
    std::function<void(const NativeConnectorDestination&)> perform;
};

// What the chat root hands every screen below it, the mini-app layer included.
class ScreenEnvironment : public QObject {
    Q_OBJECT
public:
    ScreenEnvironment(AppState* appState, ConversationStore* store, NativeMiniAppOpenAction open,
                      QObject* parent = nullptr);

    AppState* appState() const;
    ConversationStore* store() const;
    const NativeMiniAppOpenAction& open() const { return open_; }

    // The environment a widget sits in, or nullptr outside the chat root.
    static ScreenEnvironment* of(const QObject* widget);
    // The app state of that environment; nullptr outside the chat root.
    static AppState* appStateOf(const QObject* widget);
    void install(QObject* host);

private:
    QPointer<AppState> appState_;
    QPointer<ConversationStore> store_;
    NativeMiniAppOpenAction open_;
};

} // namespace tessary
