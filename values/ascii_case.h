#pragma once

#include <string>
#include <string_view>

namespace ws {

// Letter case of the program's names (fields, switches, instance ids): ASCII
// letters only, whatever the locale.

constexpr char asciiUpper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

inline std::string asciiUpperCase(std::string_view cText) {
  std::string cUpper(cText);
  for (char& c : cUpper)
    c = asciiUpper(c);
  return cUpper;
}

}  // namespace ws
