#pragma once

#include "Tessary/ui/navigation/DesktopMenuCommand.h"

#include <QString>

#include <optional>

namespace tessary {

// Which root screen the window shows, and what the chat root offers the menu.
struct RootFlow {
    // `pending` while the stored session is still being read from the keychain.
    enum class Root { pending, onboarding, waitlist, content };

    static Root rootFor(bool hasToken, std::optional<bool> accessAllowed, bool hasCompletedOnboarding);
    static DesktopMenuCommandSet contentCommands(bool liveVoiceIdle, bool launchpadOpen);
    // "Version " and the short version text of the application.
    static QString aboutMessage(const std::optional<QString>& shortVersion);
};

} // namespace tessary
