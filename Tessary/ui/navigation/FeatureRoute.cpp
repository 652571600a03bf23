/*
 * Maps a feature id to a screen and to the flags saying what that screen must be given. The tests
 * run from top to bottom and the first match returns, with the connector page as the fallback at
 * the end. Having a session matters only to health, contacts and the four Google file screens,
 * which give the default empty route without one.
 */
#include "Tessary/ui/navigation/FeatureRoute.h"

#include <array>
#include <utility>

namespace tessary {

FeatureRoute FeatureRoute::decide(const QString& id, bool hasToken)
{
    using S = FeatureScreen;
    // Short form for screens that need nothing but the hand-back to chat. Designated initialisers
    // must follow the order in which FeatureRoute declares its members.
    const auto asking = [](S screen) { return FeatureRoute{.screen = screen, .ask = true}; };

    if (id == u"files")
        return asking(S::files);
    if (id == u"passwords")
        return {.screen = S::vault};
    if (id == u"quickbooks")
        return asking(S::quickBooks);
    if (id == u"browser")
        return {.screen = S::personalBrowser};
    if (id == u"calls")
        return {.screen = S::calls, .ask = true, .startLive = true};
    if (id == u"sms")
        return asking(S::sms);
    // The route is the same with or without a session; the flag only asks for a rebuild when the
    // token changes.
    if (id == u"quibb-calendar")
        return {.screen = S::quibbCalendar, .ask = true, .keyedByToken = true};
    if (id == u"email")
        return asking(S::email);
    if (id == u"health")
        return hasToken ? FeatureRoute{.screen = S::healthReader, .ask = true, .token = true} : FeatureRoute{};
    if (id == u"contacts" || id == u"google-contacts" || id == u"iphone-contacts") {
        if (!hasToken)
            return {};
        // Three ids share this screen. The plain "contacts" id leaves initialSource unset, the
        // other two preselect a source.
        FeatureRoute route{.screen = S::contacts, .ask = true, .token = true, .contactManage = true};
        if (id == u"google-contacts")
            route.initialSource = NativeContactSource::google;
        if (id == u"iphone-contacts")
            route.initialSource = NativeContactSource::iphone;
        return route;
    }
    // Four ids that differ only in their screen; one more of the kind needs an entry and a higher
    // array size.
    static const std::array<std::pair<const char16_t*, S>, 4> googleFiles{
        {{u"drive", S::drive}, {u"docs", S::docs}, {u"sheets", S::sheets}, {u"slides", S::slides}}};
    for (const auto& [name, screen] : googleFiles)
        if (id == name)
            return hasToken ? FeatureRoute{.screen = screen, .ask = true, .token = true, .googleManage = true}
                            : FeatureRoute{};
    if (id == u"gmail")
        return asking(S::gmail);
    if (id == u"calendar")
        return asking(S::calendar);
    if (id == u"scheduled")
        return {.screen = S::scheduled, .ask = true, .allChats = false};
    if (id == u"tasks")
        return asking(S::googleTasks);
    if (id == u"outlook")
        return asking(S::outlook);
    if (id == u"wallet" || id == u"money")
        return {.screen = S::wallet, .ask = true, .api = true};
    if (id == u"natural")
        return asking(S::natural);
    if (id == u"trips")
        return asking(S::trips);
    if (id == u"github")
        return asking(S::github);
    if (id == u"linear")
        return asking(S::linear);
    if (id == u"monday")
        return asking(S::monday);
    if (id == u"notion")
        return asking(S::notion);
    if (id == u"todoist")
        return {.screen = S::todoist, .ask = true, .api = true};
    if (id == u"granola")
        return asking(S::granola);
    if (id == u"settings")
        return {.screen = S::settings};
    if (id == u"invites")
        return {.screen = S::invites};
    // Every other id ends here, including one that differs only in case: "Files" gives
    // connectionDetail with connectorID "Files".
    return {.screen = S::connectionDetail, .connectorID = id};
}

} // namespace tessary
