#pragma once

#include "values/value.h"

namespace ws {

// True for the bytes '0' to '9'.
constexpr bool isAsciiDigit(char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
}

// True for a byte that can begin a JSON number: "-" or a digit.
constexpr bool beginsJsonNumber(char c) noexcept {
  return c == '-' || isAsciiDigit(c);
}

// Reads the JSON number at p (before pEnd) into out: an integer when it has
// no fraction or exponent and fits 64 bits, otherwise a floating value
// carrying the decimals it was written with. Returns the end of the number,
// or null when p holds no number. An exponent takes an optional "-" only.
const char* readJsonNumber(const char* p, const char* pEnd, Value& out);

}  // namespace ws
