#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace ws {

// A map from byte-string keys to Values that keeps insertion order. Keys
// compare byte for byte (or ignoring ASCII case once switched to that mode);
// assigning to a missing key appends, to an existing key replaces in place.
// Look-up is O(1): small maps scan, larger ones keep a hash index.
class ValueMap : public RefCounted {
 public:
  struct Entry {
    Value key;  // always a string
    Value value;
  };

  ValueMap();
  ~ValueMap() override;

  std::size_t size() const noexcept { return aEntries.size(); }
  bool empty() const noexcept { return aEntries.empty(); }
  std::string_view keyAt(std::size_t nIndex) const { return aEntries[nIndex].key.str(); }
  const Value& keyValueAt(std::size_t nIndex) const { return aEntries[nIndex].key; }
  Value& valueAt(std::size_t nIndex) { return aEntries[nIndex].value; }
  const Value& valueAt(std::size_t nIndex) const { return aEntries[nIndex].value; }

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
  void reserve(std::size_t nCount) { aEntries.reserve(nCount); }

  // Case-insensitive mode compares keys ignoring ASCII letter case.
  void setCaseInsensitive(bool lIgnoreCase);
  bool caseInsensitive() const noexcept { return lIgnoreCase; }

  auto begin() const noexcept { return aEntries.begin(); }
  auto end() const noexcept { return aEntries.end(); }

 private:
  class Index;
  bool keysMatch(std::string_view a, std::string_view b) const noexcept;
  std::optional<std::size_t> scan(std::string_view cKey) const;
  void dropIndex() const noexcept;

  std::vector<Entry> aEntries;
  mutable std::unique_ptr<Index> pIndex;  // built on the first look-up of a large map
  bool lIgnoreCase = false;
};

}  // namespace ws
