#pragma once

#include <cstddef>

namespace ws {

// The program's memory manager is the global operator new, replaced here by
// a counting one: every block carries its size, so the bytes in use and the
// highest figure they have reached are known at any moment (the error report
// prints both). Over-aligned allocations go past it uncounted.

// Bytes allocated through operator new and not yet released.
std::size_t memoryInUse() noexcept;
// The highest value memoryInUse has reached since the process started.
std::size_t memoryHighest() noexcept;

}  // namespace ws
