#include "errors/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "runtime/error_launch.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

TEST(ReportFile, textEndsWithTheMarkAfterTheLastLineEnd) {
  test::ScratchFolder folder;
  EXPECT_TRUE(writeReportFile("./error.log", "Application\r\n===========\r\n"));
  EXPECT_EQ(test::fileText(folder.path() / "error.log"), "Application\r\n===========\r\n\x1A");
}

TEST(ReportFile, shorterReportOverALongerOne_leavesNoTraceOfIt) {
  test::ScratchFolder folder;
  ASSERT_TRUE(writeReportFile("./error.log", std::string(5000, 'x') + "\r\n"));
  ASSERT_TRUE(writeReportFile("./error.log", "short\r\n"));
  EXPECT_EQ(test::fileText(folder.path() / "error.log"), "short\r\n\x1A");
}

TEST(ReportFile, pathThatCannotBeOpened_writesNothingAndPutsTheErrorBlockBack) {
  test::ScratchFolder folder;
  const Value bMine = makeBlock([](std::span<const Value>) { return Value(); }, "TEST");
  const Value bOutside = ERRORBLOCK(bMine);
  EXPECT_FALSE(writeReportFile("missing/error.log", "text\r\n"));
  EXPECT_FALSE(writeReportFile(folder.path().string(), "text\r\n"));  // a folder, not a file
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_EQ(ERRORBLOCK().identity(), bMine.identity());
  if (bOutside.isBlock()) {
    ERRORBLOCK(bOutside);
  } else {
    clearErrorBlock();
  }
}

TEST(ReportFile, linkOrFileHeldByAnotherWriter_isNotWrittenThrough_andKeepsItsContent) {
  test::ScratchFolder folder;
  std::ofstream(folder.path() / "target.txt") << "keep me";
  fs::create_symlink("target.txt", folder.path() / "error.log");
  EXPECT_FALSE(writeReportFile("./error.log", "report\r\n"));
  EXPECT_EQ(test::fileText(folder.path() / "target.txt"), "keep me");
  EXPECT_TRUE(fs::is_symlink(folder.path() / "error.log"));

  // A dangling link must not make the file it names either.
  fs::create_symlink("made.txt", folder.path() / "dangling.log");
  EXPECT_FALSE(writeReportFile("./dangling.log", "report\r\n"));
  EXPECT_FALSE(fs::exists(folder.path() / "made.txt"));

  // A FIFO would block the writer.
  ASSERT_EQ(mkfifo((folder.path() / "pipe.log").c_str(), 0600), 0);
  EXPECT_FALSE(writeReportFile("./pipe.log", "report\r\n"));

  // Another writer that has the file locked keeps it whole.
  std::ofstream(folder.path() / "busy.log") << "other report";
  const int fd = open((folder.path() / "busy.log").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(writeReportFile("./busy.log", "report\r\n"));
  EXPECT_EQ(test::fileText(folder.path() / "busy.log"), "other report");
  close(fd);
  EXPECT_TRUE(writeReportFile("./busy.log", "report\r\n"));
  EXPECT_EQ(test::fileText(folder.path() / "busy.log"), "report\r\n\x1A");
}

}  // namespace
}  // namespace ws
