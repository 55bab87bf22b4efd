/*
 * Takes heap readings from glibc's own counters and adjusts two of its malloc thresholds for the
 * benchmarks.
 */
#include "bench/heap_usage.h"

#include <malloc.h>

#include "values/small_blocks.h"

namespace ws::bench {

std::size_t heapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd - idleBlockBytes();
}

void keepHeapMapped() {
  constexpr int kNever = 1 << 30;
  mallopt(M_TRIM_THRESHOLD, kNever);
  mallopt(M_MMAP_THRESHOLD, kNever);
}

}  // namespace ws::bench
