#include "values/small_blocks.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace ws::blocks {

namespace {

// Slabs come from the system this many at a time.
constexpr std::size_t kSlabsPerChunk = 16;
// Blocks start after the head, at a 16-byte boundary.
constexpr std::size_t kHeadBytes = (sizeof(Slab) + 15) & ~std::size_t{15};
constexpr std::size_t kBodyBytes = kSlabBytes - kHeadBytes;
// How often a slab's queue of blocks freed by other threads went from empty
// to not, in the whole process: while it stays the same, no slab has blocks
// to take back. Counting only that keeps the count off the path of each free.
std::atomic<std::size_t> gRemoteFrees{0};

std::size_t classOfSlab(const Slab* pSlab) noexcept {
  return pSlab->nBlockBytes / kGrain - 1;
}

char* firstBlockOf(Slab* pSlab) noexcept {
  return reinterpret_cast<char*>(pSlab) + kHeadBytes;
}

void formatSlab(Slab* pSlab, std::size_t nClass) noexcept {
  pSlab->nBlockBytes = static_cast<std::uint32_t>((nClass + 1) * kGrain);
  pSlab->pFree = nullptr;
  pSlab->pUnused = firstBlockOf(pSlab);
  pSlab->pEnd = pSlab->pUnused + kBodyBytes / pSlab->nBlockBytes * pSlab->nBlockBytes;
  pSlab->nLive = 0;
  pSlab->lAvailable = false;
  pSlab->pPrev = pSlab->pNext = nullptr;
}

// Slabs of threads that have ended, for the next thread that needs room;
// and slabs taken by a thread after its end, which nobody owns. Never
// destroyed: threads may end while the process exits.
struct Abandoned {
  std::mutex lock;
  Slab* pFirst = nullptr;  // through pNextOwned
  Slab* pKept = nullptr;   // through pNextOwned
  std::atomic<bool> lAny{false};
};

Abandoned& abandoned() {
  static Abandoned* const pAbandoned = new Abandoned;
  return *pAbandoned;
}

// Gives the pool's slabs up when its thread ends: their blocks may live on
// in values that other threads hold, and their room serves the next thread.
struct PoolGuard {
  PoolGuard() = default;
  PoolGuard(const PoolGuard&) = delete;
  PoolGuard& operator=(const PoolGuard&) = delete;
  ~PoolGuard() {
    Pool& pool = tPool;
    Slab* pLast = nullptr;
    for (Slab* pSlab = pool.pOwned; pSlab; pSlab = pSlab->pNextOwned) {
      pSlab->nOwner.store(kNobody, std::memory_order_relaxed);
      pLast = pSlab;
    }
    if (pLast) {
      Abandoned& given = abandoned();
      const std::lock_guard hold(given.lock);
      pLast->pNextOwned = given.pFirst;
      given.pFirst = pool.pOwned;
      given.lAny.store(true, std::memory_order_relaxed);
    }
    pool = Pool{};
    pool.lEnded = true;
  }
};

// Pool numbers; 0 is no pool's.
std::atomic<std::uint64_t> gLastPoolId{0};

void guardPool(Pool& pool) {
  if (pool.nId != 0 || pool.lEnded) return;
  thread_local PoolGuard guard;
  pool.nId = gLastPoolId.fetch_add(1, std::memory_order_relaxed) + 1;
}

void linkPartial(Pool& pool, Slab* pSlab) noexcept {
  Slab*& pHead = pool.aPartial[classOfSlab(pSlab)];
  pSlab->pPrev = nullptr;
  pSlab->pNext = pHead;
  if (pHead) pHead->pPrev = pSlab;
  pHead = pSlab;
  pSlab->lAvailable = true;
}

void unlinkPartial(Pool& pool, Slab* pSlab) noexcept {
  if (pSlab->pPrev)
    pSlab->pPrev->pNext = pSlab->pNext;
  else
    pool.aPartial[classOfSlab(pSlab)] = pSlab->pNext;
  if (pSlab->pNext) pSlab->pNext->pPrev = pSlab->pPrev;
  pSlab->pPrev = pSlab->pNext = nullptr;
  pSlab->lAvailable = false;
}

void pushEmpty(Pool& pool, Slab* pSlab) noexcept {
  pSlab->pNext = pool.pEmpty;
  pool.pEmpty = pSlab;
}

void makeEmpty(Pool& pool, Slab* pSlab) noexcept {
  if (pSlab->lAvailable) unlinkPartial(pool, pSlab);
  pushEmpty(pool, pSlab);
}

// Takes back the blocks other threads freed in the slab; false when none.
bool takeRemote(Pool& pool, Slab* pSlab) noexcept {
  FreeBlock* pFirst = pSlab->pRemote.exchange(nullptr, std::memory_order_acquire);
  if (!pFirst) return false;
  std::uint32_t nCount = 1;
  FreeBlock* pLast = pFirst;
  for (; pLast->pNext; pLast = pLast->pNext)
    ++nCount;
  pLast->pNext = pSlab->pFree;
  pSlab->pFree = pFirst;
  pSlab->nLive -= nCount;
  pool.nIdle += std::size_t{nCount} * pSlab->nBlockBytes;
  return true;
}

// Before the pool takes more memory: the blocks other threads freed, in
// every slab. Looking only after a quarter of the pool has been made current
// since the last look keeps its cost in proportion to the slabs used, and
// the pool within a quarter of what it needs.
void takeAllRemote(Pool& pool) noexcept {
  const std::size_t nRemote = gRemoteFrees.load(std::memory_order_relaxed);
  if (nRemote == pool.nRemoteSeen || pool.nTakenSinceScan * 4 < pool.nOwned || pool.lEnded) return;
  pool.nRemoteSeen = nRemote;
  pool.nTakenSinceScan = 0;
  for (Slab* pSlab = pool.pOwned; pSlab; pSlab = pSlab->pNextOwned) {
    if (!pSlab->pRemote.load(std::memory_order_relaxed) || !takeRemote(pool, pSlab)) continue;
    if (pool.aCurrent[classOfSlab(pSlab)] == pSlab) continue;
    if (pSlab->nLive == 0)
      makeEmpty(pool, pSlab);
    else if (!pSlab->lAvailable)
      linkPartial(pool, pSlab);
  }
}

// Takes over the slabs of ended threads: blocks other threads freed in them
// come back, and empty ones serve any class.
void adoptAbandoned(Pool& pool) {
  Abandoned& given = abandoned();
  if (pool.lEnded || !given.lAny.load(std::memory_order_relaxed)) return;
  Slab* pTaken;
  {
    const std::lock_guard hold(given.lock);
    pTaken = std::exchange(given.pFirst, nullptr);
    given.lAny.store(false, std::memory_order_relaxed);
  }
  while (Slab* pSlab = pTaken) {
    pTaken = pSlab->pNextOwned;
    pSlab->nOwner.store(pool.nId, std::memory_order_relaxed);
    pSlab->pNextOwned = pool.pOwned;
    pool.pOwned = pSlab;
    ++pool.nOwned;
    pool.nIdle += kBodyBytes - std::size_t{pSlab->nLive} * pSlab->nBlockBytes;
    pSlab->lAvailable = false;
    pSlab->pPrev = pSlab->pNext = nullptr;
    takeRemote(pool, pSlab);
    if (pSlab->nLive == 0)
      pushEmpty(pool, pSlab);
    else if (pSlab->pFree)
      linkPartial(pool, pSlab);
  }
}

// A large tree being read fills its slabs in order, so the chunk's pages
// are all written soon: one call maps them at once, instead of a page fault
// each (256 a chunk). Only a pool past its first chunks does so: a small
// tree would pay for pages it never writes. A system without the call
// leaves them to fault in.
constexpr std::size_t kMapAtOnceAfterSlabs = 8 * kSlabsPerChunk;

void mapPagesAtOnce(char* pChunk, std::size_t nBytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  ::madvise(pChunk, nBytes, MADV_POPULATE_WRITE);
#else
  (void)pChunk;
  (void)nBytes;
#endif
}

void addChunk(Pool& pool) {
  auto* pChunk =
      static_cast<char*>(::operator new (kSlabBytes* kSlabsPerChunk, std::align_val_t{kSlabBytes}));
  if (pool.nOwned >= kMapAtOnceAfterSlabs) mapPagesAtOnce(pChunk, kSlabBytes * kSlabsPerChunk);
  for (std::size_t i = 0; i < kSlabsPerChunk; ++i) {
    Slab* pSlab = new (pChunk + i * kSlabBytes) Slab{};
    if (pool.lEnded) {
      // After its thread's end, a pool's new slabs belong to nobody; kept
      // where they can be found.
      pSlab->nOwner.store(kNobody, std::memory_order_relaxed);
      Abandoned& given = abandoned();
      const std::lock_guard hold(given.lock);
      pSlab->pNextOwned = given.pKept;
      given.pKept = pSlab;
    } else {
      pSlab->nOwner.store(pool.nId, std::memory_order_relaxed);
      pSlab->pNextOwned = pool.pOwned;
      pool.pOwned = pSlab;
      ++pool.nOwned;
      pool.nIdle += kBodyBytes;
    }
    pushEmpty(pool, pSlab);
  }
}

Slab* emptySlab(Pool& pool, std::size_t nClass) {
  if (!pool.pEmpty) addChunk(pool);
  Slab* pSlab = pool.pEmpty;
  pool.pEmpty = pSlab->pNext;
  formatSlab(pSlab, nClass);
  return pSlab;
}

// The current slab of a class is full: the next one is a slab of the class
// with free blocks, or an empty one.
Slab* nextSlab(Pool& pool, std::size_t nClass) {
  if (Slab* pFull = pool.aCurrent[nClass]) pFull->lAvailable = false;  // a free lists it again
  guardPool(pool);
  ++pool.nTakenSinceScan;
  if (!pool.aPartial[nClass] && !pool.pEmpty) takeAllRemote(pool);
  if (!pool.aPartial[nClass] && !pool.pEmpty) adoptAbandoned(pool);
  Slab* pSlab = pool.aPartial[nClass];
  if (pSlab) {
    unlinkPartial(pool, pSlab);
    takeRemote(pool, pSlab);
  } else {
    pSlab = emptySlab(pool, nClass);
  }
  pSlab->lAvailable = true;
  pool.aCurrent[nClass] = pSlab;
  return pSlab;
}

bool hasRoom(Pool& pool, Slab* pSlab) noexcept {
  return pSlab->pFree || pSlab->pUnused < pSlab->pEnd || takeRemote(pool, pSlab);
}

}  // namespace

