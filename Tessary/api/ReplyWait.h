#pragma once

// The bounded reads of replies live in the core, where every layer that fetches reaches them.
#include "TessaryCore/net/ReplyWait.h"
