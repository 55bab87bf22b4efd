#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// An installed layout in a scratch folder: PREFIX/bin for the program,
// PREFIX/share/wscheck for the template, and a user's configuration folder.
class SettingsPlacesTest : public ::testing::Test {
 protected:
  SettingsPlacesTest() {
    fs::create_directories(scratch.path() / "prefix" / "bin");
    places = settingsPlacesFor(scratch.path() / "prefix" / "bin", scratch.path() / "config");
  }

  static void write(const fs::path& file, const std::string& cText) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << cText;
  }

  test::ScratchFolder scratch;
  SettingsPlaces places;
};

const std::string kTemplate =
    "; plantilla\n[account]\nuser=jos\xC3\xA9.n\xC3\xBA\xC3\xB1"
    "ez\npassword=Contrase\xC3\xB1"
    "a\n";

TEST_F(SettingsPlacesTest, placesAreBesideTheProgramTheUsersFolderAndShare) {
  EXPECT_EQ(places.besideProgram, scratch.path() / "prefix/bin/wscheck.ini");
  EXPECT_EQ(places.userFile, scratch.path() / "config/wscheck/wscheck.ini");
  EXPECT_EQ(places.templateFile, scratch.path() / "prefix/share/wscheck/wscheck.ini");
}

TEST_F(SettingsPlacesTest, fileBesideTheProgramWins_thenTheUsersFile) {
  const struct {
    bool lBeside;
    bool lUser;
    bool lBesideChosen;
  } cases[] = {
      {true, true, true},
      {true, false, true},
      {false, true, false},
  };
  for (const auto& c : cases) {
    fs::remove(places.besideProgram);
    fs::remove(places.userFile);
    if (c.lBeside) write(places.besideProgram, "[account]\nuser=beside\npassword=b\n");
    if (c.lUser) write(places.userFile, "[account]\nuser=user\npassword=u\n");
    write(places.templateFile, kTemplate);
    const PreparedSettings prepared = prepareSettingsFile(places);
    EXPECT_EQ(prepared.file, c.lBesideChosen ? places.besideProgram : places.userFile);
    EXPECT_FALSE(prepared.lCreated);
    EXPECT_EQ(prepared.cError, "");
    EXPECT_EQ(chosenSettingsFile(places), prepared.file);
    EXPECT_EQ(readAccountSettings(prepared.file).account->cUser,
              c.lBesideChosen ? "beside" : "user");
  }
}

TEST_F(SettingsPlacesTest, firstRunMakesTheUsersFileFromTheTemplate_forItsOwnerOnly) {
  write(places.templateFile, kTemplate);
  const PreparedSettings prepared = prepareSettingsFile(places);
  EXPECT_TRUE(prepared.lCreated);
  EXPECT_EQ(prepared.cError, "");
  ASSERT_EQ(prepared.file, places.userFile);
  EXPECT_EQ(test::fileText(places.userFile), kTemplate);
  EXPECT_EQ(fs::status(places.userFile).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  for (const fs::path& folder : {scratch.path() / "config", scratch.path() / "config/wscheck"})
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  // Only the file itself is left, no temporary one beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(places.userFile.parent_path()),
                          fs::directory_iterator()),
            1);
  // The next run reads it and leaves it alone, even once the user changed it.
  write(places.userFile, "[account]\nuser=mine\npassword=p\n");
  const PreparedSettings again = prepareSettingsFile(places);
  EXPECT_FALSE(again.lCreated);
  EXPECT_EQ(test::fileText(places.userFile), "[account]\nuser=mine\npassword=p\n");
}

TEST_F(SettingsPlacesTest, withoutAnyFile_oneLineNamesBothPlaces) {
  const std::string cNeither = "no settings file: neither " + places.besideProgram.string() +
                               " nor " + places.userFile.string() + " exists";
  EXPECT_EQ(prepareSettingsFile(places).cError, cNeither) << "no template either";
  EXPECT_FALSE(fs::exists(places.userFile));

  // A user without a home folder has only the place beside the program.
  SettingsPlaces homeless = places;
  homeless.userFile.clear();
  write(places.templateFile, kTemplate);
  const PreparedSettings prepared = prepareSettingsFile(homeless);
  EXPECT_EQ(prepared.cError, "no settings file: neither " + places.besideProgram.string() +
                                 " nor a user configuration file exists");
  EXPECT_EQ(prepared.file, places.besideProgram);
}

TEST_F(SettingsPlacesTest, aUserFolderThatCannotBeWritten_isNamedWithTheReason) {
  if (geteuid() == 0) {
    // Root writes anywhere; a file standing where the folder should be
    // stops root too.
    write(scratch.path() / "config" / "wscheck", "not a folder");
  } else {
    fs::create_directories(scratch.path() / "config");
    fs::permissions(scratch.path() / "config", fs::perms::owner_read | fs::perms::owner_exec);
  }
  write(places.templateFile, kTemplate);
  const PreparedSettings prepared = prepareSettingsFile(places);
  EXPECT_FALSE(prepared.lCreated);
  EXPECT_TRUE(
      prepared.cError.starts_with("cannot make settings file " + places.userFile.string() + ": "))
      << prepared.cError;
  fs::permissions(scratch.path() / "config", fs::perms::owner_all);
}

}  // namespace
}  // namespace ws
