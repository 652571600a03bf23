#pragma once

// TESSARY_ADDRESS_SANITIZER is defined in a build under AddressSanitizer: GCC says so with
// __SANITIZE_ADDRESS__, Clang 16 only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TESSARY_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARY_ADDRESS_SANITIZER 1
#endif
#endif
