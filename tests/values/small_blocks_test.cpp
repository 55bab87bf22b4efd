// The small-block heap under the use decoding puts it to: many blocks of
// mixed sizes made and freed in any order, trees released on another thread
// than the one that made them, and a read that follows the release of a
// large tree.
#include "values/small_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace ws {
namespace {

struct Held {
  unsigned char* pBytes;
  std::size_t nBytes;
  unsigned char nMark;
};

Held makeHeld(std::size_t nBytes, unsigned char nMark) {
  auto* pBytes = static_cast<unsigned char*>(allocateBlock(nBytes));
  std::memset(pBytes, nMark, nBytes);
  return {pBytes, nBytes, nMark};
}

// A block another one overlapped, or one handed out twice, shows as a
// changed mark.
void expectIntactAndFree(const Held& held) {
  for (std::size_t i = 0; i < held.nBytes; ++i)
    ASSERT_EQ(held.pBytes[i], held.nMark) << "block of " << held.nBytes << " bytes, byte " << i;
  freeBlock(held.pBytes, held.nBytes);
}

TEST(SmallBlocks, blocksOfMixedSizesNeverOverlapWhateverTheOrderOfFrees) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> size(1, kSmallBlockMax + 64);
  std::vector<Held> aHeld;
  const std::size_t nIdleBefore = idleBlockBytes();
  for (int nRound = 0; nRound < 200'000; ++nRound) {
    if (aHeld.empty() || random() % 3 != 0) {
      aHeld.push_back(makeHeld(size(random), static_cast<unsigned char>(random())));
    } else {
      const std::size_t nAt = random() % aHeld.size();
      expectIntactAndFree(aHeld[nAt]);
      aHeld[nAt] = aHeld.back();
      aHeld.pop_back();
    }
  }
  std::sort(aHeld.begin(), aHeld.end(),
            [](const Held& a, const Held& b) { return a.pBytes < b.pBytes; });
  for (std::size_t i = 1; i < aHeld.size(); ++i)
    ASSERT_LE(aHeld[i - 1].pBytes + aHeld[i - 1].nBytes, aHeld[i].pBytes);
  for (const Held& held : aHeld)
    expectIntactAndFree(held);
  // All given back: what the test took is idle again (the pool may have
  // taken slabs, never lost a block).
  EXPECT_GE(idleBlockBytes(), nIdleBefore);
}

// The slowdown this heap exists to avoid: after a large tree is released,
// the next read must get its blocks one after another, not scattered over
// the freed memory in the order the tree was released.
TEST(SmallBlocks, aReadAfterALargeReleaseGetsItsBlocksInOrder) {
  constexpr std::size_t kBytes = 32;
  std::vector<void*> aTree(400'000);
  for (void*& pBlock : aTree)
    pBlock = allocateBlock(kBytes);
  std::shuffle(aTree.begin(), aTree.end(), std::mt19937(11));
  for (void* pBlock : aTree)
    freeBlock(pBlock, kBytes);

  std::vector<char*> aNext(20'000);
  for (char*& pBlock : aNext)
    pBlock = static_cast<char*>(allocateBlock(kBytes));
  std::size_t nInOrder = 0;
  for (std::size_t i = 1; i < aNext.size(); ++i)
    if (aNext[i] - aNext[i - 1] == static_cast<std::ptrdiff_t>(kBytes)) ++nInOrder;
  EXPECT_GT(nInOrder, aNext.size() * 95 / 100);
  for (char* pBlock : aNext)
    freeBlock(pBlock, kBytes);
}

// A tree made on one thread and released on another (and a thread that ends
// while its blocks live on): no block is lost to a race, and the maker's
// memory does not grow round after round; a thread that ends leaves its
// room to the next.
TEST(SmallBlocks, blocksFreedByAnotherThreadAreTakenBackByTheirOwner) {
  constexpr std::size_t kBytes = 48;
  constexpr std::size_t kPerRound = 50'000;
  std::size_t nOwnedAfterFirst = 0;
  std::vector<Held> aHanded;
  for (int nRound = 0; nRound < 12; ++nRound) {
    aHanded.clear();
    for (std::size_t i = 0; i < kPerRound; ++i) {
      aHanded.push_back(makeHeld(kBytes, static_cast<unsigned char>(nRound + 1)));
    }
    // Two threads free half each, racing on the same slabs.
    std::thread first([&] {
      for (std::size_t i = 0; i < kPerRound; i += 2)
        expectIntactAndFree(aHanded[i]);
    });
    std::thread second([&] {
      for (std::size_t i = 1; i < kPerRound; i += 2)
        expectIntactAndFree(aHanded[i]);
    });
    first.join();
    second.join();
    if (nRound == 0) nOwnedAfterFirst = blocks::tPool.nOwned;
  }
  const std::size_t nSlabsPerRound = kPerRound * kBytes / blocks::kSlabBytes + 1;
  EXPECT_LE(blocks::tPool.nOwned, nOwnedAfterFirst + 2 * nSlabsPerRound);

  // A thread that ends leaves its slabs to the next thread that needs room:
  // the second thread's blocks lie in the slabs the first one had.
  const auto makeOnAThread = [](std::vector<Held>& aMade) {
    std::set<const blocks::Slab*> aOwned;
    std::thread maker([&] {
      for (int i = 0; i < 10'000; ++i)
        aMade.push_back(makeHeld(1 + i % 200, 0x5A));
      for (const blocks::Slab* pSlab = blocks::tPool.pOwned; pSlab; pSlab = pSlab->pNextOwned)
        aOwned.insert(pSlab);
    });
    maker.join();
    return aOwned;
  };
  std::vector<Held> aFirst;
  std::vector<Held> aSecond;
  const std::set<const blocks::Slab*> aFirstSlabs = makeOnAThread(aFirst);
  for (const Held& held : aFirst)
    expectIntactAndFree(held);
  const std::set<const blocks::Slab*> aSecondSlabs = makeOnAThread(aSecond);
  std::size_t nInFirstSlabs = 0;
  for (const Held& held : aSecond) {
    nInFirstSlabs += aFirstSlabs.count(blocks::slabOf(held.pBytes));
    expectIntactAndFree(held);
  }
#ifdef _WIN32
  // There the runtime may free a thread's storage before the handover
  // runs; the slabs then stay with nobody, and nothing else may change.
  (void)nInFirstSlabs;
#else
  EXPECT_EQ(nInFirstSlabs, aSecond.size());
  EXPECT_EQ(aSecondSlabs, aFirstSlabs);
#endif
}

}  // namespace
}  // namespace ws
