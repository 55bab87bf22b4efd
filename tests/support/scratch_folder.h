#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

namespace ws::test {

// A fresh temporary folder that is the current folder while the object
// lives; the earlier current folder comes back and the folder is removed.
//
// GoogleTest's death tests on Windows start the test program anew and run the
// test again up to the dying statement, where Linux forks: there the child
// takes the folder its parent made, named in the environment, so that what it
// writes lands where the parent looks. (A process that finds a name it did
// not set is such a child.) On Linux every folder is fresh: a forked death
// test already shares its parent's, and the test programs that a test starts
// must never take over their parent's folder.
class ScratchFolder {
 public:
  ScratchFolder() : previous(std::filesystem::current_path()) {
    const char* cInherited = inheritedFolder();
    if (!lNamedHere && cInherited && *cInherited) {
      folder = cInherited;
      lOwned = false;
    } else {
      folder = freshFolder();
      // Only the outermost folder is named: the one around the dying
      // statement.
      if (!lNamedHere) {
        nameInEnvironment(folder.string());
        lNamedHere = lNames = true;
      }
    }
    std::filesystem::current_path(folder);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    if (lNames) {
      nameInEnvironment("");
      lNamedHere = false;
    }
    if (lOwned) std::filesystem::remove_all(folder, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return folder; }

 private:
  static constexpr const char* kInheritedName = "WSCHECK_TEST_SCRATCH_FOLDER";

  // A name nobody holds, made by this call alone: create_directory fails on
  // one that exists, so a clash draws again.
  static std::filesystem::path freshFolder() {
    std::random_device source;
    for (int nTry = 0;; ++nTry) {
      std::filesystem::path fresh =
          std::filesystem::temp_directory_path() / ("wscheck-" + std::to_string(source()));
      std::error_code error;
      if (std::filesystem::create_directory(fresh, error)) {
        std::filesystem::permissions(fresh, std::filesystem::perms::owner_all);
        return fresh;
      }
      if (nTry == 100) throw std::system_error(error);
    }
  }

  static const char* inheritedFolder() {
#ifdef _WIN32
    return std::getenv(kInheritedName);
#else
    return nullptr;
#endif
  }

  static void nameInEnvironment([[maybe_unused]] const std::string& cFolder) {
#ifdef _WIN32
    _putenv_s(kInheritedName, cFolder.c_str());
#endif
  }

  std::filesystem::path previous;
  std::filesystem::path folder;
  bool lOwned = true;
  bool lNames = false;
  static inline bool lNamedHere = false;  // a live folder of this process is named
};

// The whole content of a file; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace ws::test
