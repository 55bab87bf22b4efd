#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace ws {

// The text of a reply read in pieces, from the first byte not yet let go of
// (at base() in the whole text) to the last byte added: what a reader that
// drops the text it has read needs to hold.
class TextWindow {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  std::string_view text() const noexcept { return {pBuffer.get(), nSize}; }
  std::size_t base() const noexcept { return nBase; }
  // Lets go of the text before nUpTo (in the whole text, at least base()),
  // once that is at least half of what is held, so moving the rest costs
  // less than it frees.
  void letGoBefore(std::size_t nUpTo) noexcept;
  // Room for nBytes more after the text held, for a source to fill; took
  // then counts what it put there (at most nBytes). Throws std::bad_alloc.
  std::span<char> room(std::size_t nBytes = kPiece);
  void took(std::size_t nBytes) noexcept { nSize += nBytes < nRoom ? nBytes : nRoom; }
  // The next bytes of the text. Throws std::bad_alloc.
  void add(std::string_view cMore);

 private:
  std::unique_ptr<char[]> pBuffer;
  std::size_t nCapacity = 0;
  std::size_t nSize = 0;
  std::size_t nBase = 0;
  std::size_t nRoom = 0;  // the room last handed out
};

}  // namespace ws
