#include "values/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "values/small_blocks.h"

namespace ws {

namespace {

// Growth: half as much again, at least this step, so a download of any size
// takes a few dozen reallocations and a small one a single block.
constexpr std::size_t kGrowthStep = 64 * 1024;
// Slack left at hand-over that is worth giving back.
constexpr std::size_t kShrinkSlack = kGrowthStep;

}  // namespace

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : pBlock(std::move(other.pBlock)),
      nSize(std::exchange(other.nSize, 0)),
      nCapacity(std::exchange(other.nCapacity, 0)),
      nGrowthLimit(other.nGrowthLimit) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
  pBlock = std::move(other.pBlock);
  nSize = std::exchange(other.nSize, 0);
  nCapacity = std::exchange(other.nCapacity, 0);
  nGrowthLimit = other.nGrowthLimit;
  return *this;
}

char* TextBuffer::text() const noexcept {
  return static_cast<char*>(pBlock.get()) + kHeaderBytes;
}

std::string_view TextBuffer::view() const noexcept {
  if (!pBlock) return {};
  return {text(), nSize};
}

std::span<const char> TextBuffer::room() const noexcept {
  if (!pBlock) return {};
  return {text(), nCapacity};
}

void TextBuffer::reserve(std::size_t nBytes) {
  if (nBytes <= nCapacity) return;
  if (nBytes > std::numeric_limits<std::size_t>::max() - kHeaderBytes) throw std::bad_alloc();
  void* pGrown = std::realloc(pBlock.get(), kHeaderBytes + nBytes);
  if (!pGrown) throw std::bad_alloc();
  (void)pBlock.release();
  pBlock.reset(pGrown);
  nCapacity = nBytes;
}

void TextBuffer::growFor(std::size_t nMore) {
  if (nMore > std::numeric_limits<std::size_t>::max() / 2 - nSize) throw std::bad_alloc();
  const std::size_t nNeeded = nSize + nMore;
  reserve(roomToGrow(std::max(nCapacity + nCapacity / 2, nCapacity + kGrowthStep), nNeeded));
}

std::size_t TextBuffer::roomToGrow(std::size_t nWanted, std::size_t nNeeded) const noexcept {
  if (nWanted > kHeapGrowthBytes) nWanted = std::max(nWanted, kOwnMappingBytes);
  return std::max(nNeeded, std::min(nWanted, nGrowthLimit));
}

void TextBuffer::append(std::string_view cBytes) {
  if (cBytes.empty()) return;
  if (cBytes.size() > nCapacity - nSize) growFor(cBytes.size());
  std::memcpy(text() + nSize, cBytes.data(), cBytes.size());
  nSize += cBytes.size();
}

void TextBuffer::dropPrefix(std::size_t nBytes) noexcept {
  if (nBytes >= nSize) {
    nSize = 0;
    return;
  }
  std::memmove(text(), text() + nBytes, nSize - nBytes);
  nSize -= nBytes;
}

void TextBuffer::clear() noexcept {
  pBlock.reset();
  nSize = 0;
  nCapacity = 0;
}

Value TextBuffer::takeValue() {
  // A string block of up to kSmallBlockMax bytes must come from the small
  // block pools (it is freed into them), and a short string lives in the Value.
  if (kHeaderBytes + nSize <= kSmallBlockMax) {
    Value uText = Value::string(view());
    clear();
    return uText;
  }
  if (nCapacity - nSize >= kShrinkSlack)
    if (void* pShrunk = std::realloc(pBlock.get(), kHeaderBytes + nSize)) {
      (void)pBlock.release();
      pBlock.reset(pShrunk);
    }
  auto* pRep = new (pBlock.release()) Value::StringRep{{1}, nSize};
  nSize = 0;
  nCapacity = 0;
  Value uText;
  uText.big.tag = Value::Tag::HeapString;
  uText.big.pString = pRep;
  return uText;
}

}  // namespace ws
