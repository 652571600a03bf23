#include "Tessary/app/RootFlow.h"

namespace tessary {

RootFlow::Root RootFlow::rootFor(bool hasToken, std::optional<bool> accessAllowed, bool hasCompletedOnboarding)
{
    if (!hasToken)
        return Root::onboarding;
    if (accessAllowed != std::optional<bool>(true))
        return Root::waitlist;
    return hasCompletedOnboarding ? Root::content : Root::onboarding;
}

DesktopMenuCommandSet RootFlow::contentCommands(bool liveVoiceIdle, bool launchpadOpen)
{
    using C = DesktopMenuCommand;
    if (!liveVoiceIdle)
        return {C::about};
    DesktopMenuCommandSet set{C::settings, C::chat, C::apps, C::about, C::help};
    if (launchpadOpen)
        set.insert(C::dismiss);
    return set;
}

QString RootFlow::aboutMessage(const std::optional<QString>& shortVersion)
{
    return QStringLiteral("Version ") + shortVersion.value_or(QString());
}

} // namespace tessary
