#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace ws::test {

// A fresh temporary folder that is the current folder while the object
// lives; the earlier current folder comes back and the folder is removed.
class ScratchFolder {
 public:
  ScratchFolder() : previous(std::filesystem::current_path()) {
    std::string cTemplate = (std::filesystem::temp_directory_path() / "wscheck-XXXXXX").string();
    if (!mkdtemp(cTemplate.data())) throw std::system_error(errno, std::generic_category());
    folder = cTemplate;
    std::filesystem::current_path(folder);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(folder, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return folder; }

 private:
  std::filesystem::path previous;
  std::filesystem::path folder;
};

// The whole content of a file; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace ws::test
