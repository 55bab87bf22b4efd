/*
 * Keeps a map as two parallel sequences: a counted key list and a run of values, where the key at
 * position i belongs to pValues[i]. Lookups ask the key list for a position and then index the
 * values. Several maps may share one key list, so key changes go through ownKeys first. Every
 * insertion or removal has to touch both sequences, or they fall out of step.
 */
#include "core/value_map.h"

#include <cstring>
#include <new>

#include "core/small_blocks.h"

namespace ws {

namespace {

// Values hold no pointers into themselves, so moving them to new storage is
// a byte copy; the old bytes are then dropped without destruction.
Value* allocateValues(std::size_t nCount) {
  return static_cast<Value*>(allocateBlock(nCount * sizeof(Value)));
}

void freeValues(Value* pValues, std::size_t nCount) noexcept {
  freeBlock(pValues, nCount * sizeof(Value));
}

void relocateValues(Value* pTo, Value* pFrom, std::size_t nCount) noexcept {
  if (nCount)
    std::memmove(static_cast<void*>(pTo), static_cast<void*>(pFrom), nCount * sizeof(Value));
}

}  // namespace

ValueMap::~ValueMap() {
  destroyValues();
}

void ValueMap::destroyValues() noexcept {
  // Only the first nSize slots hold built values; the rest up to nCapacity is raw memory.
  for (std::uint32_t i = 0; i < nSize; ++i)
    pValues[i].~Value();
  freeValues(pValues, nCapacity);
  pValues = nullptr;
  nSize = nCapacity = 0;
}

void* ValueMap::operator new(std::size_t nBytes) {
  return allocateBlock(nBytes);
}
void ValueMap::operator delete(void* pBlock, std::size_t nBytes) noexcept {
  freeBlock(pBlock, nBytes);
}

// Expects one key for each value, in the same order. The values are moved out of the span, leaving
// nils there, and the key list is shared, not copied. With no values the map gets no key list.
Value ValueMap::withKeys(Ref<KeyList> hKeys, std::span<Value> aValues) {
  Value hMap = Value::adoptMap(new ValueMap());
  if (aValues.empty()) return hMap;
  ValueMap& map = hMap.mapRef();
  map.pValues = allocateValues(aValues.size());
  for (std::size_t i = 0; i < aValues.size(); ++i)
    new (&map.pValues[i]) Value(std::move(aValues[i]));
  map.nSize = map.nCapacity = static_cast<std::uint32_t>(aValues.size());
  map.pKeys = std::move(hKeys);
  return hMap;
}

std::optional<std::size_t> ValueMap::indexOf(std::string_view cKey) const {
  if (!pKeys) return std::nullopt;
  return pKeys->find(cKey, lIgnoreCase);
}

Value* ValueMap::find(std::string_view cKey) {
  const auto pos = indexOf(cKey);
  return pos ? &pValues[*pos] : nullptr;
}

const Value* ValueMap::find(std::string_view cKey) const {
  const auto pos = indexOf(cKey);
  return pos ? &pValues[*pos] : nullptr;
}

void ValueMap::reserve(std::size_t nCount) {
  if (nCount <= nCapacity) return;
  Value* pGrown = allocateValues(nCount);
  relocateValues(pGrown, pValues, nSize);
  freeValues(pValues, nCapacity);
  pValues = pGrown;
  nCapacity = static_cast<std::uint32_t>(nCount);
}

// Copy on write: a list held elsewhere too is cloned before the caller changes it, so other maps
// keep their keys.
KeyList& ValueMap::ownKeys() {
  if (!pKeys)
    pKeys = makeRef<KeyList>();
  else if (pKeys->refCount() > 1)
    pKeys = pKeys->clone();
  return *pKeys;
}

// Does not look for an existing key; assign does that first. Room is made before the key is added,
// and capacity goes 0, 4, 8 and on by doubling.
void ValueMap::append(Value key, Value value) {
  if (nSize == nCapacity) reserve(nCapacity ? std::size_t{nCapacity} * 2 : 4);
  ownKeys().append(std::move(key));
  new (&pValues[nSize]) Value(std::move(value));
  ++nSize;
}

void ValueMap::assign(std::string_view cKey, Value value) {
  if (const auto pos = indexOf(cKey)) {
    // The entry keeps its position and its stored key, even when case is ignored and cKey is
    // spelled differently.
    pValues[*pos] = std::move(value);
    return;
  }
  append(Value::string(cKey), std::move(value));
}

void ValueMap::assign(const Value& key, Value value) {
  if (const auto pos = indexOf(key.str())) {
    pValues[*pos] = std::move(value);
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
  ownKeys().eraseAt(nIndex);
  pValues[nIndex].~Value();
  // Erasing index 1 of 4 moves values 2 and 3 down by one. The slot was destroyed just before, so
  // the copy overwrites no live reference.
  relocateValues(&pValues[nIndex], &pValues[nIndex + 1], nSize - nIndex - 1);
  --nSize;
  if (nSize == 0) pKeys = Ref<KeyList>();
}

void ValueMap::clear() {
  destroyValues();
  pKeys = Ref<KeyList>();
}

// Affects later lookups only; entries already stored are neither merged nor renamed. The flag
// belongs to the map, so maps sharing a key list can differ in it.
void ValueMap::setCaseInsensitive(bool lIgnore) {
  lIgnoreCase = lIgnore;
}

}  // namespace ws
static_assert(sizeof(ws::ValueMap) <= 48, "a map header fits a 48-byte block");
