/*
 * Grows, shrinks and shifts a run of values kept either in the container's own block or in a
 * separate buffer. Values are relocated as raw bytes, so reference counts stay right only while
 * one copy of those bytes is treated as live. A capacity above nInline marks a separate buffer,
 * which decides what growth has to free.
 */
#include "core/value_container.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/small_blocks.h"
#include "core/value.h"

namespace ws {

namespace {

void moveBytes(Value* pTo, const Value* pFrom, std::size_t nCount) noexcept {
  if (nCount)
    std::memmove(static_cast<void*>(pTo), static_cast<const void*>(pFrom), nCount * sizeof(Value));
}

}  // namespace

void ValueContainer::throwTooMany() {
  throw std::length_error("too many values for one container");
}

void ValueContainer::reserveValues(std::size_t nCount) {
  if (nCount <= nCapacity) return;
  if (nCount > kMaxValues) throwTooMany();
  // An own buffer is always larger than the inline room: that is how the
  // container tells the two apart.
  nCount = std::max<std::size_t>(nCount, std::size_t{nInline} + 1);
  auto* pGrown = static_cast<Value*>(allocateBlock(nCount * sizeof(Value)));
  moveBytes(pGrown, pItems, nSize);
  // Must run before nCapacity changes, as the test and the freed size both use the old one.
  if (ownsBuffer()) freeBlock(pItems, std::size_t{nCapacity} * sizeof(Value));
  pItems = pGrown;
  nCapacity = static_cast<std::uint32_t>(nCount);
}

Value* ValueContainer::appendSlot() {
  if (nSize == nCapacity) reserveValues(nCapacity ? std::size_t{nCapacity} * 2 : 4);
  return new (pItems + nSize++) Value();
}

void ValueContainer::eraseValues(std::size_t nAt, std::size_t nCount) noexcept {
  for (std::size_t i = nAt; i < nAt + nCount; ++i)
    pItems[i].~Value();
  moveBytes(pItems + nAt, pItems + nAt + nCount, nSize - nAt - nCount);
  nSize -= static_cast<std::uint32_t>(nCount);
}

void ValueContainer::insertNils(std::size_t nAt, std::size_t nCount) {
  if (nSize + nCount > nCapacity)
    reserveValues(std::max<std::size_t>(nSize + nCount, std::size_t{nCapacity} * 2));
  // With size 3, two nils at 1 move values 1 and 2 to 3 and 4. The gap keeps stale bytes, so it is
  // built over, never destroyed.
  moveBytes(pItems + nAt + nCount, pItems + nAt, nSize - nAt);
  for (std::size_t i = nAt; i < nAt + nCount; ++i)
    new (pItems + i) Value();
  nSize += static_cast<std::uint32_t>(nCount);
}

// Expects a separate buffer whose values are already destroyed. Capacity becomes 0, not nInline,
// so the next reserveValues allocates afresh.
void ValueContainer::releaseBuffer() noexcept {
  freeBlock(pItems, std::size_t{nCapacity} * sizeof(Value));
  pItems = nullptr;
  nCapacity = 0;
}

}  // namespace ws
