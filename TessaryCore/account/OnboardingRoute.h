#pragma once

namespace tessary {

// What the onboarding screens append to the flow's path to move forward.
enum class OnboardingRoute { verify, notifications };

} // namespace tessary
