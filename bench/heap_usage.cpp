#include "bench/heap_usage.h"

#include <malloc.h>

namespace ws::bench {

std::size_t heapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace ws::bench
