#pragma once

#include <cstddef>

namespace ws {

// Memory for the small heap parts of Values (string bytes, arrays and maps
// with their values): per-thread free lists in 8-byte size classes, carved
// from 64 KiB slabs. A decoded reply allocates and frees hundreds of
// thousands of these; free lists make both a few instructions and need no
// per-block header. Freed blocks are kept for reuse by the thread that frees
// them; slabs are never given back. Larger requests go to operator new.
inline constexpr std::size_t kSmallBlockMax = 256;

namespace blocks {

inline constexpr std::size_t kGrain = 8;
inline constexpr std::size_t kClasses = kSmallBlockMax / kGrain;

struct FreeBlock {
  FreeBlock* pNext;
};

// One thread's pool. Trivially destructible and constant-initialised, so
// threads register no exit handler and reach it without a wrapper call.
struct Pool {
  FreeBlock* aFree[kClasses];
  char* pSlab;
  std::size_t nSlabLeft;
  std::size_t nIdle;
};

extern constinit thread_local Pool tPool;

inline std::size_t classOf(std::size_t nBytes) noexcept {
  return nBytes == 0 ? 0 : (nBytes - 1) / kGrain;
}

// Carves a block from the slab, or hands a large request to operator new.
void* allocateSlow(std::size_t nBytes);
void freeLarge(void* pBlock) noexcept;

}  // namespace blocks

// Both ends are inline: decoding and releasing a reply allocate and free a
// block per container, and the free list is a few instructions.
inline void* allocateBlock(std::size_t nBytes) {
  if (nBytes <= kSmallBlockMax) {
    const std::size_t nClass = blocks::classOf(nBytes);
    blocks::Pool& pool = blocks::tPool;
    if (blocks::FreeBlock* pBlock = pool.aFree[nClass]) {
      // Freed blocks are cold: fetching the next one now saves the next
      // allocation a wait for memory.
      if (pBlock->pNext) __builtin_prefetch(pBlock->pNext);
      pool.aFree[nClass] = pBlock->pNext;
      pool.nIdle -= (nClass + 1) * blocks::kGrain;
      return pBlock;
    }
  }
  return blocks::allocateSlow(nBytes);
}

// nBytes must be the size the block was allocated with.
inline void freeBlock(void* pBlock, std::size_t nBytes) noexcept {
  if (!pBlock) return;
  if (nBytes > kSmallBlockMax) {
    blocks::freeLarge(pBlock);
    return;
  }
  const std::size_t nClass = blocks::classOf(nBytes);
  blocks::Pool& pool = blocks::tPool;
  auto* pFree = static_cast<blocks::FreeBlock*>(pBlock);
  pFree->pNext = pool.aFree[nClass];
  pool.aFree[nClass] = pFree;
  pool.nIdle += (nClass + 1) * blocks::kGrain;
}

// Bytes this thread's pool holds without a live block in them: free lists
// and the unused end of the current slab.
std::size_t idleBlockBytes() noexcept;

}  // namespace ws
