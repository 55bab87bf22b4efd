/*
 * Runs readCommandLine on made-up argument lists for a small program called "prog". Accepted lines
 * are checked for the options and operands they yield, in order and byte for byte; rejected ones
 * for the exit code and the complaint on stderr.
 */
#include "platform/program_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ws {
namespace {

ParsedCommandLine parse(std::vector<std::string> aArgs) {
  // Takes the program name's place at the front, as in main. It must precede the loop below:
  // inserting moves the strings and would leave earlier pointers dangling.
  aArgs.insert(aArgs.begin(), "prog");
  std::vector<const char*> aPointers;
  for (const std::string& cArg : aArgs)
    aPointers.push_back(cArg.c_str());
  // The cases rest on this description: "flag" takes no value, "out" needs one, and at most two
  // operands are allowed.
  return readCommandLine({.cName = "prog",
                          .cHelp = "Usage: prog\n",
                          .aOptions = {{"flag"}, {"out", true}},
                          .nMinOperands = 0,
                          .nMaxOperands = 2},
                         static_cast<int>(aPointers.size()), aPointers.data());
}

using Options = std::vector<std::pair<std::string, std::string>>;

// "--out=x=y" splits at the first equals sign only, giving "x=y". A separate value is taken as it
// stands, even "--z". The first "--" is dropped and makes "--flag" after it an operand, while a
// lone "-" is an operand anyway.
TEST(ProgramCommandLine, splitsOptionsAndOperandsByteForByte) {
  const struct {
    std::vector<std::string> aArgs;
    Options aOptions;
    std::vector<std::string> aOperands;
  } cases[] = {
      {{}, {}, {}},
      {{"--flag", "a"}, {{"flag", ""}}, {"a"}},
      {{"--out=x=y", "--out", "--z"}, {{"out", "x=y"}, {"out", "--z"}}, {}},
      {{"--out="}, {{"out", ""}}, {}},
      {{"-", "--", "--flag"}, {}, {"-", "--flag"}},
      // Not UTF-8, and accented: kept as given.
      {{"caf\xE9.json",
        "Pe\xC3\xB1"
        "a.json"},
       {},
       {"caf\xE9.json",
        "Pe\xC3\xB1"
        "a.json"}},
      {{"//BATCH"}, {}, {"//BATCH"}},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine line = parse(c.aArgs);
    EXPECT_FALSE(line.nExitNow);
    EXPECT_EQ(line.aOptions, c.aOptions);
    EXPECT_EQ(line.aOperands, c.aOperands);
  }
  // A repeated option keeps both entries in aOptions, but value gives the last one.
  const ParsedCommandLine twice = parse({"--out=a", "--out", "b"});
  EXPECT_EQ(twice.value("out"), "b");
  EXPECT_TRUE(twice.has("out"));
  EXPECT_FALSE(twice.has("flag"));
  EXPECT_EQ(twice.value("flag"), std::nullopt);
}

TEST(ProgramCommandLine, wrongLinesEndWith64) {
  // In turn: an unknown option, a short one, a value for an option that takes none, a missing
  // value, a third operand, and a value given to --version.
  for (const std::vector<std::string>& aArgs : std::vector<std::vector<std::string>>{
           {"--nope"}, {"-f"}, {"--flag=1"}, {"--out"}, {"a", "b", "c"}, {"--version=2"}}) {
    testing::internal::CaptureStderr();
    const ParsedCommandLine line = parse(aArgs);
    const std::string cErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line.nExitNow, kExitWrongCommandLine) << aArgs.front();
    EXPECT_TRUE(cErr.starts_with("prog: ")) << cErr;
  }
  // A long or odd argument is cut and its control characters hidden, so
  // that the complaint stays one line and cannot drive the terminal.
  const struct {
    // Of the 202 characters in the first case, 60 are shown, the two dashes included, then "...".
    // In the second, the line break and the escape character each become "?".
    std::string cArg;
    std::string cShown;
  } shown[] = {
      {"--" + std::string(200, 'x'), "--" + std::string(58, 'x') + "..."},
      {"--a\nb\x1b[2J", "--a?b?[2J"},
  };
  for (const auto& c : shown) {
    testing::internal::CaptureStderr();
    parse({c.cArg});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "prog: unknown option '" + c.cShown + "' (prog --help tells the options)\n");
  }
}

}  // namespace
}  // namespace ws
