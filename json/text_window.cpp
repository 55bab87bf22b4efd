/*
 * Keeps a text's unread tail in one buffer: new bytes go in behind it, dropped ones make the rest
 * slide down, and both can invalidate earlier views.
 */
#include "json/text_window.h"

#include <algorithm>
#include <cstring>

namespace ws {

void TextWindow::letGoBefore(std::size_t nUpTo) noexcept {
  const std::size_t nGone = nUpTo - nBase;
  // With 100 bytes held, 49 read ones stay; 50 are dropped.
  if (nGone == 0 || nGone < nSize / 2) return;
  std::memmove(pBuffer.get(), pBuffer.get() + nGone, nSize - nGone);
  nSize -= nGone;
  nBase = nUpTo;
}

std::span<char> TextWindow::room(std::size_t nBytes) {
  if (nCapacity - nSize < nBytes) {
    const std::size_t nGrown = std::max(2 * nCapacity, nSize + nBytes);
    auto pGrown = std::make_unique_for_overwrite<char[]>(nGrown);
    if (nSize) std::memcpy(pGrown.get(), pBuffer.get(), nSize);
    pBuffer = std::move(pGrown);
    nCapacity = nGrown;
  }
  nRoom = nBytes;
  return {pBuffer.get() + nSize, nBytes};
}

void TextWindow::add(std::string_view cMore) {
  if (cMore.empty()) return;
  // room may free the old buffer before the copy, so cMore must not point into it.
  std::memcpy(room(cMore.size()).data(), cMore.data(), cMore.size());
  took(cMore.size());
}

}  // namespace ws
