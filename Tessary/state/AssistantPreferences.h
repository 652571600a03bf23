#pragma once

// The assistant persona's record lives in the core, beside the other account records, so that the
// widgets that draw it need no state.
#include "TessaryCore/account/AssistantPreferences.h"
