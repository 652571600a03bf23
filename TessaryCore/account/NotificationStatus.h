#pragma once

namespace tessary {

// The permission to show notifications on this device, with the platform's raw values.
enum class NotificationStatus { notDetermined = 0, denied, authorized, provisional, ephemeral };

} // namespace tessary
