#pragma once

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeSetupLink.h"

#include <optional>

namespace tessary {

// Which screen a set-up link lands on: the assistant's phone number, its mailbox settings, a
// provider's connection page, or nothing. The link's environment plays no part.
struct NativeConnectionSetupRoute {
    enum class Kind { sms, mailbox, service, none };
    Kind kind = Kind::none;
    std::optional<ConnectionService> service;

    static NativeConnectionSetupRoute of(const NativeSetupLink& link);
};

} // namespace tessary
