/*
 * Words a saved call's status and duration for display through the shared PhoneCallStatus rules.
 */
#include "TessaryCore/calls/SavedPhoneCall.h"

#include "TessaryCore/calls/PhoneCallStatus.h"

#include <cmath>

namespace tessary {

QString SavedPhoneCall::statusLabel() const
{
    return PhoneCallStatus::label(PhoneCallStatus::outcome(status, disposition));
}

bool SavedPhoneCall::isActive() const
{
    return !completedAt && PhoneCallStatus::isActiveStatus(status);
}

std::optional<QString> SavedPhoneCall::durationLabel() const
{
    // Checked here because PhoneCallStatus::time would show a non-finite duration as "0:00".
    if (!durationSeconds || !std::isfinite(*durationSeconds))
        return std::nullopt;
    return PhoneCallStatus::time(*durationSeconds);
}

} // namespace tessary
