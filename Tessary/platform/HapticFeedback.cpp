/*
 * Supplies a stateless implementation that does nothing, shared by all callers through one
 * function-local static.
 */
#include "Tessary/platform/HapticFeedback.h"

namespace tessary {

namespace {

class NoHaptics final : public HapticFeedback {
public:
    void impact(double) override { }
    void success() override { }
};

} // namespace

HapticFeedback& HapticFeedback::system()
{
    static NoHaptics haptics;
    return haptics;
}

} // namespace tessary
