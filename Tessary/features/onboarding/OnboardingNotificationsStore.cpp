#include "Tessary/features/onboarding/OnboardingNotificationsStore.h"

#include "Tessary/platform/DesktopNotificationPermission.h"
#include "Tessary/state/AccountScreenServices.h"
#include "Tessary/state/AppState.h"

namespace tessary {

OnboardingNotificationsStore::OnboardingNotificationsStore(AccountScreenServices services, QObject* parent)
    : QObject(parent), services_(std::make_unique<AccountScreenServices>(std::move(services)))
{
}

OnboardingNotificationsStore::~OnboardingNotificationsStore() = default;

void OnboardingNotificationsStore::enableNotifications()
{
    const bool granted = services_->permission && services_->permission->requestAuthorization();
    if (services_->appState)
        services_->appState->setNotificationStatus(granted ? NotificationStatus::authorized
                                                           : NotificationStatus::denied);
    if (granted)
        services_->permission->registerForRemoteNotifications();
    finish();
}

void OnboardingNotificationsStore::notNow()
{
    finish();
}

void OnboardingNotificationsStore::finish()
{
    AppState* state = services_->appState;
    // Without a session there is nothing to complete: the step stays and can be answered again.
    if (!state || !state->token())
        return;
    state->completeSignIn(*state->token());
}

OnboardingResume::Outcome OnboardingResume::run(const AccountScreenServices& services)
{
    AppState* state = services.appState;
    if (!state || !state->token())
        return Outcome::nothing;
    const QString token = *state->token();
    const NotificationStatus status =
        services.permission ? services.permission->status() : NotificationStatus::notDetermined;
    if (status == NotificationStatus::notDetermined)
        return Outcome::notificationStep;
    state->completeSignIn(token);
    return Outcome::completed;
}

} // namespace tessary
