/*
 * Checks how the facts for the report are gathered, partly with pure functions fed fixed input and
 * partly with live readings of this process and machine. Live figures vary with the machine and
 * with the tests run before, so they are checked against limits or against a reading taken just
 * earlier. The class registry and the count of statics are shared by the whole process, and what a
 * test adds to them stays.
 */
#include "errors/report_facts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>

#include "platform/program_file.h"
#include "runtime/class_registry.h"
#include "runtime/error_record.h"
#include "runtime/memory_stats.h"
#include "runtime/module_statics.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

TEST(Tasks, firstWindowOfEachModuleSortedByteByByte) {
  // The second xterm window is dropped because its module is already listed. The two windows
  // without a module count as one, and the first of them, also untitled, gives ", ". Byte order
  // puts the comma before letters and capitals before small letters.
  const std::vector<DesktopWindow> aWindows = {
      {"Terminal", "/usr/bin/xterm"},
      {"wscheck", "/opt/wscheck"},
      {"Another terminal", "/usr/bin/xterm"},
      {"", ""},
      {"Caf\xC3\xA9", "/usr/bin/cafe"},  // UTF-8 titles stay UTF-8
      {"untitled", ""},
  };
  EXPECT_EQ(tasksOf(aWindows),
            (std::vector<std::string>{", ", "Caf\xC3\xA9, /usr/bin/cafe",
                                      "Terminal, /usr/bin/xterm", "wscheck, /opt/wscheck"}));
}

TEST(Tasks, moduleNameIsCutToTheNinetyNineCharactersOfItsBuffer) {
  // The path has 151 characters. Both module names agree in their first 99, so after the cut they
  // are the same module and only the first window remains.
  const std::string cLong = "/" + std::string(150, 'm');
  const std::vector<std::string> aTasks = tasksOf({{"a", cLong}, {"b", cLong + "other"}});
  EXPECT_EQ(aTasks, (std::vector<std::string>{"a, " + cLong.substr(0, 99)}));
}

TEST(Tasks, noDesktop_noTasks) {
  const char* cDisplay = std::getenv("DISPLAY");
  // The text is copied before the variable is removed, since the pointer from getenv may not stay
  // valid after that.
  const std::string cSaved = cDisplay ? cDisplay : "";
  unsetenv("DISPLAY");
  EXPECT_TRUE(GETTASKS().empty());
  if (cDisplay) setenv("DISPLAY", cSaved.c_str(), 1);
}

