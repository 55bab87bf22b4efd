#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace ws {

// A growable run of 32-bit whole numbers in one malloc block, which an array
// can take as its packed elements (ValueArray::createPacked) without a copy.
// The block grows with realloc: a large one grows by remapping its pages, so
// growing neither copies it nor holds the old and the new block at once.
class IntRun {
 public:
  IntRun() = default;
  IntRun(IntRun&& other) noexcept
      : aInts(std::exchange(other.aInts, nullptr)),
        nSize(std::exchange(other.nSize, 0)),
        nCapacity(std::exchange(other.nCapacity, 0)) {}
  IntRun& operator=(IntRun&& other) noexcept {
    if (this != &other) {
      std::free(aInts);
      aInts = std::exchange(other.aInts, nullptr);
      nSize = std::exchange(other.nSize, 0);
      nCapacity = std::exchange(other.nCapacity, 0);
    }
    return *this;
  }
  IntRun(const IntRun&) = delete;
  IntRun& operator=(const IntRun&) = delete;
  ~IntRun() { std::free(aInts); }

  std::size_t size() const noexcept { return nSize; }
  const std::int32_t* data() const noexcept { return aInts; }

  // Room for nMore numbers past the last, doubling the room when it grows.
  void reserveMore(std::size_t nMore) {
    if (nSize + nMore <= nCapacity) return;
    std::size_t nRoom = nCapacity < 64 ? 64 : nCapacity * 2;
    if (nRoom < nSize + nMore) nRoom = nSize + nMore;
    void* pGrown = std::realloc(aInts, nRoom * sizeof(std::int32_t));
    if (!pGrown) throw std::bad_alloc();
    aInts = static_cast<std::int32_t*>(pGrown);
    nCapacity = nRoom;
  }
  // Needs the room (reserveMore).
  void appendUnchecked(std::int32_t nValue) noexcept { aInts[nSize++] = nValue; }

  // The block, cut to its numbers, for the caller to free with std::free.
  std::int32_t* release() noexcept {
    if (nSize < nCapacity && nSize > 0)
      if (void* pCut = std::realloc(aInts, nSize * sizeof(std::int32_t)))
        aInts = static_cast<std::int32_t*>(pCut);
    nSize = nCapacity = 0;
    return std::exchange(aInts, nullptr);
  }

 private:
  std::int32_t* aInts = nullptr;
  std::size_t nSize = 0;
  std::size_t nCapacity = 0;
};

}  // namespace ws
