#include "app/settings.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace ws {

namespace {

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
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// The first value of each wanted key in the [account] section.
struct AccountKeys {
  std::optional<std::string> user;
  std::optional<std::string> password;
};

AccountKeys scanAccountSection(std::istream& lines) {
  AccountKeys keys;
  bool lInAccount = false;
  std::string line;
  while (std::getline(lines, line)) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      const auto close = text.find(']');
      lInAccount = close != std::string_view::npos &&
                   sameName(trimmed(text.substr(1, close - 1)), "account");
      continue;
    }
    const auto equals = text.find('=');
    if (!lInAccount || equals == std::string_view::npos) continue;
    const std::string_view name = trimmed(text.substr(0, equals));
    const std::string value(unquoted(trimmed(text.substr(equals + 1))));
    if (sameName(name, "user") && !keys.user) keys.user = value;
    if (sameName(name, "password") && !keys.password) keys.password = value;
  }
  return keys;
}

}  // namespace

std::filesystem::path settingsPath() {
  const std::filesystem::path folder(QCoreApplication::applicationDirPath().toStdString());
  return folder / "wscheck.ini";
}

AccountSettings readAccountSettings(const std::filesystem::path& iniPath) {
  const std::string cName = iniPath.string();
  std::ifstream file(iniPath, std::ios::binary);
  if (!file)
    return {std::nullopt, "cannot read settings file " + cName + ": " + std::strerror(errno)};
  const AccountKeys keys = scanAccountSection(file);
  if (file.bad()) return {std::nullopt, "cannot read settings file " + cName + ": read error"};
  for (const auto& [value, key] :
       {std::pair{&keys.user, "user"}, std::pair{&keys.password, "password"}}) {
    if (!*value) return {std::nullopt, "settings file " + cName + ": [account] has no " + key};
    if ((*value)->empty())
      return {std::nullopt, "settings file " + cName + ": [account] " + key + " is empty"};
  }
  return {ServiceAccount{*keys.user, *keys.password}, {}};
}

}  // namespace ws
