#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ws {

// The user's configuration folder: XDG_CONFIG_HOME when it is an absolute
// path, else .config in the home folder (HOME, else the password database).
// Empty when there is no home folder either.
std::filesystem::path userConfigFolder();

// How placing a private file ended.
enum class PrivateFileResult { Created, AlreadyThere, Failed };

// Writes cBytes to a new file readable and writable by its owner only (mode
// 0600), making the missing folders above it with mode 0700. The file appears
// whole or not at all, and an existing file of that name is never replaced
// (AlreadyThere). On Failed, cError holds the system's reason.
PrivateFileResult createPrivateFile(const std::filesystem::path& file, std::string_view cBytes,
                                    std::string& cError);

}  // namespace ws
