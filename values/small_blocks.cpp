#include "values/small_blocks.h"

#include <cstdlib>
#include <new>

namespace ws::blocks {

namespace {

constexpr std::size_t kSlabBytes = 64 * 1024;

}  // namespace

constinit thread_local Pool tPool{};

void* allocateSlow(std::size_t nBytes) {
  // Large blocks come from malloc so a text grown with realloc (TextBuffer)
  // can become a string block without a copy and be freed here like any other.
  if (nBytes > kSmallBlockMax) {
    if (void* pLarge = std::malloc(nBytes)) return pLarge;
    throw std::bad_alloc();
  }
  const std::size_t nSize = (classOf(nBytes) + 1) * kGrain;
  Pool& pool = tPool;
  if (pool.nSlabLeft < nSize) {
    pool.pSlab = static_cast<char*>(::operator new(kSlabBytes));
    pool.nIdle += kSlabBytes - pool.nSlabLeft;  // the old slab's last bytes stay unused
    pool.nSlabLeft = kSlabBytes;
  }
  void* pBlock = pool.pSlab;
  pool.pSlab += nSize;
  pool.nSlabLeft -= nSize;
  pool.nIdle -= nSize;
  return pBlock;
}

void freeLarge(void* pBlock) noexcept {
  std::free(pBlock);
}

}  // namespace ws::blocks

namespace ws {

std::size_t idleBlockBytes() noexcept {
  return blocks::tPool.nIdle;
}

}  // namespace ws
