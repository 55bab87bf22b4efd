#pragma once

// Whether this build runs under AddressSanitizer: its shadow memory and its
// allocator (freed blocks kept aside, no block moved in place) make memory
// limits and peaks meaningless, so tests of those skip or relax.
#if defined(__SANITIZE_ADDRESS__)
#define WSCHECK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WSCHECK_SANITIZED 1
#endif
#endif

namespace ws::test {

#ifdef WSCHECK_SANITIZED
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace ws::test
