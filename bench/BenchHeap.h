#pragma once

#include "TessaryCore/base/Sanitizers.h"

#include <malloc.h>

#include <cstddef>

#if defined(TESSARY_ADDRESS_SANITIZER)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tessary::bench {

// Bytes of heap in use now; differences give what a structure holds.
inline std::size_t heapInUse()
{
#if defined(TESSARY_ADDRESS_SANITIZER)
    // The sanitizer's allocator keeps its own books; malloc's are empty under it.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace tessary::bench
