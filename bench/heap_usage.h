#pragma once

#include <cstddef>

namespace ws::bench {

// Bytes the C heap holds right now, chunk overhead included (glibc's count
// of bytes in use, small and mapped blocks alike).
std::size_t heapBytesInUse();

}  // namespace ws::bench
