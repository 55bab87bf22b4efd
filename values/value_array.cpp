#include "values/value_array.h"

namespace ws {

ValueArray::iterator ValueArray::insert(const_iterator pos, Value value) {
  const auto nAt = static_cast<std::size_t>(pos - values());
  insertNils(nAt, 1);
  values()[nAt] = std::move(value);
  return values() + nAt;
}

ValueArray::iterator ValueArray::erase(const_iterator first, const_iterator last) noexcept {
  const auto nAt = static_cast<std::size_t>(first - values());
  eraseValues(nAt, static_cast<std::size_t>(last - first));
  return values() + nAt;
}

void ValueArray::resize(std::size_t nCount) {
  if (nCount <= nSize) {
    truncateValues(nCount);
    return;
  }
  insertNils(nSize, nCount - nSize);
}

bool sameItems(const ValueArray& a, const ValueArray& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace ws
