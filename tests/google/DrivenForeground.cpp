#include "Tessary/features/google/ui/GoogleScreenParts.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The offscreen windows of these tests come and go; only a test says when the application
// returns to the foreground.
class DrivenForeground : public ::testing::Environment {
public:
    void SetUp() override { ApplicationForeground::shared().followApplication(false); }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new DrivenForeground);

} // namespace
} // namespace tessary::test
