#pragma once

#include "Tessary/state/AppState.h"
#include "TessaryCore/base/Clock.h"

#include <QPointer>

#include <functional>
#include <optional>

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

// The session's token as it reads at any moment: what an answer to these screens is checked against.
inline std::function<std::optional<QString>()> sessionOf(const AccountScreenServices& services)
{
    return [state = services.appState]() -> std::optional<QString> { return state ? state->token() : std::nullopt; };
}

} // namespace tessary
