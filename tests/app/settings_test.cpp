/*
 * Checks how the ini readers turn a file into either a value or an error text. The table-driven
 * tests write a text to a file in a folder made for the running test, read it back through
 * readAccountSettings or readTransferSettings, and compare the optional result and cError. Two
 * tests read real files instead: the one in the source tree and the copy beside the test program.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>

namespace ws {
namespace {

namespace fs = std::filesystem;

// The folder lives from SetUp to TearDown. The test's name in its path is what keeps two tests
// apart, since they share the seed of the run.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        fs::temp_directory_path() /
        ("wscheck-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path write(const std::string& text) {
    const fs::path path = folder / "wscheck.ini";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller reads it. Binary mode keeps \r\n as given, and reopening truncates, so a loop can
    // reuse the one path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  fs::path folder;
};

TEST_F(SettingsFile, shippedFileHoldsTheServiceAccount) {
  const AccountSettings settings =
      readAccountSettings(fs::path(WSCHECK_SOURCE_DIR) / "config/wscheck.ini");
  // Stops here when there is no account, because the lines below dereference the optional.
  ASSERT_TRUE(settings.account) << settings.cError;
  EXPECT_EQ(settings.account->cUser, "qorvendatix");
  EXPECT_EQ(settings.account->cPassword, "PwcKuraBin");
}

TEST_F(SettingsFile, buildCopiesItBesideTheProgramForItsOwnerOnly) {
  const fs::path path = settingsPath();
  EXPECT_EQ(path.parent_path(), fs::path(QCoreApplication::applicationDirPath().toStdString()));
  ASSERT_TRUE(fs::exists(path));
  EXPECT_TRUE(readAccountSettings(path).account);
  const auto perms = fs::status(path).permissions();
  // The mask keeps the group and others bits, which must come out empty: 0600 gives 0, while 0644
  // would leave 044.
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(SettingsFile, readsLooseButCommonForms) {
  // The second row shows that section and key names match in either case, outer blanks are
  // trimmed, and quotes protect both blanks and a semicolon; user=x is passed over because it
  // stands under [Other]. In the third the first user wins, and the line splits at its first
  // equals sign, so password==eq= gives "=eq=".
  const struct {
    std::string text;
    std::string user;
    std::string password;
  } cases[] = {
      {"[account]\nuser=a\npassword=b\n", "a", "b"},
      {"; comment\r\n[Other]\r\nuser=x\r\n[ ACCOUNT ]\r\n  User = a b \r\nPASSWORD=\" b;c \"\r\n",
       "a b", " b;c "},
      {"[account]\nuser=a\nuser=z\npassword==eq=\n# note\n", "a", "=eq="},
  };
  for (const auto& c : cases) {
    const AccountSettings settings = readAccountSettings(write(c.text));
    ASSERT_TRUE(settings.account) << settings.cError;
    EXPECT_EQ(settings.account->cUser, c.user);
    EXPECT_EQ(settings.account->cPassword, c.password);
  }
}

TEST_F(SettingsFile, missingOrIncompleteFileGivesOneLineNamingIt) {
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {"", "[account] has no user"},
      {"[other]\nuser=a\npassword=SeCrEt\n", "[account] has no user"},
      {"[account]\nuser=a\n", "[account] has no password"},
      {"[account]\nuser=\npassword=SeCrEt\n", "[account] user is empty"},
      {"[account]\nuser=a\npassword=\n", "[account] password is empty"},
  };
  for (const auto& c : cases) {
    const fs::path path = write(c.text);
    const AccountSettings settings = readAccountSettings(path);
    EXPECT_FALSE(settings.account);
    EXPECT_NE(settings.cError.find(path.string()), std::string::npos) << settings.cError;
    EXPECT_NE(settings.cError.find(c.reason), std::string::npos) << settings.cError;
    // The message may name the file and the reason but must not quote the password, which two of
    // the rows contain.
    EXPECT_EQ(settings.cError.find("SeCrEt"), std::string::npos);
    EXPECT_EQ(settings.cError.find('\n'), std::string::npos);
  }
  const AccountSettings missing = readAccountSettings(folder / "absent.ini");
  EXPECT_FALSE(missing.account);
  // The tail is the system's own text for a file that does not exist, so this comparison depends
  // on the platform's wording.
  EXPECT_EQ(missing.cError, "cannot read settings file " + (folder / "absent.ini").string() +
                                ": No such file or directory");
}

TEST_F(SettingsFile, replySizeCap_isOneGibibyteUnlessTheTransferSectionSetsIt) {
  // An nCap of nullopt marks a text that must be refused rather than replaced by the default: a
  // unit suffix, zero, a negative number, and 23 nines, which do not fit in 64 bits.
  const struct {
    std::string text;
    std::optional<std::uint64_t> nCap;
  } cases[] = {
      {"[account]\nuser=a\npassword=b\n", kDefaultMaxReplyBytes},
      {"\xEF\xBB\xBF[transfer]\nmax_reply_bytes=65536\n", 65536},
      {"[Transfer]\r\nMAX_REPLY_BYTES = \"2000000000\"\r\n", 2000000000},
      {"[account]\nmax_reply_bytes=5\n", kDefaultMaxReplyBytes},  // another section's key
      {"[transfer]\nmax_reply_bytes=1GB\n", std::nullopt},
      {"[transfer]\nmax_reply_bytes=0\n", std::nullopt},
      {"[transfer]\nmax_reply_bytes=-1\n", std::nullopt},
      {"[transfer]\nmax_reply_bytes=99999999999999999999999\n", std::nullopt},
  };
  for (const auto& c : cases) {
    const TransferSettings settings = readTransferSettings(write(c.text));
    EXPECT_EQ(settings.nMaxReplyBytes, c.nCap) << c.text;
    if (!c.nCap) {
      EXPECT_NE(settings.cError.find("max_reply_bytes"), std::string::npos) << c.text;
    }
  }
}

TEST_F(SettingsFile, byteOrderMarkBeforeTheAccountSection_isSkipped) {
  // The literal is split after \xB1 because a hex escape takes in the hex digits that follow it,
  // and the letter a is one.
  const AccountSettings settings =
      readAccountSettings(write("\xEF\xBB\xBF[account]\nuser=a\npassword=Pe\xC3\xB1"
                                "a\n"));
  ASSERT_TRUE(settings.account) << settings.cError;
  EXPECT_EQ(settings.account->cPassword,
            "Pe\xC3\xB1"
            "a");
}

}  // namespace
}  // namespace ws
