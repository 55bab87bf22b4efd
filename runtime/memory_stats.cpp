#include "runtime/memory_stats.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "runtime/module_statics.h"

namespace ws {

namespace {

// The size header is as wide as the strictest fundamental alignment, so the
// block handed out keeps the alignment malloc gave.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);

std::atomic<std::size_t> nBytesInUse{0};
std::atomic<std::size_t> nBytesHighest{0};

void noteAllocated(std::size_t nBytes) noexcept {
  const std::size_t nNow = nBytesInUse.fetch_add(nBytes, std::memory_order_relaxed) + nBytes;
  std::size_t nHigh = nBytesHighest.load(std::memory_order_relaxed);
  while (nNow > nHigh &&
         !nBytesHighest.compare_exchange_weak(nHigh, nNow, std::memory_order_relaxed)) {
  }
}

void* countedAllocate(std::size_t nBytes) noexcept {
  if (nBytes > SIZE_MAX - kHeaderSize) return nullptr;
  void* pBlock = std::malloc(nBytes + kHeaderSize);
  if (!pBlock) return nullptr;
  *static_cast<std::size_t*>(pBlock) = nBytes;
  noteAllocated(nBytes);
  return static_cast<char*>(pBlock) + kHeaderSize;
}

void countedRelease(void* pUser) noexcept {
  if (!pUser) return;
  void* pBlock = static_cast<char*>(pUser) - kHeaderSize;
  nBytesInUse.fetch_sub(*static_cast<std::size_t*>(pBlock), std::memory_order_relaxed);
  std::free(pBlock);
}

// The standard contract of operator new: ask the new-handler for room until
// it gives up, then throw.
void* allocateOrThrow(std::size_t nBytes) {
  for (;;) {
    if (void* pUser = countedAllocate(nBytes)) return pUser;
    std::new_handler fnHandler = std::get_new_handler();
    if (!fnHandler) throw std::bad_alloc();
    fnHandler();
  }
}

void* allocateOrNull(std::size_t nBytes) noexcept {
  try {
    return allocateOrThrow(nBytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

std::size_t memoryInUse() noexcept {
  return nBytesInUse.load(std::memory_order_relaxed);
}

std::size_t memoryHighest() noexcept {
  return nBytesHighest.load(std::memory_order_relaxed);
}

namespace {
// This module's process-wide state, as the error report counts it: the bytes in use and the highest
// figure.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(2);
}  // namespace

}  // namespace ws

// Every ordinary form of the global allocation functions goes through the
// counter; new and delete are replaced together, so a block always comes back
// to the function that knows its header.
void* operator new(std::size_t nBytes) {
  return ws::allocateOrThrow(nBytes);
}
void* operator new[](std::size_t nBytes) {
  return ws::allocateOrThrow(nBytes);
}
void* operator new(std::size_t nBytes, const std::nothrow_t&) noexcept {
  return ws::allocateOrNull(nBytes);
}
void* operator new[](std::size_t nBytes, const std::nothrow_t&) noexcept {
  return ws::allocateOrNull(nBytes);
}
void operator delete(void* pUser) noexcept {
  ws::countedRelease(pUser);
}
void operator delete[](void* pUser) noexcept {
  ws::countedRelease(pUser);
}
void operator delete(void* pUser, std::size_t) noexcept {
  ws::countedRelease(pUser);
}
void operator delete[](void* pUser, std::size_t) noexcept {
  ws::countedRelease(pUser);
}
void operator delete(void* pUser, const std::nothrow_t&) noexcept {
  ws::countedRelease(pUser);
}
void operator delete[](void* pUser, const std::nothrow_t&) noexcept {
  ws::countedRelease(pUser);
}
