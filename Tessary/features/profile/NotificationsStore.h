#pragma once

#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>
#include <QObject>
#include <set>

#include <memory>
#include <optional>

namespace tessary {

struct AccountScreenServices;

// The notification settings: whether this device shows notifications, and the account's two assistant
// channels, changed optimistically one at a time. Results that arrive for another session are dropped.
class NotificationsStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* loadFailedText = "Could not load notification settings. Please try again.";
    static constexpr const char* saveFailedText = "Could not save this notification setting. Please try again.";

    enum class Channel { quibb, previews };
    // What the "Push" row shows for the device's permission.
    enum class PushRow { on, enable, settings };

    explicit NotificationsStore(AccountScreenServices services, QObject* parent = nullptr);
    ~NotificationsStore() override;

    const std::optional<ProfileResponse>& profile() const { return profile_; }
    // Loading from the start, and from each read's beginning until the first read under way ends.
    bool isLoading() const { return read_.busy() || read_.generation() == 0; }
    const std::optional<QString>& errorMessage() const { return read_.error(); }
    bool saving() const { return !saving_.empty(); }

    bool isEnabled(Channel channel) const;
    bool toggleInteractive(Channel channel) const;
    PushRow pushRow() const;

    // The screen came into view, or the session changed while it shows: start over for the current session.
    void restart();
    // The screen went away: a load still running is dropped.
    void stop();
    QCoro::Task<> loadProfile();
    void setEnabled(bool value, Channel channel);
    // "Enable" asks for permission here; "Settings" is the application's own notification settings.
    void pushButtonTapped();

signals:
    void settingsRequested();

private:
    static QCoro::Task<> save(NotificationsStore* model, AccountScreenServices services, Channel channel, bool value,
                              QString token, bool previous);
    void keepPreviewsInState();
    static void write(ProfileResponse& profile, Channel channel, bool value);

    // Held apart: the widgets that draw the store see no state.
    std::unique_ptr<AccountScreenServices> services_;
    std::optional<ProfileResponse> profile_;
    std::set<Channel> saving_;
    StoreRead read_{this};
};

} // namespace tessary
