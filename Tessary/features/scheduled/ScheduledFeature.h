#pragma once

#include "Tessary/features/scheduled/ScheduledServices.h"

class QWidget;

namespace tessary {

// The assistant's scheduled tasks: the schedules of the current chat and all of them, a schedule's
// detail with its run history, and the timing editor that hands a new timing to the chat.
namespace ScheduledFeature {

// Registers the "scheduled" screen with the feature router.
void install();

// The schedules of the current chat on `services`, with the pages opened from them.
QWidget* screen(ScheduledServices services, QWidget* parent);

} // namespace ScheduledFeature

} // namespace tessary
