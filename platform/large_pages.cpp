#include "platform/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ws {

namespace {
constexpr std::uintptr_t kHugePage = 2u << 20;
}  // namespace

void adviseLargePages(std::span<const char> aBlock) noexcept {
  if (aBlock.size() < 4 * kHugePage) return;
  // The advice covers the block's whole pages, not only its whole huge
  // pages (the kernel uses those alone anyway): advice on part of a mapping
  // splits it in two, and realloc can then no longer move the block's pages
  // with mremap but copies it, holding the old block and the new at once.
  static const std::uintptr_t nPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto nStart = reinterpret_cast<std::uintptr_t>(aBlock.data());
  const std::uintptr_t nFirst = nStart & ~(nPage - 1);
  const std::uintptr_t nEnd = (nStart + aBlock.size() + nPage - 1) & ~(nPage - 1);
  ::madvise(reinterpret_cast<void*>(nFirst), nEnd - nFirst, MADV_HUGEPAGE);
}

}  // namespace ws
