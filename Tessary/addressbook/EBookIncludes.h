#pragma once

// The address-book libraries' headers name struct members "signals"; Qt's keyword macros must
// not see them.
#pragma push_macro("signals")
#pragma push_macro("slots")
#pragma push_macro("emit")
#undef signals
#undef slots
#undef emit
#include <libebook/libebook.h>
#pragma pop_macro("emit")
#pragma pop_macro("slots")
#pragma pop_macro("signals")
