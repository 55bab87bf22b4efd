#pragma once

#include <cstddef>

namespace ws {

// Memory for the small heap parts of Values (string bytes, array and map
// headers, map values): per-thread free lists in 16-byte size classes, carved
// from 64 KiB slabs. A decoded reply allocates and frees hundreds of
// thousands of these; free lists make both a few instructions and need no
// per-block header. Freed blocks are kept for reuse by the thread that frees
// them; slabs are never given back. Larger requests go to operator new.
inline constexpr std::size_t kSmallBlockMax = 256;

void* allocateBlock(std::size_t nBytes);
// nBytes must be the size the block was allocated with.
void freeBlock(void* pBlock, std::size_t nBytes) noexcept;

// Bytes this thread's pool holds without a live block in them: free lists
// and the unused end of the current slab.
std::size_t idleBlockBytes() noexcept;

}  // namespace ws
