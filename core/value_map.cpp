#include "core/value_map.h"

#include <cstring>

namespace ws {

namespace {

// Maps up to this size are scanned: comparing a few inline keys costs less
// than hashing, and the index would double their memory.
constexpr std::size_t kScanLimit = 8;
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;

unsigned char foldAscii(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

std::uint64_t hashKey(std::string_view cKey, bool lIgnoreCase) noexcept {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char ch : cKey) {
    auto c = static_cast<unsigned char>(ch);
    if (lIgnoreCase) c = foldAscii(c);
    h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

}  // namespace

// Open-addressing table of entry positions, rebuilt whenever positions shift.
class ValueMap::Index {
 public:
  Index(const ValueMap& owner) : rOwner(owner) { rebuild(); }

  std::optional<std::size_t> find(std::string_view cKey) const {
    const std::size_t mask = aSlots.size() - 1;
    for (std::size_t slot = hashKey(cKey, rOwner.lIgnoreCase) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t pos = aSlots[slot];
      if (pos == kEmptySlot) return std::nullopt;
      if (rOwner.keysMatch(rOwner.aEntries[pos].key.str(), cKey)) return pos;
    }
  }

  void added(std::size_t nPos) {
    if ((rOwner.aEntries.size() + 1) * 2 > aSlots.size()) {
      rebuild();
      return;
    }
    place(nPos);
  }

 private:
  void rebuild() {
    std::size_t capacity = 16;
    while (capacity < (rOwner.aEntries.size() + 1) * 2)
      capacity *= 2;
    aSlots.assign(capacity, kEmptySlot);
    for (std::size_t i = 0; i < rOwner.aEntries.size(); ++i)
      place(i);
  }
  void place(std::size_t nPos) {
    const std::size_t mask = aSlots.size() - 1;
    std::size_t slot = hashKey(rOwner.aEntries[nPos].key.str(), rOwner.lIgnoreCase) & mask;
    while (aSlots[slot] != kEmptySlot)
      slot = (slot + 1) & mask;
    aSlots[slot] = static_cast<std::uint32_t>(nPos);
  }

  const ValueMap& rOwner;
  std::vector<std::uint32_t> aSlots;
};

ValueMap::ValueMap() = default;
ValueMap::~ValueMap() = default;

bool ValueMap::keysMatch(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  if (!lIgnoreCase) return std::memcmp(a.data(), b.data(), a.size()) == 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (foldAscii(static_cast<unsigned char>(a[i])) != foldAscii(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<std::size_t> ValueMap::scan(std::string_view cKey) const {
  for (std::size_t i = 0; i < aEntries.size(); ++i)
    if (keysMatch(aEntries[i].key.str(), cKey)) return i;
  return std::nullopt;
}

std::optional<std::size_t> ValueMap::indexOf(std::string_view cKey) const {
  if (aEntries.size() <= kScanLimit) return scan(cKey);
  if (!pIndex) pIndex = std::make_unique<Index>(*this);
  return pIndex->find(cKey);
}

Value* ValueMap::find(std::string_view cKey) {
  const auto pos = indexOf(cKey);
  return pos ? &aEntries[*pos].value : nullptr;
}

const Value* ValueMap::find(std::string_view cKey) const {
  const auto pos = indexOf(cKey);
  return pos ? &aEntries[*pos].value : nullptr;
}

void ValueMap::assign(std::string_view cKey, Value value) {
  if (const auto pos = indexOf(cKey)) {
    aEntries[*pos].value = std::move(value);
    return;
  }
  aEntries.push_back({Value::string(cKey), std::move(value)});
  if (pIndex) pIndex->added(aEntries.size() - 1);
}

void ValueMap::assign(const Value& key, Value value) {
  if (const auto pos = indexOf(key.str())) {
    aEntries[*pos].value = std::move(value);
    return;
  }
  aEntries.push_back({key.isString() ? key : Value::string(key.str()), std::move(value)});
  if (pIndex) pIndex->added(aEntries.size() - 1);
}

bool ValueMap::erase(std::string_view cKey) {
  const auto pos = indexOf(cKey);
  if (!pos) return false;
  eraseAt(*pos);
  return true;
}

void ValueMap::eraseAt(std::size_t nIndex) {
  aEntries.erase(aEntries.begin() + static_cast<std::ptrdiff_t>(nIndex));
  dropIndex();
}

void ValueMap::clear() {
  aEntries.clear();
  dropIndex();
}

void ValueMap::setCaseInsensitive(bool lIgnore) {
  if (lIgnore == lIgnoreCase) return;
  lIgnoreCase = lIgnore;
  dropIndex();
}

void ValueMap::dropIndex() const noexcept {
  pIndex.reset();
}

}  // namespace ws
