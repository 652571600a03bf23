/*
 * Connects the mailbox screens to the application. services gathers what they need from the app
 * state above a widget, mostly as callbacks, and install registers two factories that build that
 * bundle when a screen is opened. From there the bundle passes by value into the screen objects,
 * and each of those goes into its view.
 */
#include "Tessary/features/email/EmailFeature.h"

#include "Tessary/api/AssistantEmailAPI.h"
#include "Tessary/features/email/ui/AssistantEmailLibraryView.h"
#include "Tessary/features/email/ui/AssistantEmailSettingsView.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/PreviewCopies.h"
#include "TessaryCore/base/UuidText.h"

#include <QUuid>

namespace tessary::EmailFeature {

EmailServices services(QWidget* parent, std::function<void(const QuibbHandoff&)> onAsk)
{
    // The callbacks below each hold their own copy of this guarded pointer, so they may outlive
    // the app state: the token is then none and a hand-off does nothing.
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    EmailServices made;
    made.client = &AssistantEmailAPI::shared();
    made.appState = state;
    // Asks for the token at each call, so the same services follow a change of account.
    made.tokens = [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; };
    made.onAsk = std::move(onAsk);
    made.returnToChat = [state](const QuibbHandoff& handoff) {
        if (state)
            state->returnToChat(handoff);
    };
    made.pasteboard = &Pasteboard::system();
    // Each reader stages its files in a private folder of this run, which goes with the run.
    made.stagingFolder = [] {
        // A fresh UUID per call gives two open readers separate folders.
        return PreviewCopies::shared().pathFor(QStringLiteral("email-") + uuidUpper(QUuid::createUuid()));
    };
    // Gives nullptr when no calendar screen is registered, so the caller has to check before
    // showing it.
    made.calendar = [state](QWidget* holder) -> QWidget* {
        const FeatureScreens::Factory* factory = FeatureScreens::find(FeatureScreen::quibbCalendar);
        if (!factory)
            return nullptr;
        FeatureScreenContext context;
        context.id = QStringLiteral("quibb-calendar");
        context.token = state && state->token() ? *state->token() : QString();
        // Questions from the calendar return to the chat, whatever onAsk the mailbox itself was
        // given.
        context.onAsk = [state](const QuibbHandoff& handoff) {
            if (state)
                state->returnToChat(handoff);
        };
        return (*factory)(context, holder);
    };
    made.now = [] { return QDateTime::currentDateTime(); };
    return made;
}

QWidget* screen(EmailServices services, QWidget* parent)
{
    return new MiniAppPageStack(new AssistantEmailLibraryView(new EmailInboxScreen(std::move(services))), parent);
}

QWidget* settingsSections(QWidget* parent)
{
    return new AssistantEmailSettingsSections(new EmailSettingsScreen(services(parent)), parent);
}

void install()
{
    // The services are made here, on opening, because the app state is found through the parent
    // widget.
    FeatureScreens::add(FeatureScreen::email, [](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
        return screen(services(parent, context.onAsk), parent);
    });
    FeatureScreens::add(FeatureScreen::emailSettings, [](const FeatureScreenContext&, QWidget* parent) -> QWidget* {
        return new AssistantEmailSettingsView(new EmailSettingsScreen(services(parent)), parent);
    });
}

} // namespace tessary::EmailFeature
