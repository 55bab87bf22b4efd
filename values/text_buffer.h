#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "values/value.h"

namespace ws {

// Bytes that arrive in pieces (an answer read from the network) and end as
// one string Value. The buffer is laid out as a string block from the first
// byte, so handing a large answer over copies nothing; growth goes through
// realloc, which moves the pages of a large block rather than its bytes.
class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(TextBuffer&& other) noexcept;
  TextBuffer& operator=(TextBuffer&& other) noexcept;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  ~TextBuffer() = default;

  // Room for nBytes of text in all. Throws std::bad_alloc.
  void reserve(std::size_t nBytes);
  // Growth by append stops at nBytes of room: the most text the owner will
  // take (a reply size cap), so the block never outgrows it by half again.
  // An append that needs more still gets exactly what it needs.
  void limitGrowth(std::size_t nBytes) noexcept { nGrowthLimit = nBytes; }
  // The room to grow to when nNeeded bytes must fit and the growth rule
  // wants nWanted: never past the growth limit, and once past
  // kHeapGrowthBytes at least kOwnMappingBytes. malloc keeps a block below
  // its largest threshold (32 MiB) in its heap, where realloc copies it and
  // the freed old block stays resident; from its own mapping realloc moves
  // pages instead, and untouched room costs no memory.
  std::size_t roomToGrow(std::size_t nWanted, std::size_t nNeeded) const noexcept;
  static constexpr std::size_t kHeapGrowthBytes = std::size_t{1} << 20;
  static constexpr std::size_t kOwnMappingBytes = std::size_t{33} << 20;
  // Throws std::bad_alloc and leaves the text as it was.
  void append(std::string_view cBytes);
  // Drops the first nBytes (all of them when there are fewer).
  void dropPrefix(std::size_t nBytes) noexcept;
  // Back to empty, releasing the memory.
  void clear() noexcept;

  std::string_view view() const noexcept;
  std::size_t size() const noexcept { return nSize; }
  std::size_t capacity() const noexcept { return nCapacity; }
  bool empty() const noexcept { return nSize == 0; }
  // All the memory the text may fill, for hints to the memory system.
  std::span<const char> room() const noexcept;

  // The text as a string Value; the buffer is empty afterwards. A large text
  // keeps its block; a small one is copied into a block of the usual kind.
  Value takeValue();

 private:
  struct FreeWithFree {
    void operator()(void* pBlock) const noexcept { std::free(pBlock); }
  };
  using Block = std::unique_ptr<void, FreeWithFree>;

  static constexpr std::size_t kHeaderBytes = sizeof(Value::StringRep);

  char* text() const noexcept;
  void growFor(std::size_t nMore);

  Block pBlock;
  std::size_t nSize = 0;
  std::size_t nCapacity = 0;
  std::size_t nGrowthLimit = static_cast<std::size_t>(-1);
};

}  // namespace ws
