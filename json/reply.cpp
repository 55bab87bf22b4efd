#include "json/reply.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ws {

namespace {

// The reply rule on a decoded reply: nil becomes a new empty map.
Value emptyMapForNil(Value hReply) {
  return hReply.isNil() ? Value::map() : hReply;
}

// The text of a reply read in pieces, from the first byte not yet let go of
// (at nBase in the whole text) to the last byte read.
class TextWindow {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  std::string_view text() const noexcept { return {pBuffer.get(), nSize}; }
  std::size_t base() const noexcept { return nBase; }
  // Lets go of the text before nUpTo (in the whole text), once that is at
  // least half of what is held, so moving the rest costs less than it frees.
  void letGoBefore(std::size_t nUpTo) noexcept {
    const std::size_t nGone = nUpTo - nBase;
    if (nGone == 0 || nGone < nSize / 2) return;
    std::memmove(pBuffer.get(), pBuffer.get() + nGone, nSize - nGone);
    nSize -= nGone;
    nBase = nUpTo;
  }
  // Room for the next piece after the text held.
  std::span<char> room() {
    if (nCapacity - nSize < kPiece) {
      const std::size_t nGrown = std::max(2 * nCapacity, nSize + kPiece);
      auto pGrown = std::make_unique_for_overwrite<char[]>(nGrown);
      if (nSize) std::memcpy(pGrown.get(), pBuffer.get(), nSize);
      pBuffer = std::move(pGrown);
      nCapacity = nGrown;
    }
    return {pBuffer.get() + nSize, kPiece};
  }
  void took(std::size_t nBytes) noexcept { nSize += std::min(nBytes, kPiece); }

 private:
  std::unique_ptr<char[]> pBuffer;
  std::size_t nCapacity = 0;
  std::size_t nSize = 0;
  std::size_t nBase = 0;
};

}  // namespace

Value replyValue(std::optional<std::string_view> cReply) {
  return emptyMapForNil(readJson(cReply));
}

Value replyValue(JsonStreamReader& reader, std::string_view cReply) {
  return emptyMapForNil(reader.finish(cReply));
}

Value replyValue(JsonStreamReader& reader, std::string_view cWindow, std::size_t nBase) {
  return emptyMapForNil(reader.finish(cWindow, nBase));
}

Value replyValueOfPieces(const std::function<std::size_t(std::span<char>)>& readInto) {
  JsonStreamReader reader;
  TextWindow window;
  // Only the first value counts: once it has ended, the rest is never read.
  while (!reader.done()) {
    window.letGoBefore(reader.bytesRead());
    const std::size_t nRead = readInto(window.room());
    if (nRead == 0) break;
    window.took(nRead);
    reader.advance(window.text(), window.base());
  }
  return replyValue(reader, window.text(), window.base());
}

}  // namespace ws
