#pragma once

#include <string_view>
#include <vector>

#include "values/value.h"

namespace ws::test {

// Characters of a UTF-8 text: its bytes that are no continuation bytes.
inline std::size_t characters(std::string_view cText) {
  std::size_t n = 0;
  for (char c : cText)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// An array of 10^6 numbers with two decimals, made once.
inline const Value& bigArray() {
  static const Value aBig = [] {
    std::vector<Value> aItems;
    aItems.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i)
      aItems.push_back(Value::floating(i + 0.25, 2));
    return Value::array(std::move(aItems));
  }();
  return aBig;
}

}  // namespace ws::test
