/*
 * Maps a set-up link's identifier to a screen: the fixed identifiers are tested ahead of the
 * service lookup, and an unmatched link gets the default kind, none.
 */
#include "Tessary/features/connections/NativeConnectionSetup.h"

namespace tessary {

NativeConnectionSetupRoute NativeConnectionSetupRoute::of(const NativeSetupLink& link)
{
    if (link.id == u"sms")
        return {Kind::sms, std::nullopt};
    if (link.id == u"email" || link.id == u"quibb-calendar")
        return {Kind::mailbox, std::nullopt};
    if (auto service = link.service())
        return {Kind::service, std::move(service)};
    return {};
}

} // namespace tessary
