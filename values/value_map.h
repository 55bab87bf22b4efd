#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "values/key_list.h"
#include "values/value.h"
#include "values/value_container.h"

namespace ws {

// A map from byte-string keys to Values that keeps insertion order. Keys
// compare byte for byte (or ignoring ASCII case once switched to that mode);
// assigning to a missing key appends, to an existing key replaces in place.
// Look-up is O(1): small maps scan, larger ones keep a hash index. The keys
// live in a KeyList that maps with the same keys share.
class ValueMap final : public ValueContainer<ValueMap> {
 public:
  // One entry as seen through the map.
  struct Entry {
    const Value& key;  // always a string
    const Value& value;
  };

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using reference = const Entry;
    using pointer = void;

    Iterator() = default;
    Iterator(const ValueMap* pMap, std::size_t nIndex) : pOwner(pMap), nPos(nIndex) {}
    // A const prvalue, so that `for (auto& entry : map)` binds as well.
    const Entry operator*() const { return {pOwner->keyValueAt(nPos), pOwner->valueAt(nPos)}; }
    // it->key and it->value through a proxy that holds the entry.
    struct Arrow {
      Entry entry;
      const Entry* operator->() const { return &entry; }
    };
    Arrow operator->() const { return {**this}; }
    Iterator& operator++() {
      ++nPos;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++nPos;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.nPos == b.nPos; }

   private:
    const ValueMap* pOwner = nullptr;
    std::size_t nPos = 0;
  };

  // create(nRoom), release() and deletion come from the base.

  // An "H" value over shared keys and the nCount values for them, taken
  // over by copying their bytes: the caller forgets the originals without
  // destroying them.
  static Value adoptingValues(Ref<KeyList> hKeys, Value* pValues, std::size_t nCount);
  // The same over the run's values, in the run's block (createTaking).
  static Value takingValues(Ref<KeyList> hKeys, ValueRun&& run);

  std::size_t size() const noexcept { return nSize; }
  bool empty() const noexcept { return nSize == 0; }
  std::string_view keyAt(std::size_t nIndex) const { return pKeys->at(nIndex).str(); }
  const Value& keyValueAt(std::size_t nIndex) const { return pKeys->at(nIndex); }
  Value& valueAt(std::size_t nIndex) { return values()[nIndex]; }
  const Value& valueAt(std::size_t nIndex) const { return values()[nIndex]; }
  // The shared key list (null while the map is empty).
  const KeyList* keyList() const noexcept { return pKeys.get(); }

  std::optional<std::size_t> indexOf(std::string_view cKey) const;
  Value* find(std::string_view cKey);
  const Value* find(std::string_view cKey) const;
  bool contains(std::string_view cKey) const { return indexOf(cKey).has_value(); }

  // Appends the key when missing, otherwise replaces its value in place.
  void assign(std::string_view cKey, Value value);
  void assign(const Value& key, Value value);  // key must be a string
  bool erase(std::string_view cKey);
  void eraseAt(std::size_t nIndex);
  void clear();
  void reserve(std::size_t nCount) { reserveValues(nCount); }

  // Case-insensitive mode compares keys ignoring ASCII letter case.
  void setCaseInsensitive(bool lIgnoreCase);
  bool caseInsensitive() const noexcept { return lSelfFlag; }

  Iterator begin() const noexcept { return {this, 0}; }
  Iterator end() const noexcept { return {this, nSize}; }

 private:
  friend class ValueContainer<ValueMap>;
  explicit ValueMap(std::uint32_t nRoom) noexcept : ValueContainer(nRoom) {}
  void append(Value key, Value value);
  KeyList& ownKeys();

  Ref<KeyList> pKeys;  // the case-insensitive mode is the base's lSelfFlag
};

static_assert(sizeof(ValueMap) % alignof(Value) == 0, "values follow the header");

}  // namespace ws
