#include "values/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace ws {

namespace {

std::string padLeft(std::string text, std::size_t nWidth) {
  if (text.size() < nWidth) text.insert(0, nWidth - text.size(), ' ');
  return text;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Powers of ten are exact doubles up to 10^22, so the table gives what
// std::pow gives fixedText, without its cost on every number of a column.
constexpr std::array<double, 16> kScales = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

int decimalDigits(std::uint64_t n) {
  int nDigits = 1;
  while (n >= 10) {
    n /= 10;
    ++nDigits;
  }
  return nDigits;
}

NumberShape shapeOfText(std::string_view text) {
  NumberShape shape;
  for (char c : text) {
    if (c == '-')
      shape.lSign = true;
    else if (c == '.')
      shape.lPoint = true;
    else
      ++shape.nDigits;
  }
  return shape;
}

}  // namespace

void NumberShape::widen(const NumberShape& other) {
  nDigits = std::max(nDigits, other.nDigits);
  lSign = lSign || other.lSign;
  lPoint = lPoint || other.lPoint;
}

NumberShape numberShape(const Value& nValue) {
  if (nValue.isInteger()) {
    const std::int64_t n = nValue.asInt64();
    // The magnitude of the most negative value does not fit an int64_t.
    const std::uint64_t magnitude =
        n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return {decimalDigits(magnitude), n < 0, false};
  }
  const double d = nValue.asDouble();
  const int nDecimals = std::max(0, nValue.decimals());
  // The range where fixedText rounds exactly (see there); outside it the
  // text itself is asked.
  if (std::isfinite(d) && nDecimals <= 15 && std::fabs(d) < 1e15) {
    const double scale = kScales[static_cast<std::size_t>(nDecimals)];
    const double scaled = std::round(std::fabs(d) * scale);
    if (scaled < 9e15) {
      const auto units = static_cast<std::uint64_t>(scaled);
      const auto unitsPerWhole = static_cast<std::uint64_t>(scale);
      return {decimalDigits(units / unitsPerWhole) + nDecimals, d < 0 && units != 0, nDecimals > 0};
    }
  }
  return shapeOfText(numberTextTrimmed(nValue));
}

bool numberFitsShape(const Value& nValue, const NumberShape& shape) {
  const double d = nValue.asDouble();
  if ((d < 0 && !shape.lSign) || !(std::fabs(d) < 1e15)) return false;
  const int nDecimals = nValue.isInteger() ? 0 : std::max(0, nValue.decimals());
  if (nDecimals > 0 && !shape.lPoint) return false;
  const int nWholeDigits = shape.nDigits - nDecimals;
  if (nWholeDigits < 1) return false;
  if (nWholeDigits >= 16) return true;
  // Rounding to the decimals moves a value by at most half a unit, so below
  // this bound its whole part keeps at most nWholeDigits digits.
  return std::fabs(d) + 0.5 < kScales[static_cast<std::size_t>(nWholeDigits)];
}

std::string fixedText(double nValue, int nDecimals) {
  if (nDecimals < 0) nDecimals = 0;
  // printf rounds exact ties to even; scaling first makes them go away from
  // zero while the scaled value is still exact enough to tell a tie.
  if (nDecimals <= 15 && std::fabs(nValue) < 1e15) {
    const double scale = std::pow(10.0, nDecimals);
    const double scaled = nValue * scale;
    if (std::fabs(scaled) < 9e15) nValue = std::round(scaled) / scale;
  }
  const int size = std::snprintf(nullptr, 0, "%.*f", nDecimals, nValue);
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.*f", nDecimals, nValue);
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1);  // no "-0.00"
  return text;
}

std::string numberText(const Value& nValue) {
  const int nDecimals = nValue.decimals();
  const std::size_t nField =
      static_cast<std::size_t>(nValue.width() + (nDecimals > 0 ? nDecimals + 1 : 0));
  if (nValue.isInteger()) return padLeft(std::to_string(nValue.asInt64()), nField);
  const double d = nValue.asDouble();
  if (!std::isfinite(d)) return std::string(nField, '*');
  return padLeft(fixedText(d, nDecimals), nField);
}

std::string numberTextTrimmed(const Value& nValue) {
  return std::string(trimmed(numberText(nValue)));
}

}  // namespace ws
