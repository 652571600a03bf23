/*
 * Holds no state: it derives the root screen from the session facts and the menu commands from
 * what is on screen.
 */
#include "Tessary/app/RootFlow.h"

namespace tessary {

RootFlow::Root RootFlow::rootFor(bool hasToken, std::optional<bool> accessAllowed, bool hasCompletedOnboarding)
{
    if (!hasToken)
        return Root::onboarding;
    // Unknown access leads to the waitlist just like a refusal, and is checked before onboarding.
    if (accessAllowed != std::optional<bool>(true))
        return Root::waitlist;
    return hasCompletedOnboarding ? Root::content : Root::onboarding;
}

DesktopMenuCommandSet RootFlow::contentCommands(const Shown& shown)
{
    using C = DesktopMenuCommand;
    // While live voice is busy, every command but About is withheld.
    if (!shown.liveVoiceIdle)
        return {C::about};
    DesktopMenuCommandSet set{C::about};
    if (!shown.settings)
        set.insert(C::settings);
    // Something covers the chat, or the apps.
    if (shown.launchpadOpen || shown.miniApp || shown.pagePushed)
        set.insert(C::chat);
    // With only the launchpad open, the set has chat but not apps.
    if (!shown.launchpadOpen || shown.miniApp || shown.pagePushed)
        set.insert(C::apps);
    if (shown.launchpadOpen || shown.miniApp)
        set.insert(C::dismiss);
    // A mini app covers the support page, so help is useful again.
    if (shown.miniApp || !shown.supportOnTop)
        set.insert(C::help);
    return set;
}

QString RootFlow::aboutMessage(const std::optional<QString>& shortVersion)
{
    return QStringLiteral("Version ") + shortVersion.value_or(QString());
}

} // namespace tessary
