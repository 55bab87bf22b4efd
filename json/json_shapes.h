#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "values/key_list.h"
#include "values/value.h"

namespace ws {

// Finds a repeated key among the keys an object has read so far: short key
// lists are scanned, longer ones hashed, so that an object of a million keys
// reads in linear time. The hash is the fast one of Value until a probe run
// grows longer than chance makes it; then the object's index switches to the
// hash keyed per process (values/key_hash.h), so a reply cannot choose keys
// that share one run, and ordinary replies never pay for the keyed hash.
class EntryIndex {
 public:
  // Lists up to this many keys are scanned; longer ones get an index.
  static constexpr std::size_t kScanLimit = 16;

  // The position of key among the nCount keys at pKeys, by comparing each.
  static std::int64_t scan(const Value* pKeys, std::size_t nCount, const Value& key) noexcept;
  // The position of key among the nCount keys at pKeys, or -1.
  std::int64_t find(const Value* pKeys, std::size_t nCount, const Value& key);
  // Records that the list at pKeys has grown to nCount keys, the last one
  // being the key that find() has just not found.
  void added(const Value* pKeys, std::size_t nCount);

 private:
  std::uint64_t hashOf(const Value& key) const noexcept;
  void switchToKeyedHash(const Value* pKeys, std::size_t nCount);
  // Both false when a key ended a run too long for chance.
  bool rebuild(std::size_t nCount);
  bool place(std::size_t nPos);

  std::vector<std::uint32_t> aSlots;   // empty while the list is scanned
  std::vector<std::uint64_t> aHashes;  // of each key, by position, once indexed
  std::uint64_t nPendingHash = 0;      // of the key find() looked up last
  bool lKeyed = false;                 // hashing with the per-process key
};

// Hands out one shared KeyList for every object of a document that has the
// same keys in the same order, so a list of records stores its keys once.
class ShapeCache {
 public:
  // The key list for the nCount keys at pKeys; the keys are moved out when
  // a new list is made.
  Ref<KeyList> keysFor(Value* pKeys, std::size_t nCount);

 private:
  struct Slot {
    std::uint64_t nHash = 0;
    Ref<KeyList> keys;
  };
  std::vector<Slot> aSlots;
  std::size_t nUsed = 0;
};

// Remembers, for each first key and nesting depth, the key list of the last
// object read that began with it. An object that follows a remembered list
// is read by matching each key against the list: no search among its earlier
// keys, since the list's keys are distinct, and no list to find at its end.
//
// A guess outlives the slot it came from: open objects keep theirs while
// nested objects overwrite slots, and the maps built on a list may be
// dropped (a repeated key replaces a value). So every list a guess names is
// owned by the ShapeGuesses itself until it is destroyed, which the reader
// does only after its last frame: a Guess borrows, and its borrow is always
// alive.
class ShapeGuesses {
 public:
  struct Guess {
    KeyList* pKeys = nullptr;  // borrowed from the ShapeGuesses
    bool lPlain = false;       // no key holds a byte that JSON writes escaped
  };
  // The list last remembered for an object at nDepth whose first key is
  // firstKey, or none.
  Guess guessFor(const Value& firstKey, std::size_t nDepth) const;
  // Remembers a list; returns it as a guess for the next object like it.
  Guess remember(const Ref<KeyList>& keys, std::size_t nDepth);

 private:
  struct Slot {
    Ref<KeyList> keys;
    bool lPlain = false;
  };
  static std::size_t slotOf(const Value& firstKey, std::size_t nDepth) noexcept;
  std::vector<Slot> aSlots;
  // Lists pushed out of their slot, kept alive for the guesses that still
  // name them; at most one per object read.
  std::vector<Ref<KeyList>> aRetired;
};

}  // namespace ws
