/*
 * Turns a settings destination into the widget that shows it and hands each screen the state, API
 * clients and feature callbacks it works with. install() stores the hooks and registers the
 * factories for the settings and invites screens. screen() builds the bare content for a
 * destination, while page() passes screen() on to makeSettingsPage() for use on a navigation
 * stack. The application state is looked up through the parent widget, so the parent has to be
 * inside a screen environment before anything is built.
 */
#include "Tessary/app/SettingsRoutes.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/AccountAPI.h"
#include "Tessary/api/DictationVocabularyAPI.h"
#include "Tessary/api/InvitesAPI.h"
#include "Tessary/features/calls/CallsFeature.h"
#include "Tessary/features/connections/ConnectionsFeature.h"
#include "Tessary/features/contacts/PhoneContactsFeature.h"
#include "Tessary/features/email/EmailFeature.h"
#include "Tessary/features/health/HealthFeature.h"
#include "Tessary/features/sms/SmsFeature.h"
#include "Tessary/features/calls/QtCallRecordingMedia.h"
#include "Tessary/features/dictation/DictationVocabularyScreen.h"
#include "Tessary/features/dictation/ui/DictationVocabularyView.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/profile/ProfileScreens.h"
#include "Tessary/features/profile/ui/NotificationsView.h"
#include "Tessary/features/profile/ui/ProfileView.h"
#include "Tessary/features/settings/AssistantSettingsScreen.h"
#include "Tessary/features/settings/ContactSupportScreen.h"
#include "Tessary/features/settings/InvitesScreen.h"
#include "Tessary/features/settings/SettingsScreens.h"
#include "Tessary/features/settings/ui/AssistantSettingsView.h"
#include "Tessary/features/settings/ui/ContactSupportView.h"
#include "Tessary/features/settings/ui/InvitesView.h"
#include "Tessary/features/settings/ui/SettingsDestinationView.h"
#include "Tessary/features/settings/ui/SettingsSheetView.h"
#include "Tessary/platform/DesktopNotificationPermission.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

