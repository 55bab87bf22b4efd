#include "values/number_text.h"

#include <cmath>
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

}  // namespace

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
