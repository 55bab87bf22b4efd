/*
 * Keeps an array either packed, as a block of 32-bit integers, or as ordinary Values. createPacked
 * starts the packed form and unpack ends it for good. Edits work on Values through the base's
 * insertNils, eraseValues and truncateValues, while sameItems reads packed numbers without
 * unpacking them.
 */
#include "values/value_array.h"

namespace ws {

ValueArray* ValueArray::createPacked(IntRun&& run) {
  const std::size_t nCount = run.size();
  if (nCount > kMaxValues) throwTooManyValues();
  ValueArray* pArray = create(1);
  if (nCount == 0) return pArray;
  // Released only after the size check and create(), which can throw: until then the run still
  // owns its block.
  std::int32_t* pInts = run.release();
  std::memcpy(static_cast<void*>(pArray->room()), static_cast<const void*>(&pInts), sizeof pInts);
  pArray->lSelfFlag = true;
  pArray->nSize = static_cast<std::uint32_t>(nCount);
  return pArray;
}

void ValueArray::unpack() {
  // Fetched first: setBuffer, or a single value built in the room, overwrites this address.
  std::int32_t* pInts = packedInts();
  const std::uint32_t nCount = nSize;
  // A packed array has room for one value; more go to a buffer of their
  // own, made before anything changes.
  Value* pValues =
      nCount > roomSize() ? static_cast<Value*>(allocateBlock(nCount * kValueBytes)) : nullptr;
  lSelfFlag = false;
  if (pValues) {
    setBuffer(pValues);
    nCapacity = nCount;
  } else {
    pValues = room();
  }
  for (std::uint32_t i = 0; i < nCount; ++i)
    new (pValues + i) Value(Value::integer(pInts[i]));
  std::free(pInts);
}

ValueArray::iterator ValueArray::insert(const_iterator pos, Value value) {
  // Kept as an index, since growing may move the values and leave pos dangling.
  const auto nAt = static_cast<std::size_t>(pos - values());
  insertNils(nAt, 1);
  values()[nAt] = std::move(value);
  return values() + nAt;
}

ValueArray::iterator ValueArray::erase(const_iterator first, const_iterator last) {
  unpackOnce();  // positions come from begin() and the like, which unpacked already
  const auto nAt = static_cast<std::size_t>(first - values());
  eraseValues(nAt, static_cast<std::size_t>(last - first));
  return values() + nAt;
}

void ValueArray::resize(std::size_t nCount) {
  unpackOnce();
  if (nCount <= nSize) {
    truncateValues(nCount);
    return;
  }
  // With size 3 and capacity 4, resize(5) doubles the capacity to 8 and adds two nil values.
  insertNils(nSize, nCount - nSize);
}

bool sameItems(const ValueArray& a, const ValueArray& b) {
  if (a.size() != b.size()) return false;
  if (a.isPacked() || b.isPacked()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a.element(i) == b.element(i))) return false;
    return true;
  }
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace ws
