#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "values/int_run.h"
#include "values/value.h"
#include "values/value_container.h"

namespace ws {

// The shared array behind an "A" value: a run of Values with the vector
// operations the program uses. Made only through create(), so that its
// elements can share its block.
//
// A long array of whole numbers that the reader made may be packed: four
// bytes an element instead of sixteen (createPacked). Reading it through
// size(), element() and forEachElement() keeps it packed; any other access
// turns it into ordinary Values first, once, so that references into it
// work as for any array. That happens through const access too, like the
// making of an empty container's block: a packed array is not read from two
// threads at once (a decoded tree goes to one thread when it is complete).
class ValueArray final : public ValueContainer<ValueArray> {
 public:
  using value_type = Value;
  using iterator = Value*;
  using const_iterator = const Value*;
  using size_type = std::size_t;

  // create(nRoom), release() and deletion come from the base.

  // A fresh array of the run's numbers, which keeps the run's block as it
  // is; its count of references is still zero.
  static ValueArray* createPacked(IntRun&& run);

  std::size_t size() const noexcept { return nSize; }
  bool empty() const noexcept { return nSize == 0; }
  std::size_t capacity() const noexcept { return isPacked() ? nSize : nCapacity; }
  bool isPacked() const noexcept { return lSelfFlag; }
  // Element nIndex (below size()) as a value of its own; leaves a packed
  // array packed.
  Value element(std::size_t nIndex) const noexcept {
    if (isPacked()) return Value::integer(packedInts()[nIndex]);
    return values()[nIndex];
  }
  // read(const Value&) of element nIndex (below size()): the element where
  // it is, or a packed array's element as a value of its own. Unlike a copy
  // by element(), it leaves an empty container without its block.
  template <class Read>
  decltype(auto) readElement(std::size_t nIndex, Read&& read) const {
    if (isPacked()) return read(static_cast<const Value&>(element(nIndex)));
    return read(values()[nIndex]);
  }
  // Calls visit(const Value&) for the elements in order while it returns
  // true; leaves a packed array packed.
  template <class Visit>
  void forEachElement(Visit&& visit) const {
    if (isPacked()) {
      const std::int32_t* pInts = packedInts();
      for (std::uint32_t i = 0; i < nSize; ++i)
        if (!visit(static_cast<const Value&>(Value::integer(pInts[i])))) return;
      return;
    }
    const Value* pValues = values();
    for (std::uint32_t i = 0; i < nSize; ++i)
      if (!visit(pValues[i])) return;
  }

  Value* data() { return valuesToUse(); }
  const Value* data() const { return valuesToUse(); }
  iterator begin() { return valuesToUse(); }
  iterator end() { return valuesToUse() + nSize; }
  const_iterator begin() const { return valuesToUse(); }
  const_iterator end() const { return valuesToUse() + nSize; }
  Value& operator[](std::size_t nIndex) { return valuesToUse()[nIndex]; }
  const Value& operator[](std::size_t nIndex) const { return valuesToUse()[nIndex]; }
  Value& at(std::size_t nIndex) {
    if (nIndex >= nSize) throw std::out_of_range("array index out of range");
    return valuesToUse()[nIndex];
  }
  const Value& at(std::size_t nIndex) const { return const_cast<ValueArray*>(this)->at(nIndex); }
  Value& front() { return valuesToUse()[0]; }
  Value& back() { return valuesToUse()[nSize - 1]; }
  const Value& front() const { return valuesToUse()[0]; }
  const Value& back() const { return valuesToUse()[nSize - 1]; }

  void push_back(Value value) {
    unpackOnce();
    *appendSlot() = std::move(value);
  }
  template <class... Args>
  Value& emplace_back(Args&&... args) {
    Value made(std::forward<Args>(args)...);  // may refer to an element: made before growing
    unpackOnce();
    Value& slot = *appendSlot();
    slot = std::move(made);
    return slot;
  }
  void pop_back() {
    unpackOnce();
    truncateValues(nSize - 1);
  }
  iterator insert(const_iterator pos, Value value);
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last);
  void resize(std::size_t nCount);
  void reserve(std::size_t nCount) {
    unpackOnce();
    reserveValues(nCount);
  }
  void clear() noexcept {
    if (isPacked()) dropPacked();
    clearValues();
  }
  // Takes over nCount values by copying their bytes; the caller forgets the
  // originals without destroying them. Needs the room, in an array that is
  // not packed (one made by create()).
  void adoptValues(Value* pFrom, std::size_t nCount) noexcept { adoptBytes(pFrom, nCount); }

  // Frees the array when this is its last reference and it holds no shared
  // values in its own block: nothing in it needs destroying.
  bool releaseIfLeaf() noexcept {
    if (!soleHolder() || ownsBuffer()) return false;
    if (isPacked()) [[unlikely]] {
      dropPacked();
      freeWithRoom(this);
      return true;
    }
    const Value* pValues = values();
    for (std::uint32_t i = 0; i < nSize; ++i)
      if (!pValues[i].isPlain()) return false;
    freeWithRoom(this);
    return true;
  }

 private:
  friend class ValueContainer<ValueArray>;
  explicit ValueArray(std::uint32_t nRoom) noexcept : ValueContainer(nRoom) {}

  // A packed array keeps the address of its numbers where an own buffer's
  // address goes, in its room of one value.
  std::int32_t* packedInts() const noexcept {
    std::int32_t* pInts;
    std::memcpy(static_cast<void*>(&pInts),
                static_cast<const void*>(const_cast<ValueArray*>(this)->room()), sizeof pInts);
    return pInts;
  }
  // The elements as Values, made from the packed numbers on the first call
  // that needs them; std::bad_alloc leaves the array packed.
  void unpackOnce() const {
    if (isPacked()) [[unlikely]]
      const_cast<ValueArray*>(this)->unpack();
  }
  Value* valuesToUse() const {
    unpackOnce();
    return const_cast<ValueArray*>(this)->values();
  }
  void unpack();
  // Frees the numbers and leaves an empty, unpacked array (destroying a
  // packed array starts here).
  void dropPacked() noexcept {
    std::free(packedInts());
    lSelfFlag = false;
    nSize = 0;
  }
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
