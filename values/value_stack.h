#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "values/value.h"

namespace ws {

// Values move between the stack, a run and a container by copying their
// bytes: no Value points into itself.
inline void moveValueBytes(Value* aTo, const Value* aFrom, std::size_t nCount) noexcept {
  if (nCount)
    std::memmove(static_cast<void*>(aTo), static_cast<const void*>(aFrom), nCount * sizeof(Value));
}

// Live Values in a malloc block that nothing else holds. A container takes
// the block as its buffer as it is (ValueContainer::createTaking); a run
// that nobody takes destroys its values and frees the block.
class ValueRun {
 public:
  ValueRun() = default;
  ValueRun(ValueRun&& other) noexcept
      : aItems(std::exchange(other.aItems, nullptr)), nCount(std::exchange(other.nCount, 0)) {}
  ValueRun& operator=(ValueRun&&) = delete;
  ~ValueRun() {
    for (std::size_t i = 0; i < nCount; ++i)
      aItems[i].~Value();
    std::free(static_cast<void*>(aItems));
  }

  std::size_t size() const noexcept { return nCount; }
  const Value* data() const noexcept { return aItems; }
  // The block, values and all, for the caller to free with std::free once
  // their bytes belong to a container.
  Value* release() noexcept {
    nCount = 0;
    return std::exchange(aItems, nullptr);
  }

 private:
  friend class ValueStack;
  ValueRun(Value* aBlock, std::size_t nValues) noexcept : aItems(aBlock), nCount(nValues) {}

  Value* aItems = nullptr;
  std::size_t nCount = 0;
};

// A growable stack of Values for building containers: the top values can be
// handed over to a container by copying their bytes (forget), which a vector
// cannot do without destroying each one, or with the stack's own block
// (takeAbove), which copies nothing. The block comes from malloc and grows
// with realloc: a large block grows by remapping its pages, so growing
// neither copies it nor holds the old and the new block at once, and the
// room it doubles into takes no memory until it is used.
class ValueStack {
 public:
  explicit ValueStack(std::size_t nRoom) : nMinRoom(std::max<std::size_t>(nRoom, 16)) {
    aItems = allocate(nMinRoom);
    nCapacity = nMinRoom;
  }
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;
  ~ValueStack() {
    truncate(0);
    std::free(static_cast<void*>(aItems));
  }

  std::size_t size() const noexcept { return nSize; }
  bool empty() const noexcept { return nSize == 0; }
  // The next push grows the block.
  bool full() const noexcept { return nSize == nCapacity; }
  Value* data() noexcept { return aItems; }
  Value& operator[](std::size_t nIndex) noexcept { return aItems[nIndex]; }
  Value& back() noexcept { return aItems[nSize - 1]; }

  // A new nil value on top.
  Value& push() {
    if (nSize == nCapacity) grow();
    return pushInRoom();
  }
  // push() on a stack that is not full.
  Value& pushInRoom() noexcept { return *new (aItems + nSize++) Value(); }
  // Room for one more value.
  void makeRoom() {
    if (nSize == nCapacity) grow();
  }
  void pop() noexcept { aItems[--nSize].~Value(); }
  // Destroys the values above the first nCount.
  void truncate(std::size_t nCount) noexcept {
    while (nSize > nCount)
      aItems[--nSize].~Value();
  }
  // Drops the values above the first nCount without destroying them: their
  // bytes now belong to a container.
  void forget(std::size_t nCount) noexcept { nSize = nCount; }

  // The values above the first nKeep as a run in the stack's own block,
  // moved down to its start and the block cut to their size; the first
  // nKeep go on in a fresh block of their own. Worth it when there are more
  // values above nKeep than below: a large container then holds its values
  // where they were read, and the stack gives its room back with them.
  ValueRun takeAbove(std::size_t nKeep) {
    if (nKeep >= nSize) return {};
    const std::size_t nRoom = std::max(nMinRoom, 2 * nKeep);
    Value* aFresh = allocate(nRoom);  // before anything changes
    moveValueBytes(aFresh, aItems, nKeep);
    const std::size_t nCount = nSize - nKeep;
    Value* aBlock = aItems;
    moveValueBytes(aBlock, aBlock + nKeep, nCount);
    // Cutting a block never fails in practice; if it does, the run keeps
    // the whole block.
    if (void* pCut = std::realloc(static_cast<void*>(aBlock), nCount * sizeof(Value)))
      aBlock = static_cast<Value*>(pCut);
    aItems = aFresh;
    nSize = nKeep;
    nCapacity = nRoom;
    return ValueRun(aBlock, nCount);
  }

 private:
  static Value* allocate(std::size_t nRoom) {
    if (void* pBlock = std::malloc(nRoom * sizeof(Value))) return static_cast<Value*>(pBlock);
    throw std::bad_alloc();
  }
  void grow() {
    const std::size_t nRoom = nCapacity * 2;
    void* pGrown = std::realloc(static_cast<void*>(aItems), nRoom * sizeof(Value));
    if (!pGrown) throw std::bad_alloc();
    aItems = static_cast<Value*>(pGrown);
    nCapacity = nRoom;
  }

  std::size_t nMinRoom;
  Value* aItems = nullptr;
  std::size_t nSize = 0;
  std::size_t nCapacity = 0;
};

}  // namespace ws
