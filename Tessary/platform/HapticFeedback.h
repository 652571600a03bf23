#pragma once

namespace tessary {

// Haptic feedback of the money screens: a light impact on each key press that changes an amount,
// the success notification when a reference is copied. Desktops have no haptic engine, so the
// system's does nothing; tests count the calls.
class HapticFeedback {
public:
    virtual ~HapticFeedback() = default;
    virtual void impact(double intensity) = 0;
    virtual void success() = 0;

    static HapticFeedback& system();
};

} // namespace tessary
