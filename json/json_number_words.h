#pragma once

// Digits of JSON numbers read a word at a time, and an exact decimal turned
// into the nearest double. Inline: the reader's loop over a list of numbers
// reads the common ones without a call.

#include <fast_float/fast_float.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "values/value.h"
#include "values/value_slot.h"

namespace ws::number_words {

// Up to eight digits read as one little-endian word: how many the word
// starts with, and their value.
inline constexpr std::uint64_t kZeros = 0x3030303030303030ull;

inline unsigned leadingDigits(std::uint64_t nDigitBytes) noexcept {
  // nDigitBytes holds each byte less '0': a digit is 0-9, and adding 6 keeps
  // it below 16. Borrows and carries only reach bytes above a non-digit, so
  // the lowest flag is exact.
  const std::uint64_t nFlags =
      (nDigitBytes | (nDigitBytes + 0x0606060606060606ull)) & 0xF0F0F0F0F0F0F0F0ull;
  return nFlags ? static_cast<unsigned>(__builtin_ctzll(nFlags)) / 8 : 8;
}

// The value of the first nCount (0-8) digits of the word.
inline std::uint32_t digitsValue(std::uint64_t nDigitBytes, unsigned nCount) noexcept {
  // The digits move to the top bytes, leading zeros in front; none at all
  // would shift by the whole width, so a mask clears the word instead.
  std::uint64_t eight = (nDigitBytes << ((8 * (8 - nCount)) & 63)) & -std::uint64_t{nCount != 0};
  eight = eight * 10 + (eight >> 8);  // pairs of digits
  eight = (((eight & 0x000000FF000000FFull) * 0x000F424000000064ull) +
           (((eight >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
          32;
  return static_cast<std::uint32_t>(eight);
}

// 10^0 to 10^16: the place values of up to eight digits, and of the up
// to sixteen fraction digits that readPlainNumber puts behind the whole ones.
inline constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, 17> aPowers{};
  std::uint64_t nPower = 1;
  for (std::uint64_t& nEntry : aPowers) {
    nEntry = nPower;
    nPower *= 10;
  }
  return aPowers;
}();

// The nearest double to nMantissa * 10^nPower, the mantissa holding every
// significant digit; false when the fast algorithms cannot decide.
[[gnu::always_inline]] inline bool exactToDouble(std::uint64_t nMantissa, std::int64_t nPower,
                                                 bool lNegative, double& nValue) noexcept {
  using Format = fast_float::binary_format<double>;
  if (nMantissa == 0) {
    nValue = lNegative ? -0.0 : 0.0;
    return true;
  }
  if (nPower >= -22 && nPower <= 22 && nMantissa <= Format::max_mantissa_fast_path()) {
    // Both factors are exact doubles, so one rounding gives the nearest.
    nValue = static_cast<double>(nMantissa);
    nValue = nPower < 0 ? nValue / Format::exact_power_of_ten(-nPower)
                        : nValue * Format::exact_power_of_ten(nPower);
    if (lNegative) nValue = -nValue;
    return true;
  }
  const fast_float::adjusted_mantissa am = fast_float::compute_float<Format>(nPower, nMantissa);
  if (am.power2 < 0) return false;
  fast_float::to_float(lNegative, am, nValue);
  return true;
}

// Bytes a number must have after its start for readPlainNumber, which
// loads three words past its whole digits without looking for the end.
inline constexpr std::ptrdiff_t kPlainWindow = 32;

inline std::uint64_t digitBytesAt(const char* p) noexcept {
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  return eight - kZeros;
}

// Numbers as coordinates, amounts and counts are written: up to seven whole
// digits (a zero only alone), then nothing more or a point and 1-16
// fraction digits, no exponent. The whole digits and both halves of the
// fraction are read as three words of their own, which do not wait for one
// another as a run read word after word does; the digit counts pick the
// powers of ten without a branch. Gives null for any other number, which
// then goes the general way with the same result.
[[gnu::always_inline]] inline const char* readPlainNumber(const char* p, Value& out) noexcept {
  const bool lNegative = *p == '-';
  p += lNegative;
  const std::uint64_t nWhole = digitBytesAt(p);
  const unsigned nWholeDigits = leadingDigits(nWhole);
  // Bitwise, not short-circuit: one branch instead of one per condition.
  if ((nWholeDigits - 1 >= 7) | ((nWholeDigits > 1) & ((nWhole & 0xFF) == 0))) return nullptr;
  const std::uint32_t nWholeValue = digitsValue(nWhole, nWholeDigits);
  const char* pFraction = p + nWholeDigits + 1;
  if (pFraction[-1] != '.') {
    if ((pFraction[-1] | 0x20) == 'e') return nullptr;
    const auto nValue = static_cast<std::int64_t>(nWholeValue);
    buildIn(out, [&] { return Value::integer(lNegative ? -nValue : nValue); });
    return pFraction - 1;
  }
  const std::uint64_t nHigh = digitBytesAt(pFraction);
  const std::uint64_t nLow = digitBytesAt(pFraction + 8);
  const unsigned nHighDigits = leadingDigits(nHigh);
  const unsigned nLowDigits = leadingDigits(nLow) & -static_cast<unsigned>(nHighDigits == 8);
  const unsigned nFractionDigits = nHighDigits + nLowDigits;
  const char* pAfter = pFraction + nFractionDigits;
  if ((nHighDigits == 0) | (nLowDigits == 8) | (nWholeDigits + nFractionDigits > 19) |
      ((*pAfter | 0x20) == 'e'))
    return nullptr;
  const std::uint64_t nFraction =
      digitsValue(nHigh, nHighDigits) * kPowersOfTen[nLowDigits] + digitsValue(nLow, nLowDigits);
  const std::uint64_t nMantissa = nWholeValue * kPowersOfTen[nFractionDigits] + nFraction;
  double nValue = 0.0;
  if (!exactToDouble(nMantissa, -static_cast<std::int64_t>(nFractionDigits), lNegative, nValue))
    return nullptr;
  buildIn(out, [&] { return Value::floating(nValue, static_cast<int>(nFractionDigits)); });
  return pAfter;
}

}  // namespace ws::number_words
