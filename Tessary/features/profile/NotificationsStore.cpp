/*
 * Loads the account's notification settings and saves changes to them, showing a new value before
 * the backend has confirmed it. restart() empties the state and loads through read_; setEnabled()
 * writes the new value into profile_ and starts save(), which then takes over the backend's
 * profile or puts the old value back. saving_ admits one change at a time. Each change to the
 * loaded values is also copied to AppState by keepPreviewsInState().
 */
#include "Tessary/features/profile/NotificationsStore.h"

#include "Tessary/platform/DesktopNotificationPermission.h"
#include "Tessary/state/AccountScreenServices.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/AccountClient.h"

namespace tessary {

NotificationsStore::NotificationsStore(AccountScreenServices services, QObject* parent)
    : ChangeNotifier(parent), services_(std::make_unique<AccountScreenServices>(std::move(services)))
{
    // Whatever became of a load, its end ends the loading, while the newest one's answer stands.
    read_.account(sessionOf(*services_)).onFailure(QString::fromLatin1(loadFailedText)).endBusyOnFirstAnswer();
    // The "Push" row follows this device's permission however it changes.
    if (AppState* state = services_->appState) {
        connect(state, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::notificationStatus)
                emit changed();
        });
    }
}

// Defined here, where AccountScreenServices is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
NotificationsStore::~NotificationsStore() = default;

bool NotificationsStore::isEnabled(Channel channel) const
{
    if (!profile_)
        return false;
    return channel == Channel::quibb ? profile_->quibb_notifications_enabled
                                     : profile_->quibb_notification_previews_enabled;
}

// One running save locks both channels. Otherwise previews depend on the main channel: with quibb
// off, the previews toggle is locked while the quibb toggle still works.
bool NotificationsStore::toggleInteractive(Channel channel) const
{
    if (!saving_.empty())
        return false;
    return channel == Channel::quibb || (profile_ && profile_->quibb_notifications_enabled);
}

NotificationsStore::PushRow NotificationsStore::pushRow() const
{
    const NotificationStatus status =
        services_->appState ? services_->appState->notificationStatus() : NotificationStatus::notDetermined;
    if (status == NotificationStatus::authorized)
        return PushRow::on;
    // Without an AppState the status counts as notDetermined and the row offers to enable. A
    // status that is neither authorized nor notDetermined leads to the settings, as
    // pushButtonTapped() asks for permission only from the enable row.
    return status == NotificationStatus::notDetermined ? PushRow::enable : PushRow::settings;
}

void NotificationsStore::keepPreviewsInState()
{
    if (profile_ && services_->appState)
        services_->appState->setQuibbNotificationPreviewsEnabled(profile_->quibb_notification_previews_enabled);
}

void NotificationsStore::write(ProfileResponse& profile, Channel channel, bool value)
{
    (channel == Channel::quibb ? profile.quibb_notifications_enabled : profile.quibb_notification_previews_enabled) =
        value;
}

void NotificationsStore::restart()
{
    // The read this starts stales the one under way.
    profile_.reset();
    // Emptied here because a save whose answer is dropped returns without removing its channel,
    // which would keep the toggles locked.
    saving_.clear();
    emit changed();
    loadProfile();
}

void NotificationsStore::stop()
{
    // Affects the load only. A save does not run through read_ and carries on.
    read_.reset();
}

QCoro::Task<> NotificationsStore::loadProfile()
{
    if (!services_->appState || !services_->appState->token())
        co_return;
    auto asking = services_->accounts->profile(*services_->appState->token());
    co_await read_.run(std::move(asking), {}, [this](ProfileResponse& answer) {
        profile_ = std::move(answer);
        keepPreviewsInState();
    });
}

void NotificationsStore::setEnabled(bool value, Channel channel)
{
    if (!saving_.empty() || !profile_ || !services_->appState || !services_->appState->token()) {
        emit changed(); // the toggle shows the unchanged value again
        return;
    }
    const QString token = *services_->appState->token();
    // The old value must be read before write() replaces it. Turning previews from on to off keeps
    // previous = true, and a failed save writes that true back.
    const bool previous = isEnabled(channel);
    read_.setError(std::nullopt);
    write(*profile_, channel, value);
    keepPreviewsInState();
    // Inserted before changed() goes out, so listeners find the new value and the locked toggles
    // together.
    saving_.insert(channel);
    emit changed();
    save(this, *services_, channel, value, token, previous);
}

QCoro::Task<> NotificationsStore::save(NotificationsStore* model, AccountScreenServices services, Channel channel,
                                       bool value, QString token, bool previous)
{
    ProfilePatchRequest patch;
    (channel == Channel::quibb ? patch.quibb_notifications_enabled : patch.quibb_notification_previews_enabled) = value;
    auto guard = GenerationGuard(model, {}).account(sessionOf(services));
    auto saving = services.accounts->updateProfile(std::move(patch), token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(saving));
    if (!answer)
        co_return;
    NotificationsStore* self = model;
    if (!answer.failed()) {
        // The backend's whole profile replaces the local one, so the other channel is refreshed as
        // well.
        self->profile_ = *answer;
    } else {
        // restart() may have emptied profile_ meanwhile. There is then nothing to put back, and
        // saving_ was cleared along with it.
        if (!self->profile_)
            co_return;
        write(*self->profile_, channel, previous);
        self->read_.setError(QString::fromLatin1(saveFailedText));
    }
    self->keepPreviewsInState();
    self->saving_.erase(channel);
    emit self->changed();
}

void NotificationsStore::pushButtonTapped()
{
    if (pushRow() != PushRow::enable) {
        emit settingsRequested();
        return;
    }
    DesktopNotificationPermission* permission = services_->permission;
    if (!permission)
        return;
    if (permission->requestAuthorization())
        permission->registerForRemoteNotifications();
    // The status is stored whether or not permission was granted, so a refusal shows in the row
    // too.
    if (services_->appState)
        services_->appState->setNotificationStatus(permission->status());
    emit changed();
}

} // namespace tessary
