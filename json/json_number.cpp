#include "json/json_number.h"

#include <fast_float/fast_float.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "json/json_reader.h"
#include "values/value_slot.h"

namespace ws {

namespace {

using namespace number_words;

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

}  // namespace

const char* readAnyJsonNumber(const char* p, const char* pEnd, Value& out) {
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

}  // namespace ws
