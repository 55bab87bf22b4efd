/*
 * Checks that a named guard is held exactly as long as the NamedGuard object that took it, and
 * that its file, the name plus ".guard" in the runtime folder, proves nothing by merely existing.
 * The tests ask through held, which opens without creating, and holdError, which tries to take the
 * guard and returns the error. They then plant unsuitable files, pass impossible names and remove
 * the runtime folder.
 */
#include "platform/named_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// A runtime folder of the test's own: XDG_RUNTIME_DIR names it while the
// fixture lives.
class GuardFolder : public testing::Test {
 protected:
  static bool held(std::string_view cName) { return NamedGuard::openExisting(cName).has_value(); }
  // Success gives the zero errc. The guard taken here is discarded at once, so a successful try
  // leaves nothing held.
  static std::errc holdError(std::string_view cName) {
    try {
      NamedGuard::hold(cName);
    } catch (const std::system_error& failure) {
      return static_cast<std::errc>(failure.code().value());
    }
    return std::errc();
  }

  test::ScratchFolder folder;
  // Declared after folder because its value comes from it; members are destroyed in reverse, so
  // the variable's scope ends before the folder goes.
  const test::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", folder.path().string()};
};

TEST_F(GuardFolder, guardIsHeldExactlyWhileItsHolderLives_andOpeningNeverMakesIt) {
  EXPECT_FALSE(held("WSCHECK"));
  EXPECT_FALSE(fs::exists(folder.path() / "WSCHECK.guard")) << "opening made the guard";
  {
    const NamedGuard holder = NamedGuard::hold("WSCHECK");
    EXPECT_TRUE(held("WSCHECK"));
    EXPECT_FALSE(held("wscheck")) << "names are told apart by case";
    EXPECT_FALSE(held("OTHER"));
    // A second hold is refused even within the same process, and with an error that tells "taken"
    // from "not allowed".
    EXPECT_EQ(holdError("WSCHECK"), std::errc::resource_unavailable_try_again);
  }
  // The file stays behind and holds nothing: a stale guard cannot exist.
  EXPECT_TRUE(fs::exists(folder.path() / "WSCHECK.guard"));
  EXPECT_FALSE(held("WSCHECK"));
  // The leftover file does not stop the name from being taken again.
  const NamedGuard again = NamedGuard::hold("WSCHECK");
  EXPECT_TRUE(held("WSCHECK"));
}

TEST_F(GuardFolder, filesPlantedUnderTheGuardsName_holdNothing_andAreNotTakenOver) {
  // Kept alive to the end of the test, so that following the link below would lead to a guard that
  // really is held.
  const NamedGuard real = NamedGuard::hold("REAL");
  // A link to a held guard's file.
  fs::create_symlink(folder.path() / "REAL.guard", folder.path() / "LINKED.guard");
  EXPECT_FALSE(held("LINKED"));
  EXPECT_NE(holdError("LINKED"), std::errc());
  // A FIFO would block a plain open.
  ASSERT_EQ(mkfifo((folder.path() / "PIPE.guard").c_str(), 0600), 0);
  EXPECT_FALSE(held("PIPE"));
  EXPECT_EQ(holdError("PIPE"), std::errc::operation_not_permitted);
  fs::create_directory(folder.path() / "FOLDER.guard");
  EXPECT_FALSE(held("FOLDER"));
  // Giving a file to another user takes root's rights, so other users skip this part.
  if (geteuid() == 0) {
    // Another user's file, which that user could hold to keep this one out.
    std::ofstream(folder.path() / "FOREIGN.guard").put('\n');
    ASSERT_EQ(chown((folder.path() / "FOREIGN.guard").c_str(), 65534, 65534), 0);
    EXPECT_EQ(holdError("FOREIGN"), std::errc::operation_not_permitted);
  }
}

TEST_F(GuardFolder, namesThatCannotBeGuardNames_openNothingAndCannotBeHeld) {
  // The explicit length 3 keeps the zero byte inside "A\0B", which would otherwise end as plain
  // "A". The 300 letters exceed the 255 bytes that common Linux file systems allow in a file name.
  for (const std::string& cName :
       {std::string(), std::string("."), std::string(".."), std::string("A/B"),
        std::string("A\0B", 3), std::string(300, 'A')}) {
    EXPECT_FALSE(held(cName)) << cName;
    EXPECT_EQ(holdError(cName), std::errc::invalid_argument) << cName;
  }
}

TEST_F(GuardFolder, withoutARuntimeFolder_nothingIsHeldAndHoldingSaysWhy) {
  const test::ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  // A guard folder can be found even without the variable, and then the expectations below would
  // not apply.
  if (guardFolder()) GTEST_SKIP() << "this machine has /run/user for this user";
  EXPECT_FALSE(held("WSCHECK"));
  EXPECT_EQ(holdError("WSCHECK"), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace ws
