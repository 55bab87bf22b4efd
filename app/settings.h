#pragma once

#include <cstdint>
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

// The settings file the program reads: wscheck.ini beside the program when
// there is one, else the user's (app/settings_file.h).
std::filesystem::path settingsPath();

// The transfer setting: the reply size cap, or the one-line reason why the
// file gives none that can serve.
struct TransferSettings {
  std::optional<std::uint64_t> nMaxReplyBytes;
  std::string cError;
};
inline constexpr std::uint64_t kDefaultMaxReplyBytes = std::uint64_t{1} << 30;

// Reads the key max_reply_bytes of the section [transfer]: the largest reply
// body either query takes, in bytes, 1 GiB when the key is absent. A value
// that is not a whole number above 0 gives the reason instead.
TransferSettings readTransferSettings(const std::filesystem::path& iniPath);

// Reads the keys user and password of the section [account] of an INI file.
// Section and key names ignore ASCII case; the first occurrence of a key
// counts; values are trimmed of blanks and of one pair of enclosing double
// quotes, and otherwise taken byte for byte (UTF-8; a byte-order mark at the
// start of the file is skipped). Both must be present and not empty.
AccountSettings readAccountSettings(const std::filesystem::path& iniPath);

}  // namespace ws
