#include "platform/private_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/support/scoped_environment.h"

namespace ws {
namespace {

// Placing the file itself is covered with the settings file that uses it
// (tests/app/settings_file_test.cpp).
TEST(UserConfigFolder, followsTheXdgRules) {
  const passwd* pEntry = getpwuid(getuid());
  ASSERT_NE(pEntry, nullptr);
  const std::string cDatabaseHome = pEntry->pw_dir;
  const struct {
    std::optional<std::string> cConfigHome;
    std::optional<std::string> cHome;
    std::string cFolder;
  } cases[] = {
      {"/srv/conf\xC3\xADg", "/home/ana", "/srv/conf\xC3\xADg"},
      {std::nullopt, "/home/ana", "/home/ana/.config"},
      {"", "/home/ana", "/home/ana/.config"},
      // A relative path would depend on the current folder: ignored.
      {"relative/config", "/home/ana", "/home/ana/.config"},
      {std::nullopt, "not/absolute", cDatabaseHome + "/.config"},
      {std::nullopt, std::nullopt, cDatabaseHome + "/.config"},
  };
  for (const auto& c : cases) {
    const test::ScopedEnvironment config("XDG_CONFIG_HOME", c.cConfigHome);
    const test::ScopedEnvironment home("HOME", c.cHome);
    EXPECT_EQ(userConfigFolder(), c.cFolder) << c.cConfigHome.value_or("(unset)");
  }
}

}  // namespace
}  // namespace ws