TEST(OsVersion, kernelReleaseGivesTheNumbersAndTheRestIsTheServicePack) {
  const struct {
    const char* cRelease;
    const char* cOsRelease;
    OsVersion expected;
  } aCases[] = {
      {"6.1.0-18-amd64",
       "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       {"Linux", "Debian GNU/Linux 12 (bookworm)", 6, 1, 0, "-18-amd64"}},
      {"5.15.146.1-microsoft-standard-WSL2",
       "NAME=Ubuntu\n",
       {"Linux", "Ubuntu", 5, 15, 146, ".1-microsoft-standard-WSL2"}},
      {"6.8", "PRETTY_NAME='Arch Linux'\n", {"Linux", "Arch Linux", 6, 8, 0, ""}},
      {"weird", "", {"Linux", "", 0, 0, 0, "weird"}},
  };
  for (const auto& c : aCases) {
    const OsVersion version = parseOsVersion("Linux", c.cRelease, c.cOsRelease);
    EXPECT_EQ(version.cName, c.expected.cName) << c.cRelease;
    EXPECT_EQ(version.nMajor, c.expected.nMajor) << c.cRelease;
    EXPECT_EQ(version.nMinor, c.expected.nMinor) << c.cRelease;
    EXPECT_EQ(version.nBuild, c.expected.nBuild) << c.cRelease;
    EXPECT_EQ(version.cServicePack, c.expected.cServicePack) << c.cRelease;
  }
}

TEST(OsVersion, nameCarriesTheBitsOfTheBuild) {
  const OsVersion version{"Linux", "Debian GNU/Linux 12 (bookworm)", 6, 1, 0, ""};
  EXPECT_EQ(osVersionName(version, true), "Debian GNU/Linux 12 (bookworm) 64 Bits");
  EXPECT_EQ(osVersionName(version, false), "Debian GNU/Linux 12 (bookworm) 32 Bits");
  EXPECT_EQ(CWINVERSION(), osVersion().cName + " 64 Bits");
}

TEST(MachineFacts, liveFactsDescribeThisProgramAndMachine) {
  const ApplicationFacts application = liveApplicationFacts();
  EXPECT_EQ(application.cProgramPath, programFilePath());
  EXPECT_EQ(application.nProgramSize, std::filesystem::file_size(programFilePath()));
  EXPECT_EQ(application.cRuntimeVersion.rfind("wscheck ", 0), 0u) << application.cRuntimeVersion;
  // The limit is 64 megabytes, low enough for an ordinary machine while still catching a reading
  // of zero.
  EXPECT_GT(physicalMemoryBytes(), 64ull << 20);
  EXPECT_EQ(osVersion().cSystem, "Linux");
  EXPECT_EQ(fileSizeOf("/no/such/file"), 0u);
}

TEST(CallStack, levelsCountFromTheInnermostAndRunPastTheOutermostAsEmpty) {
  CallFrame outer("OUTER", "outer.cpp", 3);
  outer.param(Value::integer(1)).local(Value::string("pw"), Shown::Secret);
  CallFrame inner("INNER", "inner.cpp", 4);
  // Both ends are included, so a depth of 2 asks for levels 0 to 4. That makes five entries, the
  // last of them beyond the outermost frame and therefore empty.
  const std::vector<FrameFacts> aFrames = callStackLevels(0, 2 + callDepth());
  ASSERT_EQ(aFrames.size(), static_cast<std::size_t>(3 + callDepth()));
  EXPECT_EQ(aFrames[0].cProcedure, "INNER");
  EXPECT_EQ(aFrames[1].cProcedure, "OUTER");
  EXPECT_EQ(aFrames[1].cModule, "outer.cpp");
  EXPECT_EQ(aFrames[1].nLine, 3);
  ASSERT_EQ(aFrames[1].aLocals.size(), 1u);
  EXPECT_TRUE(aFrames[1].aLocals[0].isSecret());
  // A secret variable is still listed, but its value is already nil in the facts, so the text
  // cannot reach the report from here.
  EXPECT_TRUE(aFrames[1].aLocals[0].value().isNil());
  EXPECT_TRUE(aFrames.back().cProcedure.empty());
}

TEST(ClassRegistry, numbersClassesFromOneInTheOrderTheyJoin) {
  const int nFirst = joinClassRegistry("TFIRSTOFTEST");
  const int nSecond = joinClassRegistry("TSECONDOFTEST");
  EXPECT_EQ(nSecond, nFirst + 1);
  // Joining again under a known name returns the existing number and adds nothing.
  EXPECT_EQ(joinClassRegistry("TFIRSTOFTEST"), nFirst);
  EXPECT_EQ(registeredClassName(nFirst), "TFIRSTOFTEST");
  EXPECT_EQ(registeredClassName(0), "");
  EXPECT_EQ(registeredClassName(nSecond + 1), "");
  // Numbers run from one without gaps, so the newest number equals the count of names.
  EXPECT_EQ(registeredClassNames().size(), static_cast<std::size_t>(nSecond));
}

TEST(ClassRegistry, errorRecordJoinsWithItsFirstInstance) {
  // The returned record is discarded at once; the class must stay registered without it.
  makeErrorRecord();
  const std::vector<std::string> aNames = registeredClassNames();
  EXPECT_NE(std::find(aNames.begin(), aNames.end(), "ERROR"), aNames.end());
}

TEST(MemoryStats, countsWhatIsAllocatedNowAndTheHighestFigure) {
  const std::size_t nBefore = memoryInUse();
  auto pBlock = std::make_unique<char[]>(1 << 20);
  EXPECT_GE(memoryInUse(), nBefore + (1 << 20));
  EXPECT_GE(memoryHighest(), memoryInUse());
  const std::size_t nHighest = memoryHighest();
  pBlock.reset();
  // After the release the figure is only required to fall below the earlier one plus a megabyte,
  // which allows for other small allocations in between.
  EXPECT_LT(memoryInUse(), nBefore + (1 << 20));
  EXPECT_EQ(memoryHighest(), nHighest);
}

TEST(ModuleStatics, theHandlersSettingsAreCounted) {
  EXPECT_GE(moduleStaticCount(), 4);
  const int nBefore = moduleStaticCount();
  // Joining returns the new total, and the two added here remain counted for the rest of the
  // process.
  EXPECT_EQ(joinModuleStatics(2), nBefore + 2);
}

}  // namespace
}  // namespace ws
