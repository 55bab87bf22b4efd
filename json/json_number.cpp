#include "json/json_number.h"

#include <fast_float/fast_float.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "json/json_reader.h"
#include "values/value_slot.h"

namespace ws {

namespace {

// Up to eight digits read as one little-endian word: how many the word
// starts with, and their value.
constexpr std::uint64_t kZeros = 0x3030303030303030ull;

unsigned leadingDigits(std::uint64_t nDigitBytes) noexcept {
  // nDigitBytes holds each byte less '0': a digit is 0-9, and adding 6 keeps
  // it below 16. Borrows and carries only reach bytes above a non-digit, so
  // the lowest flag is exact.
  const std::uint64_t nFlags =
      (nDigitBytes | (nDigitBytes + 0x0606060606060606ull)) & 0xF0F0F0F0F0F0F0F0ull;
  return nFlags ? static_cast<unsigned>(__builtin_ctzll(nFlags)) / 8 : 8;
}

// The value of the first nCount (0-8) digits of the word.
std::uint32_t digitsValue(std::uint64_t nDigitBytes, unsigned nCount) noexcept {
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
constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, 17> aPowers{};
  std::uint64_t nPower = 1;
  for (std::uint64_t& nEntry : aPowers) {
    nEntry = nPower;
    nPower *= 10;
  }
  return aPowers;
}();

// The decimal place of a number's first significant digit: 1 for 3.5, 0 for
// 0.35, -1 for 0.035, shifted by the exponent. Positive means |number| >= 1.
std::int64_t firstDigitPlace(std::size_t nIntDigits, const char* pFraction,
                             std::size_t nFractionDigits, std::size_t nExponent,
                             bool lNegativeExponent) noexcept {
  std::int64_t nPlace = static_cast<std::int64_t>(nIntDigits);
  if (nIntDigits == 0) {
    std::size_t nZeros = 0;
    while (nZeros < nFractionDigits && pFraction[nZeros] == '0')
      ++nZeros;
    nPlace = -static_cast<std::int64_t>(nZeros);
  }
  const auto nShift = static_cast<std::int64_t>(nExponent);
  return lNegativeExponent ? nPlace - nShift : nPlace + nShift;
}

constexpr std::size_t kExponentLimit = 1'000'000'000;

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

// The significant digits of a number as they are read: up to 19 of them in
// an integer mantissa, with the power of ten that places it.
struct DecimalDigits {
  static constexpr int kMaxDigits = 19;
  std::uint64_t nMantissa = 0;
  std::int64_t nPowerOfTen = 0;
  int nDigits = 0;
  bool lTruncated = false;

  // Reads the digit run at p: the whole part (its leading zeros already
  // skipped) or the fraction, whose digits move the point. Returns its end.
  const char* takeRun(const char* p, const char* pEnd, bool lFraction) noexcept {
    if (lFraction && nDigits == 0) {
      while (p < pEnd && *p == '0') {
        ++p;
        --nPowerOfTen;  // leading zeros only move the point
      }
    }
    while (pEnd - p >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, p, 8);
      const std::uint64_t nDigitBytes = eight - kZeros;
      const unsigned nRun = leadingDigits(nDigitBytes);
      if (nRun == 0) return p;
      if (nDigits + static_cast<int>(nRun) > kMaxDigits) break;  // the rest one by one
      nMantissa = nMantissa * kPowersOfTen[nRun] + digitsValue(nDigitBytes, nRun);
      nDigits += static_cast<int>(nRun);
      if (lFraction) nPowerOfTen -= nRun;
      p += nRun;
      if (nRun < 8) return p;
    }
    for (; p < pEnd && isAsciiDigit(*p); ++p) {
      if (nDigits < kMaxDigits) {
        nMantissa = nMantissa * 10 + static_cast<unsigned>(*p - '0');
        ++nDigits;
        if (lFraction) --nPowerOfTen;
      } else {
        lTruncated = true;
        if (!lFraction) ++nPowerOfTen;
      }
    }
    return p;
  }

