/*
 * Short builders for the maps, strings and integers that tests show in a grid, so that test data
 * can be written inline.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "values/value.h"
#include "values/value_map.h"

namespace ws::test {

inline Value mapOf(std::initializer_list<std::pair<const char*, Value>> entries) {
  Value map = Value::map();
  for (const auto& [key, value] : entries)
    map.mapRef().assign(key, value);
  return map;
}

inline Value str(const char* text) {
  return Value::string(text);
}
inline Value num(std::int64_t n) {
  return Value::integer(n);
}

// A map of nCount entries "k1".."kN" with the values 1..N.
inline Value numberedMap(int nCount) {
  // Keys are not padded: "k2" is followed later by "k10". A count of zero or less skips the loop
  // and gives an empty map.
  Value map = Value::map();
  for (int i = 1; i <= nCount; ++i)
    map.mapRef().assign("k" + std::to_string(i), Value::integer(i));
  return map;
}

}  // namespace ws::test
