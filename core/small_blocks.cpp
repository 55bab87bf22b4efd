/*
 * Serves small blocks from the calling thread's free lists and carves new ones from its current
 * slab when the list for that size is empty. allocateBlock and freeBlock both derive the list from
 * nBytes, so a different size at the free would put the block on the wrong list.
 */
#include "core/small_blocks.h"

#include <new>

namespace ws {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kSmallBlockMax / kGrain;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* pNext;
};

// Trivially destructible, so threads register no exit handler for it.
struct Pool {
  FreeBlock* aFree[kClasses];
  char* pSlab;
  std::size_t nSlabLeft;
  std::size_t nIdle;
};

thread_local Pool pool{};

// 1 to 16 bytes give class 0, 17 to 32 class 1 and 256 class 15; a request for 0 bytes shares
// class 0.
std::size_t classOf(std::size_t nBytes) noexcept {
  return nBytes == 0 ? 0 : (nBytes - 1) / kGrain;
}

}  // namespace

void* allocateBlock(std::size_t nBytes) {
  if (nBytes > kSmallBlockMax) return ::operator new(nBytes);
  const std::size_t nClass = classOf(nBytes);
  const std::size_t nSize = (nClass + 1) * kGrain;
  Pool& own = pool;
  if (FreeBlock* block = own.aFree[nClass]) {
    own.aFree[nClass] = block->pNext;
    own.nIdle -= nSize;
    return block;
  }
  if (own.nSlabLeft < nSize) {
    own.pSlab = static_cast<char*>(::operator new(kSlabBytes));
    // The abandoned rest leaves the idle count: with 48 bytes left, 65536 - 48 are added.
    own.nIdle += kSlabBytes - own.nSlabLeft;  // the old slab's last bytes stay unused
    own.nSlabLeft = kSlabBytes;
  }
  void* block = own.pSlab;
  own.pSlab += nSize;
  own.nSlabLeft -= nSize;
  own.nIdle -= nSize;
  return block;
}

void freeBlock(void* pBlock, std::size_t nBytes) noexcept {
  if (!pBlock) return;
  if (nBytes > kSmallBlockMax) {
    ::operator delete(pBlock);
    return;
  }
  const std::size_t nClass = classOf(nBytes);
  Pool& own = pool;
  auto* block = static_cast<FreeBlock*>(pBlock);
  block->pNext = own.aFree[nClass];
  own.aFree[nClass] = block;
  own.nIdle += (nClass + 1) * kGrain;
}

std::size_t idleBlockBytes() noexcept {
  return pool.nIdle;
}

}  // namespace ws