  // The nearest double to mantissa * 10^(power + nExponent); false when the
  // digits were truncated or the fast algorithms cannot decide, and the text
  // must be converted in full.
  bool toDouble(std::int64_t nExponent, bool lNegative, double& nValue) const noexcept {
    if (lTruncated || nExponent >= static_cast<std::int64_t>(kExponentLimit) ||
        nExponent <= -static_cast<std::int64_t>(kExponentLimit))
      return false;
    return exactToDouble(nMantissa, nPowerOfTen + nExponent, lNegative, nValue);
  }
};

// Bytes a number must have after its start for readPlainNumber, which
// loads three words past its whole digits without looking for the end.
constexpr std::ptrdiff_t kPlainWindow = 32;

std::uint64_t digitBytesAt(const char* p) noexcept {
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

// Any number, its digits read run by run.
[[gnu::noinline]] const char* readAnyNumber(const char* p, const char* pEnd, Value& out) {
  const char* pStart = p;
  const bool lNegative = *p == '-';
  if (lNegative) ++p;
  if (p == pEnd || !isAsciiDigit(*p)) return nullptr;
  DecimalDigits digits;
  while (p < pEnd && *p == '0')
    ++p;
  const char* pSignificant = p;
  p = digits.takeRun(p, pEnd, false);
  const std::size_t nIntDigits = static_cast<std::size_t>(p - pSignificant);

  bool lFloating = false;
  std::size_t nFractionDigits = 0;
  const char* pFraction = p;
  if (p < pEnd && *p == '.') {
    lFloating = true;
    pFraction = ++p;
    p = digits.takeRun(p, pEnd, true);
    nFractionDigits = static_cast<std::size_t>(p - pFraction);
  }
  // The exponent takes an optional "-" only: at a "+" it ends, with no digits.
  std::size_t nExponent = 0;
  bool lNegativeExponent = false;
  if (p < pEnd && (*p == 'e' || *p == 'E')) {
    lFloating = true;
    ++p;
    if (p < pEnd && *p == '-') {
      lNegativeExponent = true;
      ++p;
    }
    while (p < pEnd && isAsciiDigit(*p)) {
      if (nExponent < kExponentLimit) nExponent = nExponent * 10 + static_cast<unsigned>(*p - '0');
      ++p;
    }
  }

  if (!lFloating) {
    constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;  // |INT64_MIN|
    if (nIntDigits < 19 || (nIntDigits == 19 && digits.nMantissa < kMaxMagnitude)) {
      const auto nWhole = static_cast<std::int64_t>(digits.nMantissa);
      buildIn(out, [&] { return Value::integer(lNegative ? -nWhole : nWhole); });
      return p;
    }
    if (nIntDigits == 19 && lNegative && digits.nMantissa == kMaxMagnitude) {
      buildIn(out, [] { return Value::integer(std::numeric_limits<std::int64_t>::min()); });
      return p;
    }
  }

  std::size_t nDecimals = nFractionDigits + (lNegativeExponent ? nExponent : 0);
  if (nDecimals > static_cast<std::size_t>(kJsonMaxDecimals)) nDecimals = kJsonMaxDecimals;
  const auto nShift = static_cast<std::int64_t>(nExponent);
  double nValue = 0.0;
  if (!digits.toDouble(lNegativeExponent ? -nShift : nShift, lNegative, nValue)) {
    const auto parsed = fast_float::from_chars(pStart, p, nValue);
    if (parsed.ec == std::errc::result_out_of_range) {
      // Too large for a double is infinite; too small to tell from zero is 0.
      nValue =
          firstDigitPlace(nIntDigits, pFraction, nFractionDigits, nExponent, lNegativeExponent) > 0
              ? std::numeric_limits<double>::infinity()
              : 0.0;
      if (lNegative) nValue = -nValue;
    }
  }
  buildIn(out, [&] { return Value::floating(nValue, static_cast<int>(nDecimals)); });
  return p;
}

}  // namespace

const char* readJsonNumber(const char* p, const char* pEnd, Value& out) {
  if (pEnd - p >= kPlainWindow)
    if (const char* pAfter = readPlainNumber(p, out)) return pAfter;
  return readAnyNumber(p, pEnd, out);
}

}  // namespace ws
