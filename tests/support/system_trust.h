#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/child_process.h"

namespace ws::test {

// Trusts certificate authorities in the system's store (the folder
// update-ca-certificates gathers from) for the life of the object: Wine's
// certificate checks read the host's store, and nothing else reaches them.
// The files go again, and the store is rebuilt without them, at the end.
class SystemTrust {
 public:
  explicit SystemTrust(const std::vector<std::filesystem::path>& aAuthorities) {
    for (std::size_t n = 0; n < aAuthorities.size(); ++n) {
      const std::filesystem::path placed =
          kFolder / ("wscheck-test-authority-" + std::to_string(n) + ".crt");
      std::filesystem::copy_file(aAuthorities[n], placed,
                                 std::filesystem::copy_options::overwrite_existing);
      aPlaced.push_back(placed);
    }
    rebuild({});
  }
  ~SystemTrust() {
    std::error_code ignored;
    for (const std::filesystem::path& placed : aPlaced)
      std::filesystem::remove(placed, ignored);
    rebuild({"--fresh"});
  }
  SystemTrust(const SystemTrust&) = delete;
  SystemTrust& operator=(const SystemTrust&) = delete;

 private:
  static inline const std::filesystem::path kFolder = "/usr/local/share/ca-certificates";

  static void rebuild(const std::vector<std::string>& aArgs) {
    const ChildResult result =
        runChild("/usr/sbin/update-ca-certificates", aArgs, {}, std::filesystem::current_path());
    EXPECT_EQ(result.nExitCode, 0) << result.cErr;
  }

  std::vector<std::filesystem::path> aPlaced;
};

}  // namespace ws::test
