// The container template's out-of-line parts, made for its two kinds. Its
// header comes through theirs, which complete Value first.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "values/value_array.h"
#include "values/value_map.h"

namespace ws {

namespace {

void moveBytes(Value* pTo, const Value* pFrom, std::size_t nCount) noexcept {
  if (nCount)
    std::memmove(static_cast<void*>(pTo), static_cast<const void*>(pFrom), nCount * sizeof(Value));
}

}  // namespace

void throwTooManyValues() {
  throw std::length_error("too many values for one container");
}

template <class Self>
void ValueContainer<Self>::reserveValues(std::size_t nCount) {
  if (nCount <= nCapacity) return;
  if (nCount > kMaxValues) throwTooManyValues();
  // nCount is past the room, so the values leave it; the address of their
  // buffer takes their place, after they have moved.
  auto* pGrown = static_cast<Value*>(allocateBlock(nCount * kValueBytes));
  moveBytes(pGrown, values(), nSize);
  if (ownsBuffer()) freeBlock(buffer(), std::size_t{nCapacity} * kValueBytes);
  setBuffer(pGrown);
  nCapacity = static_cast<std::uint32_t>(nCount);
}

template <class Self>
void ValueContainer<Self>::growFor(std::size_t nNeeded) {
  if (nNeeded <= nCapacity) return;
  const std::size_t nDoubled = std::min<std::size_t>(std::size_t{nCapacity} * 2, kMaxValues);
  reserveValues(std::max(nNeeded, nDoubled));
}

template <class Self>
void ValueContainer<Self>::eraseValues(std::size_t nAt, std::size_t nCount) noexcept {
  Value* pValues = values();
  for (std::size_t i = nAt; i < nAt + nCount; ++i)
    pValues[i].~Value();
  moveBytes(pValues + nAt, pValues + nAt + nCount, nSize - nAt - nCount);
  nSize -= static_cast<std::uint32_t>(nCount);
}

template <class Self>
void ValueContainer<Self>::insertNils(std::size_t nAt, std::size_t nCount) {
  growFor(nSize + nCount);
  Value* pValues = values();
  moveBytes(pValues + nAt + nCount, pValues + nAt, nSize - nAt);
  for (std::size_t i = nAt; i < nAt + nCount; ++i)
    new (pValues + i) Value();
  nSize += static_cast<std::uint32_t>(nCount);
}

template class ValueContainer<ValueArray>;
template class ValueContainer<ValueMap>;

}  // namespace ws
