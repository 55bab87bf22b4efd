#include "json/json_shapes.h"

#include <iterator>

#include "values/key_hash.h"

namespace ws {

namespace {

constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;
// Objects with more keys than this are rarely repeated records; they get a
// list of their own rather than a hash of every key.
constexpr std::size_t kMaxSharedKeys = 64;
constexpr std::size_t kShapeSlots = 4096;
constexpr std::size_t kGuessSlots = 256;
constexpr std::size_t kMaxProbes = 16;
// A probe run this long among an object's keys is not chance with the fast
// hash: the object's index switches to the keyed one.
constexpr std::size_t kLongRun = 48;

// True when every key reads the same in JSON as in memory: no quotation
// mark, backslash or control byte, which JSON writes escaped.
bool allKeysPlain(const KeyList& keys) noexcept {
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (const char c : keys.at(i).str())
      if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace

std::int64_t EntryIndex::scan(const Value* pKeys, std::size_t nCount, const Value& key) noexcept {
  for (std::size_t i = 0; i < nCount; ++i)
    if (pKeys[i].sameString(key)) return static_cast<std::int64_t>(i);
  return -1;
}

std::uint64_t EntryIndex::hashOf(const Value& key) const noexcept {
  return lKeyed ? keyedHash(key.str()) : key.stringHash();
}

std::int64_t EntryIndex::find(const Value* pKeys, std::size_t nCount, const Value& key) {
  if (aSlots.empty()) return scan(pKeys, nCount, key);
  nPendingHash = hashOf(key);
  const std::size_t mask = aSlots.size() - 1;
  std::size_t nRun = 0;
  for (std::size_t slot = nPendingHash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t pos = aSlots[slot];
    if (pos == kEmptySlot) return -1;
    if (aHashes[pos] == nPendingHash && pKeys[pos].sameString(key)) return pos;
    if (++nRun == kLongRun && !lKeyed) {
      switchToKeyedHash(pKeys, nCount);
      return find(pKeys, nCount, key);
    }
  }
}

void EntryIndex::added(const Value* pKeys, std::size_t nCount) {
  if (nCount <= kScanLimit) return;
  if (aSlots.empty()) {
    // The scan limit is passed: every key so far gets its hash now.
    for (std::size_t i = 0; i < nCount; ++i)
      aHashes.push_back(hashOf(pKeys[i]));
  } else {
    aHashes.push_back(nPendingHash);  // the key find() just missed
  }
  const bool lShortRuns = nCount * 2 > aSlots.size() ? rebuild(nCount) : place(nCount - 1);
  if (!lShortRuns && !lKeyed) switchToKeyedHash(pKeys, nCount);
}

// Only a keyed hash is safe from runs made on purpose; an index does not
// switch back, whatever runs chance makes under it.
void EntryIndex::switchToKeyedHash(const Value* pKeys, std::size_t nCount) {
  lKeyed = true;
  for (std::size_t i = 0; i < nCount; ++i)
    aHashes[i] = hashOf(pKeys[i]);
  rebuild(nCount);
}

bool EntryIndex::rebuild(std::size_t nCount) {
  std::size_t capacity = 64;
  while (capacity < nCount * 4)
    capacity *= 2;
  aSlots.assign(capacity, kEmptySlot);
  bool lShortRuns = true;
  for (std::size_t i = 0; i < nCount; ++i)
    lShortRuns = place(i) && lShortRuns;
  return lShortRuns;
}

bool EntryIndex::place(std::size_t nPos) {
  const std::size_t mask = aSlots.size() - 1;
  std::size_t slot = aHashes[nPos] & mask;
  std::size_t nRun = 0;
  while (aSlots[slot] != kEmptySlot) {
    slot = (slot + 1) & mask;
    ++nRun;
  }
  aSlots[slot] = static_cast<std::uint32_t>(nPos);
  return nRun < kLongRun;
}

Ref<KeyList> ShapeCache::keysFor(Value* pKeys, std::size_t nCount) {
  if (nCount == 0) return {};
  auto fresh = [&] {
    return makeRef<KeyList>(std::vector<Value>(std::make_move_iterator(pKeys),
                                               std::make_move_iterator(pKeys + nCount)));
  };
  if (nCount > kMaxSharedKeys) return fresh();

  std::uint64_t nHash = nCount;
  for (std::size_t i = 0; i < nCount; ++i)
    nHash = (nHash ^ pKeys[i].stringHash()) * 0x9E3779B97F4A7C15ull;
  if (aSlots.empty()) aSlots.resize(kShapeSlots);
  const std::size_t mask = aSlots.size() - 1;
  std::size_t slot = (nHash >> 20) & mask;
  // The shape hash is fast, not keyed: a reply could make its shapes share
  // one run of slots. The walk is cut short after a few slots, which costs
  // such a shape only its sharing, so each object costs the same.
  std::size_t nProbes = 0;
  for (; aSlots[slot].keys; slot = (slot + 1) & mask) {
    const Slot& candidate = aSlots[slot];
    if (candidate.nHash == nHash && candidate.keys->sameKeys(pKeys, nCount)) return candidate.keys;
    if (++nProbes == kMaxProbes) return fresh();
  }
  Ref<KeyList> keys = fresh();
  // A document of ever new shapes stops being remembered once the table is
  // half full; its objects then keep their own lists.
  if (nUsed * 2 < aSlots.size()) {
    aSlots[slot] = {nHash, keys};
    ++nUsed;
  }
  return keys;
}

std::size_t ShapeGuesses::slotOf(const Value& firstKey, std::size_t nDepth) noexcept {
  return ((firstKey.stringHash() ^ nDepth) * 0x9E3779B97F4A7C15ull >> 32) & (kGuessSlots - 1);
}

ShapeGuesses::Guess ShapeGuesses::guessFor(const Value& firstKey, std::size_t nDepth) const {
  if (aSlots.empty()) return {};
  const Slot& slot = aSlots[slotOf(firstKey, nDepth)];
  if (!slot.keys || !slot.keys->at(0).sameString(firstKey)) return {};
  return {slot.keys.get(), slot.lPlain};
}

ShapeGuesses::Guess ShapeGuesses::remember(const Ref<KeyList>& keys, std::size_t nDepth) {
  if (!keys || keys->size() == 0) return {};
  if (aSlots.empty()) aSlots.resize(kGuessSlots);
  Slot& slot = aSlots[slotOf(keys->at(0), nDepth)];
  if (slot.keys != keys) {
    if (slot.keys) aRetired.push_back(std::move(slot.keys));
    slot = {keys, allKeysPlain(*keys)};
  }
  return {slot.keys.get(), slot.lPlain};
}

}  // namespace ws
