#pragma once

#include <cstddef>

namespace ws::bench {

// Bytes that live heap blocks hold right now, chunk overhead included:
// glibc's count of bytes in use (small and mapped blocks alike), less what
// the value block pool holds free for reuse.
std::size_t heapBytesInUse();

// Stops glibc from giving freed heap back to the system and from mapping
// large blocks one by one. Otherwise whether a decoder's next run pays for
// fresh pages depends on where the previous run's blocks happened to lie,
// and the same benchmark flips between two speeds. Applies to every decoder.
void keepHeapMapped();

}  // namespace ws::bench
