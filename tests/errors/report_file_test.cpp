#include "errors/report_file.h"

#include <gtest/gtest.h>

#include "core/error_launch.h"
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

}  // namespace
}  // namespace ws
