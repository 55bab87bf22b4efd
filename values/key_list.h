#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "values/value.h"

namespace ws {

// The keys of a map in insertion order. Maps whose keys are the same sequence
// (the records of a decoded list) share one list, so each record holds only
// its values; a map copies a shared list before it changes it.
class KeyList : public RefCounted {
 public:
  KeyList();
  explicit KeyList(std::vector<Value> aKeys);
  ~KeyList() override;

  std::size_t size() const noexcept { return aKeys.size(); }
  const Value& at(std::size_t nIndex) const { return aKeys[nIndex]; }
  // The position of a key, compared byte for byte or ignoring ASCII case.
  std::optional<std::size_t> find(std::string_view cKey, bool lIgnoreCase) const;

  void append(Value key);
  void eraseAt(std::size_t nIndex);
  Ref<KeyList> clone() const;

  // True when both lists hold the same keys in the same order.
  bool sameKeys(const Value* pKeys, std::size_t nCount) const noexcept;

 private:
  class Index;
  std::vector<Value> aKeys;               // strings
  mutable std::unique_ptr<Index> pIndex;  // built on the first look-up of a long list
};

// Byte-exact or ASCII-case-insensitive key comparison.
bool keysMatch(std::string_view a, std::string_view b, bool lIgnoreCase) noexcept;

}  // namespace ws
