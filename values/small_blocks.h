#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Under the address sanitizer, freed blocks are poisoned, so that a use of a
// released Value's memory shows as it would with malloc.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WS_SMALL_BLOCKS_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WS_SMALL_BLOCKS_POISON 1
#endif
#ifdef WS_SMALL_BLOCKS_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace ws {

// Memory for the small heap parts of Values (string bytes, arrays and maps
// with their values), in 8-byte size classes. A decoded reply allocates and
// frees hundreds of thousands of these; per-slab free lists make both a few
// instructions and need no per-block header.
//
// Each 64 KiB slab holds blocks of one class and keeps its own free list, and
// each thread has its own slabs. A slab whose blocks are all freed is empty
// again and serves the next class that needs room, from its start. So after
// a large tree is released, the next read takes its blocks slab by slab, in
// order, as a fresh process does, instead of one scattered freed block after
// another. Blocks freed by another thread queue on their slab for its owner,
// and the slabs of a thread that ends serve the next thread that needs room;
// slabs are never given back to the system. Larger requests go to malloc.
inline constexpr std::size_t kSmallBlockMax = 256;

namespace blocks {

inline constexpr std::size_t kGrain = 8;
inline constexpr std::size_t kClasses = kSmallBlockMax / kGrain;
inline constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* pNext;
};

inline constexpr std::uint64_t kNobody = ~std::uint64_t{0};

// The head of a slab, at its start; the slab is aligned to its size, so a
// block finds its slab by its address.
struct Slab {
  FreeBlock* pFree;  // blocks the owner freed, for reuse
  char* pUnused;     // the never-used end starts here
  char* pEnd;        // the end of the slab's last whole block
  // The number of the owning thread's pool, kNobody once that thread has
  // ended. Other threads read it to tell their frees from the owner's.
  // Numbers are never used twice, so a thread that ends can never leave its
  // slabs to a new thread by accident, whatever its runtime reuses.
  std::atomic<std::uint64_t> nOwner;
  std::uint32_t nLive;  // blocks handed out and not freed back to the owner
  std::uint32_t nBlockBytes;
  // Current for its class, or on the pool's list of slabs with free blocks:
  // a free then only adds to the list.
  bool lAvailable;
  Slab* pPrev;       // the pool's list of slabs with free blocks of one class
  Slab* pNext;       // that list, or the list of empty slabs
  Slab* pNextOwned;  // every slab the pool has taken
  // Blocks freed by other threads; the owner takes them back.
  std::atomic<FreeBlock*> pRemote;
};

// One thread's slabs. Trivially destructible and constant-initialised, so
// that the fast paths reach it without a wrapper call; a separate guard
// marks its slabs ownerless when the thread ends.
struct Pool {
  Slab* aCurrent[kClasses];
  Slab* aPartial[kClasses];  // slabs of a class with free blocks
  Slab* pEmpty;
  Slab* pOwned;
  std::size_t nOwned;
  std::size_t nTakenSinceScan;  // slabs made current since the last look for remote frees
  std::size_t nRemoteSeen;      // the count of remote frees at that look
  std::size_t nIdle;
  // Given with its first slab, when the guard is set up; 0 matches no slab.
  std::uint64_t nId;
  bool lEnded;
};

extern constinit thread_local Pool tPool;

inline std::size_t classOf(std::size_t nBytes) noexcept {
  return nBytes == 0 ? 0 : (nBytes - 1) / kGrain;
}

inline Slab* slabOf(void* pBlock) noexcept {
  return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(pBlock) & ~(kSlabBytes - 1));
}

// The free list's link stays usable in a freed block; the rest is poisoned.
inline void markFreed([[maybe_unused]] void* pBlock, [[maybe_unused]] std::size_t nBytes) noexcept {
#ifdef WS_SMALL_BLOCKS_POISON
  __asan_poison_memory_region(static_cast<char*>(pBlock) + sizeof(FreeBlock),
                              nBytes - sizeof(FreeBlock));
#endif
}
inline void markHandedOut([[maybe_unused]] void* pBlock,
                          [[maybe_unused]] std::size_t nBytes) noexcept {
#ifdef WS_SMALL_BLOCKS_POISON
  __asan_unpoison_memory_region(pBlock, nBytes);
#endif
}

// Carves a block, takes freed ones back, changes slabs; or hands a large
// request to malloc.
void* allocateSlow(std::size_t nBytes);
// A free that changes a slab's state, or one from another thread.
void freeSlow(Slab* pSlab, void* pBlock) noexcept;
void freeLarge(void* pBlock) noexcept;

}  // namespace blocks

// Both ends are inline: decoding and releasing a reply allocate and free a
// block per container, and the free list is a few instructions.
inline void* allocateBlock(std::size_t nBytes) {
  if (nBytes <= kSmallBlockMax) {
    const std::size_t nClass = blocks::classOf(nBytes);
    blocks::Pool& pool = blocks::tPool;
    if (blocks::Slab* pSlab = pool.aCurrent[nClass]) {
      void* pBlock;
      if (blocks::FreeBlock* pFree = pSlab->pFree) {
        // Freed blocks are cold: fetching the next one now saves the next
        // allocation a wait for memory.
        if (pFree->pNext) __builtin_prefetch(pFree->pNext);
        pSlab->pFree = pFree->pNext;
        pBlock = pFree;
      } else if (pSlab->pUnused != pSlab->pEnd) {
        pBlock = pSlab->pUnused;
        pSlab->pUnused += pSlab->nBlockBytes;
      } else {
        return blocks::allocateSlow(nBytes);
      }
      ++pSlab->nLive;
      pool.nIdle -= pSlab->nBlockBytes;
      blocks::markHandedOut(pBlock, pSlab->nBlockBytes);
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
  blocks::Slab* pSlab = blocks::slabOf(pBlock);
  blocks::Pool& pool = blocks::tPool;
  if (pSlab->nOwner.load(std::memory_order_relaxed) == pool.nId && pSlab->lAvailable &&
      pSlab->nLive > 1) [[likely]] {
    blocks::markFreed(pBlock, pSlab->nBlockBytes);
    auto* pFree = static_cast<blocks::FreeBlock*>(pBlock);
    pFree->pNext = pSlab->pFree;
    pSlab->pFree = pFree;
    --pSlab->nLive;
    pool.nIdle += pSlab->nBlockBytes;
    return;
  }
  blocks::freeSlow(pSlab, pBlock);
}

// Bytes this thread's slabs hold without a live block in them: free lists,
// never-used ends and empty slabs.
std::size_t idleBlockBytes() noexcept;

}  // namespace ws
