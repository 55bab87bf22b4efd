#pragma once

// Reached through value_array.h and value_map.h, once Value is complete.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "values/ref_counted.h"
#include "values/small_blocks.h"
#include "values/value.h"
#include "values/value_stack.h"

namespace ws {

[[noreturn]] void throwTooManyValues();
// Frees an array that only this value holds and whose values hold nothing
// shared, without a call per array; false (and nothing done) otherwise.
// Defined in value_array.h.
inline bool releaseLeafArray(Value& value) noexcept;

// Base of the shared arrays and maps (Self): their values in one run. A
// container is allocated with room for nInline values right behind its own
// fields, so a decoded container is a single block of a 16-byte header and
// its values. Growing past that room moves the values to a block of their
// own, always larger than the room, whose address then sits in the room: no
// field points at the values while they are inline, which keeps the header
// at 16 bytes. Values hold no pointers into themselves, so moving them is a
// byte copy.
template <class Self>
class ValueContainer : public SharedCount {
 public:
  // A fresh, empty Self with room for nRoom values in its own block; its
  // count of references is still zero.
  // The room is at least one value, where the address of an own buffer
  // goes. Inline, as freeing is: a decoded reply makes and frees one per
  // container.
  static Self* create(std::size_t nRoom = 0) {
    if (nRoom > kMaxValues) throwTooManyValues();
    if (nRoom == 0) nRoom = 1;
    void* pBlock = allocateBlock(blockBytes(nRoom));
    return new (pBlock) Self(static_cast<std::uint32_t>(nRoom));
  }
  // A fresh Self holding the run's values in the run's own block, which it
  // takes as its buffer: nothing is copied, however many values there are.
  // Its count of references is still zero.
  static Self* createTaking(ValueRun&& run) {
    const std::size_t nCount = run.size();
    if (nCount > kMaxValues) throwTooManyValues();
    if (nCount * kValueBytes <= kSmallBlockMax) {
      // freeBlock would take a block this small for a pool block: copy.
      Self* pSelf = create(nCount);
      pSelf->adoptBytes(run.data(), nCount);
      std::free(static_cast<void*>(run.release()));
      return pSelf;
    }
    Self* pSelf = create(1);
    pSelf->setBuffer(run.release());
    pSelf->nSize = pSelf->nCapacity = static_cast<std::uint32_t>(nCount);
    return pSelf;
  }
  // Gives up a reference (for Ref); the last one deletes.
  void release() const noexcept {
    if (dropRef()) delete static_cast<Self*>(const_cast<ValueContainer*>(this));
  }
  // Deleting destroys a Self of any room and frees its block. Only create()
  // puts one on the heap: the block freed must be a pool block.
  static void operator delete(ValueContainer* pContainer, std::destroying_delete_t) noexcept {
    destroyWithRoom(static_cast<Self*>(pContainer));
  }
  static void* operator new(std::size_t) = delete;
  static void* operator new(std::size_t, void* pPlace) noexcept { return pPlace; }

 protected:
  static constexpr std::size_t kValueBytes = sizeof(Value);
  // Most values one container holds.
  static constexpr std::size_t kMaxValues = 0x7FFFFFFF;

  explicit ValueContainer(std::uint32_t nRoom) noexcept
      : nInline(nRoom), lSelfFlag(false), nCapacity(nRoom) {}
  ~ValueContainer() { clearValues(); }

  // The size of a Self's pool block with room for nRoom values.
  static std::size_t blockBytes(std::size_t nRoom) noexcept {
    return sizeof(Self) + nRoom * kValueBytes;
  }
  // Destroys a container made by create(), and frees its block.
  static void destroyWithRoom(Self* pContainer) noexcept {
    const std::size_t nRoom = pContainer->nInline;
    if constexpr (std::is_same_v<Self, ValueArray>)
      if (pContainer->lSelfFlag) [[unlikely]]
        pContainer->dropPacked();
    pContainer->~Self();
    freeBlock(pContainer, blockBytes(nRoom));
  }
  // Frees the block of a container whose values need no destroying.
  static void freeWithRoom(Self* pContainer) noexcept {
    freeBlock(pContainer, blockBytes(pContainer->nInline));
  }

  Value* values() noexcept { return ownsBuffer() ? buffer() : room(); }
  const Value* values() const noexcept { return const_cast<ValueContainer*>(this)->values(); }

  // Room for exactly nCount values (no less than there is).
  void reserveValues(std::size_t nCount);
  // Room for nNeeded values, doubling the room when it grows.
  void growFor(std::size_t nNeeded);
  // The slot after the last value, nil, counted as a value.
  Value* appendSlot() {
    if (nSize == nCapacity) growFor(std::size_t{nSize} + 1);
    return new (values() + nSize++) Value();
  }
  // Takes over nCount values by copying their bytes into empty room; the
  // caller forgets the originals without destroying them.
  void adoptBytes(const Value* pFrom, std::size_t nCount) noexcept {
    // Decoded containers are mostly small: a loop beats a call to memmove.
    char* pTo = reinterpret_cast<char*>(values()) + std::size_t{nSize} * kValueBytes;
    const char* pBytes = reinterpret_cast<const char*>(pFrom);
    for (std::size_t i = 0; i < nCount * kValueBytes; i += kValueBytes)
      std::memcpy(pTo + i, pBytes + i, kValueBytes);
    nSize += static_cast<std::uint32_t>(nCount);
  }
  // Destroys the values in [nAt, nAt + nCount) and closes the gap.
  void eraseValues(std::size_t nAt, std::size_t nCount) noexcept;
  // Opens nCount nil slots at nAt.
  void insertNils(std::size_t nAt, std::size_t nCount);
  // Inline: releasing a decoded reply runs these once per container.
  void truncateValues(std::size_t nCount) noexcept {
    // Releasing a large container visits one block per element: asking for
    // the blocks a few elements ahead hides most of the wait for memory.
    constexpr std::uint32_t kAhead = 8;
    Value* pValues = values();
    while (nSize > nCount) {
      if (nSize > nCount + kAhead) pValues[nSize - 1 - kAhead].prefetchPayload();
      Value& value = pValues[--nSize];
      // Rows of coordinates and amounts are arrays of numbers: freeing
      // them here saves a call per row.
      if (value.isArray() && releaseLeafArray(value)) continue;
      value.~Value();
    }
  }
  void clearValues() noexcept {
    truncateValues(0);
    if (ownsBuffer()) releaseBuffer();
  }

  std::uint32_t nInline : 31;   // values the container's own block has room for
  std::uint32_t lSelfFlag : 1;  // kept for Self (a map's case-insensitive mode)
  std::uint32_t nSize = 0;
  std::uint32_t nCapacity;

  bool ownsBuffer() const noexcept { return nCapacity > roomSize(); }

 protected:
  std::uint32_t roomSize() const noexcept { return nInline; }
  Value* room() noexcept { return reinterpret_cast<Value*>(static_cast<Self*>(this) + 1); }
  Value* buffer() noexcept {
    Value* pBuffer;
    std::memcpy(static_cast<void*>(&pBuffer), static_cast<const void*>(room()), sizeof pBuffer);
    return pBuffer;
  }
  void setBuffer(Value* pBuffer) noexcept {
    std::memcpy(static_cast<void*>(room()), static_cast<const void*>(&pBuffer), sizeof pBuffer);
  }
  void releaseBuffer() noexcept {
    freeBlock(buffer(), std::size_t{nCapacity} * kValueBytes);
    nCapacity = roomSize();
  }
};

}  // namespace ws
