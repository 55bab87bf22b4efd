#pragma once

#include <cstddef>

namespace ws::bench {

// Bytes that live heap blocks hold right now, chunk overhead included:
// glibc's count of bytes in use (small and mapped blocks alike), less what
// the value block pool holds free for reuse.
std::size_t heapBytesInUse();

}  // namespace ws::bench
