/*
 * Reads one section of an INI file and turns the wanted keys into either a usable setting or a
 * one-line error. Both readers open the file, pass the stream to scanSection, then rule out a read
 * error before they judge the values. An absent key comes back as nullopt and a present but blank
 * one as an empty string, and the readers answer the two differently.
 */
#include "app/settings.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace ws {

namespace {

// The carriage return is here because the files are opened in binary, where a CRLF line keeps it
// after getline.
constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view unquoted(std::string_view value) {
  // The size test keeps a lone quote from counting as both ends. Blanks inside the quotes survive,
  // as trimming comes before this.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// The first value of each wanted key in one section.
template <std::size_t N>
std::array<std::optional<std::string>, N> scanSection(
    std::istream& lines, std::string_view cSection, const std::array<std::string_view, N>& aKeys) {
  std::array<std::optional<std::string>, N> aValues;
  bool lInSection = false;
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view text = trimmed(line);
    // A byte-order mark before the first line is no part of it.
    if (text.starts_with("\xEF\xBB\xBF")) text = trimmed(text.substr(3));
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      const auto close = text.find(']');
      // A header without a closing bracket matches no section, so the keys below it are skipped.
      // For "[account]" close is 8 and the name is the 7 characters from position 1.
      lInSection =
          close != std::string_view::npos && sameName(trimmed(text.substr(1, close - 1)), cSection);
      continue;
    }
    // Splitting at the first equals sign lets a value, such as a password, contain more of them.
    const auto equals = text.find('=');
    if (!lInSection || equals == std::string_view::npos) continue;
    const std::string_view name = trimmed(text.substr(0, equals));
    // An empty value also fills its slot, so "user=" followed by "user=x" stays empty.
    for (std::size_t n = 0; n < N; ++n)
      if (sameName(name, aKeys[n]) && !aValues[n])
        aValues[n] = std::string(unquoted(trimmed(text.substr(equals + 1))));
  }
  return aValues;
}

}  // namespace

AccountSettings readAccountSettings(const std::filesystem::path& iniPath) {
  const std::string cName = iniPath.string();
  std::ifstream file(iniPath, std::ios::binary);
  if (!file)
    return {std::nullopt, "cannot read settings file " + cName + ": " + std::strerror(errno)};
  const auto [user, password] =
      scanSection(file, "account", std::array<std::string_view, 2>{"user", "password"});
  // Checked before the keys, since a read that broke off could pass for a missing key. Reaching
  // the end of the file does not set bad().
  if (file.bad()) return {std::nullopt, "cannot read settings file " + cName + ": read error"};
  for (const auto& [value, key] : {std::pair{&user, "user"}, std::pair{&password, "password"}}) {
    if (!*value) return {std::nullopt, "settings file " + cName + ": [account] has no " + key};
    if ((*value)->empty())
      return {std::nullopt, "settings file " + cName + ": [account] " + key + " is empty"};
  }
  return {ServiceAccount{*user, *password}, {}};
}

TransferSettings readTransferSettings(const std::filesystem::path& iniPath) {
  const std::string cName = iniPath.string();
  std::ifstream file(iniPath, std::ios::binary);
  if (!file)
    return {std::nullopt, "cannot read settings file " + cName + ": " + std::strerror(errno)};
  const auto [cCap] =
      scanSection(file, "transfer", std::array<std::string_view, 1>{"max_reply_bytes"});
  if (file.bad()) return {std::nullopt, "cannot read settings file " + cName + ": read error"};
  if (!cCap) return {kDefaultMaxReplyBytes, {}};
  std::uint64_t nBytes = 0;
  const auto [pEnd, error] = std::from_chars(cCap->data(), cCap->data() + cCap->size(), nBytes);
  // For an unsigned type from_chars takes no sign, and it reports overflow through error. The pEnd
  // test refuses trailing text: "10 MB" stops after 10 and fails.
  if (error != std::errc() || pEnd != cCap->data() + cCap->size() || nBytes == 0)
    return {std::nullopt, "settings file " + cName +
                              ": [transfer] max_reply_bytes must be a whole number of bytes "
                              "above 0, not \"" +
                              *cCap + "\""};
  return {nBytes, {}};
}

}  // namespace ws
