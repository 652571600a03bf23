/*
 * Copies a secret under the session's time limit, or does nothing without a pasteboard.
 */
#include "Tessary/features/vault/VaultSession.h"

#include "Tessary/platform/SensitivePasteboard.h"

namespace tessary {

void VaultSession::copySecret(const QString& value) const
{
    if (services_.pasteboard)
        services_.pasteboard->copy(value, copySeconds);
}

} // namespace tessary
