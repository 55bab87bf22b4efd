#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace ws {

namespace {
constexpr std::uintptr_t kHugePage = 2u << 20;
}  // namespace

void adviseLargePages(std::span<const char> aBlock) noexcept {
  if (aBlock.size() < 4 * kHugePage) return;
  const auto nStart = reinterpret_cast<std::uintptr_t>(aBlock.data());
  const std::uintptr_t nFirst = (nStart + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t nEnd = (nStart + aBlock.size()) & ~(kHugePage - 1);
  if (nEnd <= nFirst) return;
  ::madvise(reinterpret_cast<void*>(nFirst), nEnd - nFirst, MADV_HUGEPAGE);
}

}  // namespace ws
