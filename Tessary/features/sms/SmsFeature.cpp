/*
 * Builds the service bundle that the SMS screens run on and makes the widgets through which they
 * are opened. install() records the connection store's number store in a static pointer, and
 * services() reads that pointer each time it builds a bundle, so install() has to run first. A
 * bundle built earlier carries a null number store, and a connection page made from it has no
 * model. The app state is looked up from the widget passed to services().
 */
#include "Tessary/features/sms/SmsFeature.h"

#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/ContactIdentitiesAPI.h"
#include "Tessary/api/SMSAPI.h"
#include "Tessary/features/sms/SmsScreens.h"
#include "Tessary/features/sms/ui/NativePhoneSettingsSection.h"
#include "Tessary/features/sms/ui/NativeSMSConnectionView.h"
#include "Tessary/features/sms/ui/NativeSMSView.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"

namespace tessary {

std::optional<QString> SmsServices::token() const
{
    return appState ? appState->token() : std::nullopt;
}

QString SmsServices::assistantName() const
{
    // With the app state gone, the name is the one that default-constructed preferences carry.
    return appState ? appState->assistantPreferences().name : AssistantPreferences{}.name;
}

namespace SmsFeature {

namespace {

QPointer<NativeSMSNumberStore>& numberStore()
{
    // The QPointer turns null when the store is destroyed, so a bundle built after that gets null
    // and not a dangling pointer.
    static QPointer<NativeSMSNumberStore> store;
    return store;
}

} // namespace

SmsServices services(QWidget* parent, std::function<void(const QuibbHandoff&)> onAsk)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    SmsServices made;
    made.sms = &SMSAPI::shared();
    made.numbers = &AssistantNumberAPI::shared();
    made.identities = &ContactIdentitiesAPI::shared();
    made.numberStore = numberStore();
    made.clock = &Clock::system();
    made.appState = state;
    made.pasteboard = &Pasteboard::system();
    made.openURL = [](const QUrl& url) { URLOpener::open(url); };
    // A handler given by the caller wins. The default one holds the app state weakly, because the
    // bundle can outlive it, and then does nothing.
    made.onAsk =
        onAsk ? std::move(onAsk) : std::function<void(const QuibbHandoff&)>([state](const QuibbHandoff& handoff) {
            if (state)
                state->returnToChat(handoff);
        });
    // The bundle comes in as an argument and not as a capture, so it doesn't have to hold a copy
    // of itself.
    made.inbox = [](const SmsServices& services) -> QWidget* { return SmsInboxScreen::page(services); };
    return made;
}

QWidget* screen(SmsServices services, QWidget* parent)
{
    auto* root = SmsInboxScreen::page(std::move(services));
    return new MiniAppPageStack(root, QStringLiteral("SMS"), parent);
}

QWidget* connectionPage(QWidget* parent)
{
    return new MiniAppPageStack(SmsConnectionScreen::page(services(parent)), NativeSMSConnectionView::title(), parent);
}

QWidget* settingsSection(QWidget* parent)
{
    return PhoneSettingsScreen::section(services(parent), parent);
}

void install(NativeConnectionStore& connections, std::function<std::optional<QString>()> tokens)
{
    numberStore() = &connections.smsNumber();
    connections.smsNumber().setTokens(std::move(tokens));
    FeatureScreens::add(FeatureScreen::sms, [](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
        return screen(services(parent, context.onAsk), parent);
    });
}

} // namespace SmsFeature

} // namespace tessary
