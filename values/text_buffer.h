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
};

}  // namespace ws
