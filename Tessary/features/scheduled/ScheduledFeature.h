#pragma once

namespace tessary {

// The assistant's scheduled tasks: the schedules of the current chat and all of them, a schedule's
// detail with its run history, and the timing editor that hands a new timing to the chat.
namespace ScheduledFeature {

// Registers the "scheduled" screen with the feature router.
void install();

} // namespace ScheduledFeature

} // namespace tessary
