/*
 * Runs the built wsdecode program on JSON replies and compares its output and exit code exactly.
 * One helper starts the process for every test; the input comes from a file that the fixture saves
 * in its temporary folder, or from standard input. The plain run prints a literal, --tree prints
 * an indented outline, and an unreadable path gives exit code 2 and one line on standard error.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "tests/support/tool_output.h"

namespace {

using ws::test::ToolRun;

ToolRun wsdecode(const QStringList& args, const std::string& cInput = {}) {
  return ws::test::runTool(WSDECODE_PATH, args, cInput);
}

class Wsdecode : public ::testing::Test {
 protected:
  // Numbers the files 1.json, 2.json and so on, so a later save does not overwrite an earlier one.
  // The temporary stream closes at the end of its statement, so the bytes are written before the
  // program starts.
  QString save(const std::string& cBytes) {
    const QString path = folder.filePath(QString::number(++nFiles) + ".json");
    std::ofstream(path.toStdString(), std::ios::binary) << cBytes;
    return path;
  }
  QTemporaryDir folder;
  int nFiles = 0;
};

TEST_F(Wsdecode, printsTheLiteralFormOfTheReplyValue) {
  // A reply cut after a key keeps the pairs already whole, a repeated key keeps its first place
  // with its last value (B is 1, then 3), and 2.50 keeps its written decimals.
  const struct {
    std::string bytes;
    std::string out;
  } cases[] = {
      {"{\"a\":1,\"b\":", "{ \"a\" => 1 }\n"},
      {"null", "{=>}\n"},
      {"", "{=>}\n"},
      {"<html>502</html>", "{=>}\n"},
      {"[]", "{}\n"},
      {"[1,\"x\",true,null,2.50]", "{1,\"x\",.T.,,2.50}\n"},
      {"{\"B\":1,\"a\":{\"c\":[]},\"B\":3}", "{ \"B\" => 3, \"a\" => { \"c\" => {} } }\n"},
      {"7", "7\n"},
      // Escapes come out as UTF-8 bytes, a pair as one character, a lone
      // surrogate as U+FFFD; raw UTF-8 passes as it is.
      {R"(["Pe\u00f1a","\u00c1 \u20ac","\ud83d\ude00","x\udc00"])",
       "{\"Pe\xC3\xB1"
       "a\",\"\xC3\x81 \xE2\x82\xAC\",\"\xF0\x9F\x98\x80\",\"x\xEF\xBF\xBD\"}\n"},
      {"[\"Pe\xC3\xB1"
       "alara\"]",
       "{\"Pe\xC3\xB1"
       "alara\"}\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = wsdecode({save(c.bytes)});
    EXPECT_EQ(run.nExit, 0) << c.bytes;
    EXPECT_EQ(run.cOut, c.out) << c.bytes;
    EXPECT_EQ(run.cErr, "");
  }
}

TEST_F(Wsdecode, readsStandardInputForADash) {
  const ToolRun run = wsdecode({"-"}, "{\"a\":1,\"b\":");
  EXPECT_EQ(run.nExit, 0);
  EXPECT_EQ(run.cOut, "{ \"a\" => 1 }\n");
}

TEST_F(Wsdecode, treeShowsOneKeyOrElementALine) {
  const ToolRun run = wsdecode({"--tree", save(R"({"a":1,"b":[true,null,{"c":"x"}],"d":{}})")});
  EXPECT_EQ(run.nExit, 0);
  EXPECT_EQ(run.cOut,
            "H (3)\n"
            "  \"a\" => 1\n"
            "  \"b\" => A (3)\n"
            "    [1] .T.\n"
            "    [2] NIL\n"
            "    [3] H (1)\n"
            "      \"c\" => \"x\"\n"
            "  \"d\" => H (0)\n");
  EXPECT_EQ(wsdecode({"--tree", save("null")}).cOut, "H (0)\n");
  EXPECT_EQ(wsdecode({"--tree", save("\"s\"")}).cOut, "\"s\"\n");
}

TEST_F(Wsdecode, unreadableFileGivesOneLineAndExitTwo) {
  // The two paths fail with different system errors, and neither may put anything on standard
  // output.
  const QString missing = folder.filePath("absent.json");
  const struct {
    QStringList args;
    std::string err;
  } cases[] = {
      {{missing}, "wsdecode: " + missing.toStdString() + ": No such file or directory\n"},
      {{folder.path()}, "wsdecode: " + folder.path().toStdString() + ": Is a directory\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = wsdecode(c.args);
    EXPECT_EQ(run.nExit, 2);
    EXPECT_EQ(run.cOut, "");
    EXPECT_EQ(run.cErr, c.err);
  }
}

}  // namespace
