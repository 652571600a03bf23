#pragma once

#include "Tessary/app/ContentViewModel.h"
#include "Tessary/ui/kit/KitAlert.h"

#include <QPointer>
#include <QWidget>

namespace tessary {

class AppState;
class NativeConnectionStore;
class ConversationLiveCallOverlay;
class ConversationStore;
class DesktopMenuTarget;
class NativeMiniAppHost;
class NavigationStack;
class ScreenEnvironment;

// The signed-in, admitted and onboarded root: the chat under its navigation stack, with the resident
// mini apps layered over it. Lives as long as those conditions hold; its mini apps go with it.
class ContentView : public QWidget {
    Q_OBJECT
public:
    // `chat` is the page at the bottom of the navigation stack; the view takes ownership.
    // A change of `connections`' statuses drops the resident mini apps whose connection changed.
    ContentView(AppState* appState, ConversationStore* store, NativeConnectionStore* connections, QWidget* chat,
                QWidget* parent = nullptr);

    ContentViewModel& model() { return *model_; }
    NavigationStack* navigationStack() const { return stack_; }
    NativeMiniAppHost* miniAppHost() const { return host_; }
    DesktopMenuTarget* menu() const { return menu_; }
    ConversationLiveCallOverlay* liveCallOverlay() const { return liveCall_; }
    // The about alert while it shows, else nullptr.
    KitAlert* about() const { return about_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void appStateChanged(int field);
    void sync();

    ContentViewModel* model_ = nullptr;
    ScreenEnvironment* environment_ = nullptr;
    NavigationStack* stack_ = nullptr;
    NativeMiniAppHost* host_ = nullptr;
    DesktopMenuTarget* menu_ = nullptr;
    ConversationLiveCallOverlay* liveCall_ = nullptr;
    QPointer<KitAlert> about_;
};

} // namespace tessary
