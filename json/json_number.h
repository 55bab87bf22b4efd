#pragma once

#include "json/json_number_words.h"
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

// readJsonNumber for any number, reading its digits run by run.
const char* readAnyJsonNumber(const char* p, const char* pEnd, Value& out);

// Reads the JSON number at p (before pEnd) into out: an integer when it has
// no fraction or exponent and fits 64 bits, otherwise a floating value
// carrying the decimals it was written with. Returns the end of the number,
// or null when p holds no number. An exponent takes an optional "-" only.
// Inline, so that the reader's loop over a list of numbers reads the common
// ones without a call (number_words::readPlainNumber).
inline const char* readJsonNumber(const char* p, const char* pEnd, Value& out) {
  if (pEnd - p >= number_words::kPlainWindow)
    if (const char* pAfter = number_words::readPlainNumber(p, out)) return pAfter;
  return readAnyJsonNumber(p, pEnd, out);
}

}  // namespace ws
