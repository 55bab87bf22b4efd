#include "bench/heap_usage.h"

#include <malloc.h>

#include "core/small_blocks.h"

namespace ws::bench {

std::size_t heapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd - idleBlockBytes();
}

}  // namespace ws::bench
