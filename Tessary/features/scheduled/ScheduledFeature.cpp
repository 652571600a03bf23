#include "Tessary/features/scheduled/ScheduledFeature.h"

namespace tessary::ScheduledFeature {

void install()
{
}

} // namespace tessary::ScheduledFeature