namespace tessary::SettingsRoutes {

namespace {

// Created on first use, so it does not depend on the order of static initialisation. Until
// install() runs the hooks hold their defaults, which is why they are tested before being called.
Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

QWidget* hub(QWidget* parent)
{
    // The companion row is read when the hub is built, so a later install() affects only hubs made
    // after it.
    SettingsServices services;
    services.appState = ScreenEnvironment::appStateOf(parent);
    services.companionRow = hooks().companionRow;
    return makeSettingsScreen(std::move(services), parent);
}

// Shared by the profile and notifications screens. The API and the permission object are
// process-wide instances passed by address, so the screens must not delete them.
AccountScreenServices accountServices(const QWidget* parent)
{
    return {.appState = ScreenEnvironment::appStateOf(parent),
            .accounts = &AccountAPI::shared(),
            .permission = &DesktopNotificationPermission::shared()};
}

} // namespace

void install(Hooks next)
{
    // Replaces the whole set of hooks; a field left unset in the new one does not keep its earlier
    // value.
    hooks() = std::move(next);
    FeatureScreens::add(FeatureScreen::settings,
                        [](const FeatureScreenContext&, QWidget* parent) { return hub(parent); });
    FeatureScreens::add(FeatureScreen::invites, [](const FeatureScreenContext&, QWidget* parent) -> QWidget* {
        return makeInvitesScreen(ScreenEnvironment::appStateOf(parent), &InvitesAPI::shared(), parent);
    });
}

QWidget* screen(SettingsDestination destination, QWidget* parent)
{
    using D = SettingsDestination;
    switch (destination) {
    case D::settings: return hub(parent);
    case D::yourAssistant: {
        const ScreenEnvironment* env = ScreenEnvironment::of(parent);
        // Without an environment both the state and the store are null. The audio part starts
        // empty and is filled in field by field below.
        AssistantSettingsStore::Services services{.appState = env ? env->appState() : nullptr,
                                                  .store = env ? env->store() : nullptr,
                                                  .api = &APIClient::shared(),
                                                  .audio = {}};
        services.audio.media = QtCallRecordingMedia::factory();
        // The playback and live voice objects are looked up when a callback runs, not while the
        // screen is being built.
        services.audio.stopCallPlayback = [] { CallsFeature::playback().stop(false); };
        services.audio.liveVoiceIdle = [] { return ConversationLiveVoice::shared().state() == LiveVoice::State::idle; };
        services.audio.watchLiveVoice = [](QObject* context, std::function<void()> changed) {
            // Using the context as receiver ends the connection when that object is destroyed, so
            // the callback is not run for a screen that has gone.
            QObject::connect(&ConversationLiveVoice::shared(), &ConversationLiveVoice::stateChanged, context,
                             [changed = std::move(changed)] { changed(); });
        };
        // The mailbox and number sections come in as factories, so the settings screen can create
        // them under a holder of its own.
        services.mailboxSections = [](QWidget* holder) { return EmailFeature::settingsSections(holder); };
        services.numberSection = [](QWidget* holder) { return SmsFeature::settingsSection(holder); };
        return makeAssistantSettingsScreen(std::move(services), parent);
    }
    case D::profile: return makeProfileScreen(accountServices(parent), parent);
    case D::notifications: return makeNotificationsScreen(accountServices(parent), parent);
    case D::me: {
        // The user's own card is the contacts feature's page of "me"; without a session there is none: an empty page.
        const AppState* state = ScreenEnvironment::appStateOf(parent);
        if (!state || !state->token())
            return new QWidget(parent);
        // The card is found through the feature registry. If no factory is registered the result
        // is null, unlike the empty widget given when there is no session.
        const FeatureScreens::Factory* card = FeatureScreens::find(FeatureScreen::contactDetail);
        if (!card)
            return nullptr;
        FeatureScreenContext context;
        context.id = QStringLiteral("me");
        // The token check above is what makes this dereference valid.
        context.token = *state->token();
        context.route.initialSource = NativeContactSource::quibb;
        return (*card)(context, parent);
    }
    case D::support:
        return makeContactSupportScreen(ScreenEnvironment::appStateOf(parent), ContactSupport::supportEmail(),
                                        ContactSupport::faqURL(), Clock::system(), parent);
    case D::quillet:
    case D::quilletRecents:
    case D::quilletWritingStyle:
    case D::quilletTryStyles:
    // One hook serves all five dictation destinations and gets the destination to tell them apart;
    // without the hook there is no page.
    case D::quilletHelp: return hooks().dictation ? hooks().dictation(destination, parent) : nullptr;
    case D::vocabulary:
        // An installed vocabulary API takes precedence over the shared one.
        return DictationVocabularyScreen::page(
            ScreenEnvironment::appStateOf(parent),
            hooks().vocabulary ? hooks().vocabulary : &DictationVocabularyAPI::shared(), parent);
    case D::quibbConnections: return ConnectionsFeature::connectionsList(parent);
    case D::phoneContacts: {
        // The name is read each time the callback runs, possibly after the state is gone; the
        // guarded pointer then yields an empty name.
        QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
        return PhoneContactsFeature::screen([state] { return state ? state->assistantPreferences().name : QString(); },
                                            parent);
    }
    case D::appleHealth: {
        // The stack is searched for when the callback runs, since the page may not be on one yet
        // while it is being built. If the holder has been deleted or has no stack, nothing is
        // popped.
        QPointer<QWidget> holder(parent);
        return HealthFeature::appleHealthScreen(
            false,
            [holder] {
                if (NavigationStack* stack = holder ? NavigationStack::of(holder) : nullptr)
                    stack->pop();
            },
            parent);
    }
    }
    // Each case above returns, so only a value without a case gets here.
    return nullptr;
}

QWidget* page(SettingsDestination destination, QWidget* parent)
{
    // screen() is passed as a function rather than called, which leaves makeSettingsPage() to
    // decide when the content is built and under which parent.
    return makeSettingsPage(destination, &screen, ScreenEnvironment::appStateOf(parent), parent);
}

} // namespace tessary::SettingsRoutes
