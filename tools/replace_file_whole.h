#pragma once

#include <filesystem>
#include <string>

namespace ws {

// Writes the text to a file beside the target and renames it into place, so
// that a reader sees the old file or the new one whole, never a part. Empty
// when it went well, else why it did not.
std::string replaceFileWhole(const std::filesystem::path& target, const std::string& cText);

}  // namespace ws
