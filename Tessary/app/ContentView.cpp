/*
 * Builds the chat root and keeps its widgets in step with a ContentViewModel. The model holds the
 * path, the presented mini app and the about flag; user actions, menu commands and app state
 * changes go into it, and its changed signal leads to sync, which writes the result to the stack,
 * the call overlay, the menu and the alert. The app state is reached through callbacks with weak
 * pointers. The navigation stack and the mini app host both fill the view, with the host on top.
 */
#include "Tessary/app/ContentView.h"

#include "TessaryCore/connectors/NativeConnectionStore.h"

#include "Tessary/features/launcher/ui/NativeMiniAppHost.h"
#include "Tessary/ui/navigation/DesktopMenuTarget.h"
#include "Tessary/features/launcher/NativeMiniAppModal.h"
#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"
#include "Tessary/app/NativeMiniAppRoot.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/app/RootFlow.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/state/AppState.h"
#include "Tessary/features/voice/LiveCallScreen.h"
#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "TessaryCore/base/AppBundle.h"

#include <QApplication>
#include <QPushButton>
#include <QShowEvent>

namespace tessary {

namespace {

// Gives nullopt when there is no info dictionary or the entry is not a string; aboutMessage
// receives that as it is.
std::optional<QString> shortVersion()
{
    const auto info = AppBundle::main().infoDictionary;
    const QVariant version = info ? info->value(QStringLiteral("CFBundleShortVersionString")) : QVariant();
    return version.typeId() == QMetaType::QString ? std::optional<QString>(version.toString()) : std::nullopt;
}

} // namespace

ContentView::ContentView(AppState* appState, ConversationStore* store, NativeConnectionStore* connections,
                         QWidget* chat, QWidget* parent)
    : QWidget(parent)
{
    // The callbacks below hold the state weakly. Once it is gone they report no token, no settings
    // tab and no deep link, and their actions do nothing.
    QPointer<AppState> state(appState);
    model_ = new ContentViewModel(
        {
            .token = [state] { return state ? state->token() : std::nullopt; },
            .settingsTabSelected = [state] { return state && state->selectedTab() == AppTab::settings; },
            .hasPendingDeepLink = [state] { return state && state->pendingDeepLink().has_value(); },
            .clearPendingDeepLink =
                [state] {
                    if (state && state->pendingDeepLink())
                        state->setPendingDeepLink(std::nullopt);
                },
            .selectChatTab =
                [state] {
                    if (state)
                        state->selectTab(AppTab::chat, false);
                },
            .liveVoiceIdle =
                [] { return ConversationLiveVoice::shared().state() == ConversationLiveVoice::State::idle; },
            // Whatever field is being edited ends editing, so nothing of the chat stays active under a mini app.
            .endTextEditing =
                [] {
                    if (QWidget* focused = QApplication::focusWidget())
                        focused->clearFocus();
                },
        },
        this);

    // The environment and the menu target keep callbacks that reach the model, so these check a
    // weak pointer before each use.
    QPointer<ContentViewModel> model(model_);
    environment_ = new ScreenEnvironment(appState, store, {[model](const NativeConnectorDestination& destination) {
                                             if (model)
                                                 model->setMiniApp(destination);
                                         }},
                                         this);
    environment_->install(this);

    stack_ = new NavigationStack(chat, &NativeMiniAppRoot::page, NavigationStack::Bar::whilePushed, this);
    // Created after stack_, so as the later sibling it lies above the chat.
    host_ = new NativeMiniAppHost(
        &model_->sessions(),
        [](NativeMiniAppSession* session, QWidget* parent) {
            // Copied out so that the factory below, which the view may call later, does not depend
            // on the session pointer.
            const NativeConnectorDestination destination = session->destination();
            auto* view = new NativeMiniAppModalView(
                session, [destination](QWidget* at) { return new NativeMiniAppRoot(destination, at); },
                &NativeMiniAppRoot::page, parent);
            // A running voice call shows over the presented mini app only.
            NativeMiniAppModal* modal = view->modal();
            auto* call =
                LiveCallScreen::overlay(view, ConversationLiveVoice::shared(), modal->liveCallOverlayEnabled());
            // The connection ends when either modal or call is destroyed, so the two captured
            // pointers are valid whenever it runs.
            QObject::connect(modal, &NativeMiniAppModal::changed, call,
                             [modal, call] { call->setCallEnabled(modal->liveCallOverlayEnabled()); });
            return view;
        },
        this);
    // A running voice call shows over the chat while no mini app covers it.
    liveCall_ = LiveCallScreen::overlay(stack_, ConversationLiveVoice::shared(), true);
    menu_ = new DesktopMenuTarget(this);
    menu_->setPerform([model](DesktopMenuCommand command) {
        if (model)
            model->perform(command);
    });

    // The path travels in a circle: the stack reports a change, the model stores it and emits
    // changed, and sync hands the same path back to the stack. The model must therefore store the
    // path before it emits, or sync would undo the user's navigation.
    connect(stack_, &NavigationStack::pathChanged, model_, [this] { model_->setPath(stack_->path()); });
    connect(model_, &ContentViewModel::changed, this, &ContentView::sync);
    if (connections)
        connect(connections, &NativeConnectionStore::statusesChanged, model_,
                &ContentViewModel::connectionStatusesChanged);
    // A call under way narrows the menu.
    connect(&ConversationLiveVoice::shared(), &ConversationLiveVoice::stateChanged, this, &ContentView::sync);
    // The reactions run after the change that caused them, each on the state as it finds it.
    if (appState)
        connect(
            appState, &AppState::didChange, this, [this](AppState::Field f) { appStateChanged(int(f)); },
            Qt::QueuedConnection);
    // No signal has been emitted yet, so the widgets get their first state here.
    sync();
}

// Takes the field as an int because the header merely forward-declares AppState and cannot name
// its nested enum.
void ContentView::appStateChanged(int field)
{
    switch (AppState::Field(field)) {
    case AppState::Field::selectedTab: model_->selectedTabChanged(); break;
    case AppState::Field::pendingDeepLink: model_->pendingDeepLinkChanged(); break;
    case AppState::Field::connectorReturnVersion: model_->connectorReturnVersionChanged(); break;
    case AppState::Field::token: model_->tokenChanged(); break;
    default: break;
    }
}

// Writes the model's whole state to the widgets and may run at any change, so each step has to
// bear repetition.
void ContentView::sync()
{
    stack_->setPath(model_->path());
    const bool miniAppOpen = model_->miniApp().has_value();
    // Under an open mini app the chat takes no input and is left out of the accessibility tree.
    stack_->setEnabled(!miniAppOpen);
    stack_->setAccessibleDescription(miniAppOpen ? QStringLiteral("hidden") : QString());
    liveCall_->setCallEnabled(!miniAppOpen);
    menu_->setEnabledCommands(model_->menuCommands());

    // about_ is a weak pointer that turns null when the alert is deleted. While the alert exists,
    // further calls of sync do not open a second one.
    if (model_->showsDesktopAbout() && !about_) {
        // The name goes in the box as well: window managers cut or hide a dialog's title.
        about_ = new KitAlert(QStringLiteral("Quibb"), RootFlow::aboutMessage(shortVersion()), this);
        about_->setAttribute(Qt::WA_DeleteOnClose);
        about_->addButton(QStringLiteral("Done"), KitAlert::Role::cancel);
        // Clears the model's flag however the dialog ends. Otherwise the first sync after the
        // alert's deletion would find the flag set and about_ null, and open it again.
        connect(about_, &QDialog::finished, model_, &ContentViewModel::dismissAbout);
        about_->open();
    }
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. They are skipped because appear applies the routing rule, which empties the
    // navigation path unless the settings tab is selected.
    if (!event->spontaneous())
        model_->appear();
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // There is no layout, so both layers are sized by hand to the full area.
    stack_->setGeometry(rect());
    host_->setGeometry(rect());
}

} // namespace tessary
