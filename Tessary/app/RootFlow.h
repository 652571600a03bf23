#pragma once

#include "Tessary/ui/navigation/DesktopMenuCommand.h"

#include <QString>

#include <optional>

namespace tessary {

// Which root screen the window shows, and what the chat root offers the menu.
struct RootFlow {
    // `pending` while the stored session is still being read from the keychain.
    enum class Root { pending, onboarding, waitlist, content };

    // What the chat root shows, as far as the menu's commands care.
    struct Shown {
        bool liveVoiceIdle = true;
        bool launchpadOpen = false;
        bool miniApp = false;
        bool settings = false; // the mini app shown is Settings
        bool pagePushed = false; // a page stands on the root's navigation path
        bool supportOnTop = false; // that page is FAQ & Support
    };

    static Root rootFor(bool hasToken, std::optional<bool> accessAllowed, bool hasCompletedOnboarding);
    // The commands that change something of what the root shows: none is offered that would do nothing.
    static DesktopMenuCommandSet contentCommands(const Shown& shown);
    // "Version " and the short version text of the application.
    static QString aboutMessage(const std::optional<QString>& shortVersion);
};

} // namespace tessary
