#pragma once

#include <span>

namespace ws {

// Asks the kernel to back a large block with huge pages where it can: an
// answer of hundreds of megabytes then costs a few hundred page faults
// instead of tens of thousands as it is written. A hint only; nothing changes
// where it is refused, and blocks below a few huge pages are left alone. The
// advice covers every page the block lies on, so a block from its own
// mapping stays one mapping that realloc can grow without a copy.
void adviseLargePages(std::span<const char> aBlock) noexcept;

}  // namespace ws
