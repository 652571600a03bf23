#pragma once

namespace tessary {

// Time limits of keyboard dictation, in seconds.
struct SessionPolicy {
    // How long the engine stays ready after use.
    static constexpr double idleTimeout = 300;
    // The longest recording.
    static constexpr double recordingLimit = 120;
    // How long leftover recordings may stay.
    static constexpr double recoveryLifetime = 86'400;
};

} // namespace tessary
