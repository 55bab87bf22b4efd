#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "values/value.h"

namespace ws {

// A growable stack of Values for building containers: the top values can be
// handed over to a container by copying their bytes (forget), which a vector
// cannot do without destroying each one.
class ValueStack {
 public:
  explicit ValueStack(std::size_t nRoom) { grow(nRoom); }
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;
  ~ValueStack() {
    truncate(0);
    ::operator delete(static_cast<void*>(pItems));
  }

  std::size_t size() const noexcept { return nSize; }
  bool empty() const noexcept { return nSize == 0; }
  Value* data() noexcept { return pItems; }
  Value& operator[](std::size_t nIndex) noexcept { return pItems[nIndex]; }
  Value& back() noexcept { return pItems[nSize - 1]; }

  // A new nil value on top.
  Value& push() {
    if (nSize == nCapacity) grow(nCapacity * 2);
    return *new (pItems + nSize++) Value();
  }
  void pop() noexcept { pItems[--nSize].~Value(); }
  // Destroys the values above the first nCount.
  void truncate(std::size_t nCount) noexcept {
    while (nSize > nCount)
      pItems[--nSize].~Value();
  }
  // Drops the values above the first nCount without destroying them: their
  // bytes now belong to a container.
  void forget(std::size_t nCount) noexcept { nSize = nCount; }

 private:
  // Through operator new, so that the program's memory figures count it.
  void grow(std::size_t nRoom) {
    if (nRoom < 16) nRoom = 16;
    auto* pGrown = static_cast<Value*>(::operator new(nRoom * sizeof(Value)));
    if (nSize)
      std::memcpy(static_cast<void*>(pGrown), static_cast<void*>(pItems), nSize * sizeof(Value));
    ::operator delete(static_cast<void*>(pItems));
    pItems = pGrown;
    nCapacity = nRoom;
  }

  Value* pItems = nullptr;
  std::size_t nSize = 0;
  std::size_t nCapacity = 0;
};

}  // namespace ws
