#pragma once

#include "Tessary/state/AppState.h"
#include "TessaryCore/base/Clock.h"

#include <QPointer>

namespace tessary {

class AccountClient;
class DesktopNotificationPermission;

// What the sign-in and account screens reach outside themselves.
struct AccountScreenServices {
    QPointer<AppState> appState;
    AccountClient* accounts = nullptr;
    DesktopNotificationPermission* permission = nullptr;
    Clock* clock = &Clock::system();
};

} // namespace tessary
