// The Windows side of the platform services the tools use, run under Wine:
// the socket library and its names, the program file, the user's settings
// folder and private files, whole-file reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_bytes.h"
#include "platform/private_file.h"
#include "platform/program_file.h"
#include "platform/resolver.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

TEST(WindowsResolver, answersOnlyWhileTheLibraryIsStarted) {
  ASSERT_EQ(socketLibraryStarts(), 0);
  EXPECT_FALSE(resolveIpv4("localhost"));
  ASSERT_EQ(socketLibraryStart(0x0202), 0);
  EXPECT_EQ(resolveIpv4("localhost"), (Ipv4Address{127, 0, 0, 1}));
  EXPECT_EQ(resolveIpv4("127.0.0.1"), (Ipv4Address{127, 0, 0, 1}));
  // Never asked of a name server.
  EXPECT_FALSE(resolveIpv4("service.invalid"));
  EXPECT_FALSE(resolveIpv4(std::string_view("local\0host", 10)));
  EXPECT_EQ(socketLibraryStop(), 0);
  EXPECT_EQ(socketLibraryStop(), kSocketNotInitialised);
  EXPECT_FALSE(resolveIpv4("localhost"));
  {
    const SocketStartFailure failing;
    EXPECT_EQ(socketLibraryStart(0x0202), kSocketSystemNotReady);
  }
  EXPECT_EQ(socketLibraryStarts(), 0);
}

TEST(WindowsProgramFile, namesThisExecutable) {
  const std::filesystem::path program = programFilePath();
  EXPECT_EQ(program.filename(), "platform_windows_tests.exe");
  EXPECT_TRUE(std::filesystem::exists(program)) << program;
}

TEST(WindowsPrivateFile, appearsWholeOnceAndIsNeverReplaced) {
  const std::filesystem::path config = userConfigFolder();
  ASSERT_FALSE(config.empty());
  EXPECT_TRUE(std::filesystem::is_directory(config)) << config;

  test::ScratchFolder scratch;
  const std::filesystem::path file = scratch.path() / "año" / "wscheck" / "wscheck.ini";
  std::string cError;
  ASSERT_EQ(createPrivateFile(file, "[account]\nuser=josé\n", cError), PrivateFileResult::Created)
      << cError;
  EXPECT_EQ(createPrivateFile(file, "other", cError), PrivateFileResult::AlreadyThere);
  EXPECT_EQ(test::fileText(file), "[account]\nuser=josé\n");
  // Nothing of the writing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

// The program's file names are UTF-8 text.
std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string cText = path.u8string();
  return {cText.begin(), cText.end()};
}

TEST(WindowsFileBytes, readsByUtf8NameAndNamesWhatFails) {
  test::ScratchFolder scratch;
  const std::filesystem::path file = scratch.path() / std::filesystem::path(u8"réplica €.json");
  const std::string cBytes = "{\"cliente\":\"Peña\"}\r\n";
  std::ofstream(file, std::ios::binary) << cBytes;
  const FileBytes bytes = FileBytes::read(utf8Of(file));
  ASSERT_TRUE(bytes.ok()) << bytes.errorNumber();
  EXPECT_EQ(bytes.view(), cBytes);
  EXPECT_EQ(FileBytes::read(utf8Of(scratch.path() / "missing.json")).errorNumber(), ENOENT);
  EXPECT_EQ(FileBytes::read(utf8Of(scratch.path())).errorNumber(), EISDIR);
}

}  // namespace
}  // namespace ws
