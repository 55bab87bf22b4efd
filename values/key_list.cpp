/*
 * Keeps an ordered list of string keys and finds the position of a key. Short lists are scanned;
 * longer ones get a hash index, built at the first look-up and kept for one comparison mode at a
 * time. Appending extends an existing index, while erasing drops it because later positions move.
 */
#include "values/key_list.h"

#include <cstring>

#include "values/ascii_case.h"
#include "values/key_hash.h"

namespace ws {

namespace {

// Lists up to this size are scanned: comparing a few inline keys costs less
// than hashing, and an index would double their memory.
constexpr std::size_t kScanLimit = 8;
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;

std::uint64_t hashOf(std::string_view cKey, bool lIgnoreCase) noexcept {
  return lIgnoreCase ? keyedHashFolded(cKey) : keyedHash(cKey);
}

}  // namespace

bool keysMatch(std::string_view a, std::string_view b, bool lIgnoreCase) noexcept {
  if (!lIgnoreCase) return a == b;
  return equalIgnoringAsciiCase(a, b);
}

// Open-addressing table of key positions for one comparison mode; dropped
// whenever positions shift.
class KeyList::Index {
 public:
  Index(const std::vector<Value>& keys, bool lFold) : rKeys(keys), lIgnoreCase(lFold) { rebuild(); }

  bool ignoresCase() const noexcept { return lIgnoreCase; }

  std::optional<std::size_t> find(std::string_view cKey) const {
    const std::size_t mask = aSlots.size() - 1;
    // Probing ends because at least half the slots stay empty. Equal keys are placed in list
    // order, so the first one is found, as in the scan.
    for (std::size_t slot = hashOf(cKey, lIgnoreCase) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t pos = aSlots[slot];
      if (pos == kEmptySlot) return std::nullopt;
      if (keysMatch(rKeys[pos].str(), cKey, lIgnoreCase)) return pos;
    }
  }

  // Call this after the key is in the vector, since a rebuild places every key, the new one
  // included. With 32 slots, the 16th key needs 34 and causes a rebuild to 64.
  void added(std::size_t nPos) {
    if ((rKeys.size() + 1) * 2 > aSlots.size()) {
      rebuild();
      return;
    }
    place(nPos);
  }

 private:
  void rebuild() {
    // The capacity must stay a power of two, because the mask takes the place of a modulo: 9 keys
    // need 20 slots and get 32.
    std::size_t capacity = 16;
    while (capacity < (rKeys.size() + 1) * 2)
      capacity *= 2;
    aSlots.assign(capacity, kEmptySlot);
    for (std::size_t i = 0; i < rKeys.size(); ++i)
      place(i);
  }
  void place(std::size_t nPos) {
    const std::size_t mask = aSlots.size() - 1;
    std::size_t slot = hashOf(rKeys[nPos].str(), lIgnoreCase) & mask;
    while (aSlots[slot] != kEmptySlot)
      slot = (slot + 1) & mask;
    aSlots[slot] = static_cast<std::uint32_t>(nPos);
  }

  const std::vector<Value>& rKeys;
  bool lIgnoreCase;
  std::vector<std::uint32_t> aSlots;
};

KeyList::KeyList() = default;
KeyList::KeyList(std::vector<Value> keys) : aKeys(std::move(keys)) {}
KeyList::~KeyList() = default;

std::optional<std::size_t> KeyList::find(std::string_view cKey, bool lIgnoreCase) const {
  if (aKeys.size() <= kScanLimit) {
    for (std::size_t i = 0; i < aKeys.size(); ++i)
      if (keysMatch(aKeys[i].str(), cKey, lIgnoreCase)) return i;
    return std::nullopt;
  }
  // Even a const look-up may replace the index, and calls that alternate between the two modes
  // rebuild it each time.
  if (!pIndex || pIndex->ignoresCase() != lIgnoreCase)
    pIndex = std::make_unique<Index>(aKeys, lIgnoreCase);
  return pIndex->find(cKey);
}

void KeyList::append(Value key) {
  aKeys.push_back(std::move(key));
  if (pIndex) pIndex->added(aKeys.size() - 1);
}

void KeyList::eraseAt(std::size_t nIndex) {
  aKeys.erase(aKeys.begin() + static_cast<std::ptrdiff_t>(nIndex));
  pIndex.reset();
}

Ref<KeyList> KeyList::clone() const {
  // Only the keys are passed on; the index refers to this list's vector, so the copy builds its
  // own when needed.
  return makeRef<KeyList>(aKeys);
}

// Order counts: a, b and b, a are different. pKeys must hold nCount values, but is not read when
// the counts differ.
bool KeyList::sameKeys(const Value* pKeys, std::size_t nCount) const noexcept {
  if (nCount != aKeys.size()) return false;
  for (std::size_t i = 0; i < nCount; ++i)
    if (!aKeys[i].sameString(pKeys[i])) return false;
  return true;
}

}  // namespace ws
