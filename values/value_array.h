#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "values/value.h"
#include "values/value_container.h"

namespace ws {

// The shared array behind an "A" value: a run of Values with the vector
// operations the program uses. Made only through create(), so that its
// elements can share its block.
class ValueArray final : public ValueContainer<ValueArray> {
 public:
  using value_type = Value;
  using iterator = Value*;
  using const_iterator = const Value*;
  using size_type = std::size_t;

  // create(nRoom), release() and deletion come from the base.

  std::size_t size() const noexcept { return nSize; }
  bool empty() const noexcept { return nSize == 0; }
  std::size_t capacity() const noexcept { return nCapacity; }
  Value* data() noexcept { return values(); }
  const Value* data() const noexcept { return values(); }
  iterator begin() noexcept { return values(); }
  iterator end() noexcept { return values() + nSize; }
  const_iterator begin() const noexcept { return values(); }
  const_iterator end() const noexcept { return values() + nSize; }
  Value& operator[](std::size_t nIndex) noexcept { return values()[nIndex]; }
  const Value& operator[](std::size_t nIndex) const noexcept { return values()[nIndex]; }
  Value& at(std::size_t nIndex) {
    if (nIndex >= nSize) throw std::out_of_range("array index out of range");
    return values()[nIndex];
  }
  const Value& at(std::size_t nIndex) const { return const_cast<ValueArray*>(this)->at(nIndex); }
  Value& front() noexcept { return values()[0]; }
  Value& back() noexcept { return values()[nSize - 1]; }
  const Value& front() const noexcept { return values()[0]; }
  const Value& back() const noexcept { return values()[nSize - 1]; }

  void push_back(Value value) { *appendSlot() = std::move(value); }
  template <class... Args>
  Value& emplace_back(Args&&... args) {
    Value made(std::forward<Args>(args)...);  // may refer to an element: made before growing
    Value& slot = *appendSlot();
    slot = std::move(made);
    return slot;
  }
  void pop_back() noexcept { truncateValues(nSize - 1); }
  iterator insert(const_iterator pos, Value value);
  iterator erase(const_iterator pos) noexcept { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) noexcept;
  void resize(std::size_t nCount);
  void reserve(std::size_t nCount) { reserveValues(nCount); }
  void clear() noexcept { clearValues(); }
  // Takes over nCount values by copying their bytes; the caller forgets the
  // originals without destroying them. Needs the room.
  void adoptValues(Value* pFrom, std::size_t nCount) noexcept { adoptBytes(pFrom, nCount); }

  // Frees the array when this is its last reference and it holds no shared
  // values in its own block: nothing in it needs destroying.
  bool releaseIfLeaf() noexcept {
    if (!soleHolder() || ownsBuffer()) return false;
    const Value* pValues = values();
    for (std::uint32_t i = 0; i < nSize; ++i)
      if (!pValues[i].isPlain()) return false;
    freeWithRoom(this);
    return true;
  }

 private:
  friend class ValueContainer<ValueArray>;
  explicit ValueArray(std::uint32_t nRoom) noexcept : ValueContainer(nRoom) {}
};

static_assert(sizeof(ValueArray) % alignof(Value) == 0, "elements follow the header");

inline ValueArray& Value::arrayRef() const {
  if (tag() == Tag::ArrayWithoutBlock) [[unlikely]]
    makeBlock();
  return *static_cast<ValueArray*>(const_cast<SharedCount*>(big.pShared));
}
inline ValueArray& Value::items() const {
  return arrayRef();
}

inline bool releaseLeafArray(Value& value) noexcept {
  return value.holdsArrayBlock() && value.arrayRef().releaseIfLeaf();
}

// Equality of two element runs, element by element.
bool sameItems(const ValueArray& a, const ValueArray& b);

}  // namespace ws
