#pragma once

#include "Tessary/state/AccountScreenServices.h"
#include "TessaryCore/account/SignInIdentifier.h"

#include <QString>

#include <functional>

class QWidget;

namespace tessary {

class AddIdentifierView;
class NotificationsView;
class ProfileView;

// The account's screens: each makes its store, reads when its page shows and hands the widget what it
// draws; the widgets forward input back.

// "Sign-in details", read whenever it shows, opening the sheet that adds or changes an identifier.
ProfileView* makeProfileScreen(AccountScreenServices services, QWidget* parent = nullptr);

// The sheet's content for `token`'s account; `onSuccess` hears of a verified identifier.
AddIdentifierView* makeAddIdentifierScreen(IdentifierType type, const QString& token, bool isChange,
                                           std::function<void()> onSuccess, AccountScreenServices services,
                                           QWidget* parent = nullptr);

// "Notifications", read for the current session while it shows.
NotificationsView* makeNotificationsScreen(AccountScreenServices services, QWidget* parent = nullptr);

} // namespace tessary
