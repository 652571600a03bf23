/*
 * Checks the values that core records hold before anything is decoded or assigned, so that a
 * changed default is noticed here.
 */
#include "TessaryCore/connectors/ScheduledTiming.h"
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/navigation/LeadingDrawerDrag.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

TEST(InitialValues, CoreRecordsStartByTheCommonRuleAndItsExceptions)
{
    const ProfileResponse profile{};
    EXPECT_FALSE(profile.access_allowed);
    EXPECT_FALSE(profile.email || profile.suggested_email || profile.phone);
    EXPECT_TRUE(profile.quibb_notifications_enabled);
    EXPECT_TRUE(profile.quibb_notification_previews_enabled);
    // The same flags of a patch start absent, so an untouched patch leaves them out.
    const ProfilePatchRequest patch{};
    // The optionals are tested for presence, not for their content: a patch flag holding false
    // would count as set and fail this check.
    EXPECT_FALSE(patch.quibb_notifications_enabled || patch.quibb_notification_previews_enabled);

    EXPECT_FALSE(DeviceRegisterRequest{}.previous_binding);
    const ScheduledTiming timing{};
    EXPECT_FALSE(timing.run_at || timing.expression);

    // Written without braces, a const object compiles only if its type provides the starting
    // values itself.
    const LeadingDrawerDrag drag;
    EXPECT_EQ(drag.phase, LeadingDrawerDrag::Phase::undecided);
    EXPECT_FALSE(drag.beganOpen);
    EXPECT_EQ(drag.translation, 0);
}

} // namespace