constinit thread_local Pool tPool{};

void* allocateSlow(std::size_t nBytes) {
  // Large blocks come from malloc so a text grown with realloc (TextBuffer)
  // can become a string block without a copy and be freed here like any other.
  if (nBytes > kSmallBlockMax) {
    if (void* pLarge = std::malloc(nBytes)) return pLarge;
    throw std::bad_alloc();
  }
  const std::size_t nClass = classOf(nBytes);
  Pool& pool = tPool;
  Slab* pSlab = pool.aCurrent[nClass];
  if (!pSlab || !hasRoom(pool, pSlab)) nextSlab(pool, nClass);
  // The current slab has a block now, which the inline path hands out.
  return allocateBlock(nBytes);
}

void freeSlow(Slab* pSlab, void* pBlock) noexcept {
  Pool& pool = tPool;
  // Before the block can be queued: once it is, its owner may hand it out.
  markFreed(pBlock, pSlab->nBlockBytes);
  auto* pFree = static_cast<FreeBlock*>(pBlock);
  if (pSlab->nOwner.load(std::memory_order_relaxed) != pool.nId) {
    // Another thread's slab (or nobody's): queue the block for its owner.
    FreeBlock* pHead = pSlab->pRemote.load(std::memory_order_relaxed);
    do {
      pFree->pNext = pHead;
    } while (!pSlab->pRemote.compare_exchange_weak(pHead, pFree, std::memory_order_release,
                                                   std::memory_order_relaxed));
    if (!pHead) gRemoteFrees.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  pFree->pNext = pSlab->pFree;
  pSlab->pFree = pFree;
  --pSlab->nLive;
  pool.nIdle += pSlab->nBlockBytes;
  if (pSlab->nLive == 0) {
    if (pool.aCurrent[classOfSlab(pSlab)] == pSlab) {
      // The current slab starts over: its blocks are handed out in order again.
      pSlab->pFree = nullptr;
      pSlab->pUnused = firstBlockOf(pSlab);
    } else {
      makeEmpty(pool, pSlab);
    }
  } else if (!pSlab->lAvailable) {
    linkPartial(pool, pSlab);
  }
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
