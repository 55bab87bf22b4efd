#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ws {

// The service account that both queries send. The password is a secret:
// nothing writes it to a log, a report or the screen.
struct ServiceAccount {
  std::string cUser;
  std::string cPassword;
};

// The account read from the settings file, or the one-line reason why there
// is none (naming the file, never a password).
struct AccountSettings {
  std::optional<ServiceAccount> account;
  std::string cError;
};

// wscheck.ini in the program's own folder. Needs the application object.
std::filesystem::path settingsPath();

// Reads the keys user and password of the section [account] of an INI file.
// Section and key names ignore ASCII case; the first occurrence of a key
// counts; values are trimmed of blanks and of one pair of enclosing double
// quotes, and otherwise taken byte for byte. Both must be present and not
// empty.
AccountSettings readAccountSettings(const std::filesystem::path& iniPath);

}  // namespace ws
