#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ref_counted.h"
#include "core/small_blocks.h"

namespace ws {

class Value;

// Base of the shared arrays and maps: their values in one run. A container is
// allocated with room for nInline values right behind its own fields, so a
// decoded container is a single block; growing past that room moves the
// values to a block of their own, which is always larger than the room.
// Values hold no pointers into themselves, so moving them is a byte copy.
class ValueContainer : public SharedCount {
 protected:
  static constexpr std::size_t kValueBytes = 16;

  ValueContainer(Value* pRoom, std::uint32_t nRoom) noexcept
      : nInline(nRoom), pItems(nRoom ? pRoom : nullptr), nCapacity(nRoom) {}
  ~ValueContainer();  // inline, with the loops below, in value_array.h

  // Most values one container holds.
  static constexpr std::size_t kMaxValues = 0x7FFFFFFF;

  // A pool block for a container of nFixed bytes with room for nRoom values.
  // Inline, as freeing is: a decoded reply makes and frees one per container.
  static void* allocateWithRoom(std::size_t nFixed, std::size_t nRoom) {
    if (nRoom > kMaxValues) throwTooMany();
    return allocateBlock(nFixed + nRoom * kValueBytes);
  }
  // Destroys a container made in such a block, and frees the block.
  template <class Container>
  static void destroyWithRoom(Container* pContainer) noexcept {
    const std::uint32_t nRoom = pContainer->nInline;
    pContainer->~Container();
    freeWithRoom(pContainer, sizeof(Container), nRoom);
  }
  static void freeWithRoom(void* pBlock, std::size_t nFixed, std::size_t nRoom) noexcept {
    freeBlock(pBlock, nFixed + nRoom * kValueBytes);
  }
  [[noreturn]] static void throwTooMany();

  void reserveValues(std::size_t nCount);
  // The slot after the last value, nil, counted as a value.
  Value* appendSlot();
  // Takes over nCount values by copying their bytes into empty room; the
  // caller forgets the originals without destroying them.
  void adoptBytes(const Value* pFrom, std::size_t nCount) noexcept {
    // Decoded containers are mostly small: a loop beats a call to memmove.
    char* pTo = reinterpret_cast<char*>(pItems) + std::size_t{nSize} * kValueBytes;
    const char* pBytes = reinterpret_cast<const char*>(pFrom);
    for (std::size_t i = 0; i < nCount * kValueBytes; i += kValueBytes)
      std::memcpy(pTo + i, pBytes + i, kValueBytes);
    nSize += static_cast<std::uint32_t>(nCount);
  }
  // Destroys the values in [nAt, nAt + nCount) and closes the gap.
  void eraseValues(std::size_t nAt, std::size_t nCount) noexcept;
  // Opens nCount nil slots at nAt.
  void insertNils(std::size_t nAt, std::size_t nCount);
  inline void truncateValues(std::size_t nCount) noexcept;
  inline void clearValues() noexcept;

  std::uint32_t nInline;  // values the container's own block has room for
  Value* pItems;
  std::uint32_t nSize = 0;
  std::uint32_t nCapacity;

 private:
  bool ownsBuffer() const noexcept { return nCapacity > nInline; }
  void releaseBuffer() noexcept;
};

}  // namespace ws
