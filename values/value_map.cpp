/*
 * Pairs a key list with a run of values: the key at position i belongs to the value at i, so
 * appending and erasing change both. Look-ups by key go through indexOf. Maps may share a key
 * list, so ownKeys makes a private copy before this map changes a shared one.
 */
#include "values/value_map.h"

#include <new>
#include <stdexcept>

namespace ws {

Value ValueMap::adoptingValues(Ref<KeyList> hKeys, Value* pValues, std::size_t nCount) {
  ValueMap* hFresh = create(nCount);
  Value hMap = Value::adoptMap(hFresh);
  // Returns without hKeys, because an empty map keeps a null key list.
  if (nCount == 0) return hMap;
  hFresh->adoptBytes(pValues, nCount);
  hFresh->pKeys = std::move(hKeys);
  return hMap;
}

Value ValueMap::takingValues(Ref<KeyList> hKeys, ValueRun&& run) {
  // Read before createTaking releases the run.
  const bool lEmpty = run.size() == 0;
  ValueMap* hFresh = createTaking(std::move(run));
  Value hMap = Value::adoptMap(hFresh);
  if (!lEmpty) hFresh->pKeys = std::move(hKeys);
  return hMap;
}

std::optional<std::size_t> ValueMap::indexOf(std::string_view cKey) const {
  if (!pKeys) return std::nullopt;
  return pKeys->find(cKey, lSelfFlag);
}

Value* ValueMap::find(std::string_view cKey) {
  const auto pos = indexOf(cKey);
  return pos ? &values()[*pos] : nullptr;
}

const Value* ValueMap::find(std::string_view cKey) const {
  const auto pos = indexOf(cKey);
  return pos ? &values()[*pos] : nullptr;
}

KeyList& ValueMap::ownKeys() {
  if (!pKeys)
    pKeys = makeRef<KeyList>();
  else if (pKeys->refCount() > 1)
    pKeys = pKeys->clone();
  return *pKeys;
}

void ValueMap::append(Value key, Value value) {
  ownKeys().append(std::move(key));
  *appendSlot() = std::move(value);
}

void ValueMap::assign(std::string_view cKey, Value value) {
  if (const auto pos = indexOf(cKey)) {
    // The stored key keeps its spelling: when case is ignored, assigning "ID" over "id" leaves
    // "id".
    values()[*pos] = std::move(value);
    return;
  }
  append(Value::string(cKey), std::move(value));
}

void ValueMap::assign(const Value& key, Value value) {
  if (const auto pos = indexOf(key.str())) {
    values()[*pos] = std::move(value);
    return;
  }
  append(key.isString() ? key : Value::string(key.str()), std::move(value));
}

bool ValueMap::erase(std::string_view cKey) {
  const auto pos = indexOf(cKey);
  if (!pos) return false;
  eraseAt(*pos);
  return true;
}

void ValueMap::eraseAt(std::size_t nIndex) {
  // Keys go first, so a clone that throws leaves the values untouched. Erasing index 1 of 3 moves
  // both key 2 and value 2 down to 1.
  ownKeys().eraseAt(nIndex);
  eraseValues(nIndex, 1);
  if (nSize == 0) pKeys = Ref<KeyList>();
}

void ValueMap::clear() {
  clearValues();
  pKeys = Ref<KeyList>();
}

void ValueMap::setCaseInsensitive(bool lIgnore) {
  // Affects later look-ups only: "a" and "A" stored before the switch stay separate entries.
  lSelfFlag = lIgnore;
}

}  // namespace ws
