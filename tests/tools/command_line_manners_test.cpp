#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/tool_output.h"

// Every program of the project answers --help and --version the same way and
// refuses a wrong command line with one line and exit code 64, before it
// opens a window, a file or a connection.

namespace ws {
namespace {

using test::ToolRun;

struct Program {
  std::string cName;  // as it calls itself
  QString cPath;
  // Command lines that are wrong for this program alone (operand counts,
  // values), besides the unknown options every program refuses.
  std::vector<QStringList> aWrongLines;
};

const std::vector<Program>& programs() {
  static const std::vector<Program> aPrograms = {
      {"wscheck", WSCHECK_PATH, {{"-v"}, {"//BATCH", "--batch"}}},
      {"wsbrowse", WSBROWSE_PATH, {{}, {"a.json", "b.json"}, {"--screenshot", "out.png"}}},
      {"wsdecode", WSDECODE_PATH, {{}, {"a.json", "b.json"}, {"--tree=yes", "a.json"}}},
      {"wsdiag", WSDIAG_PATH, {{"extra"}, {"--stack"}}},
      {"wshold", WSHOLD_PATH, {{}, {"WSCHECK", "OTHER"}}},
      {"wsdemo_service", WSDEMO_SERVICE_PATH, {{"--port"}, {"--port", "99999"}, {"extra"}}},
  };
  return aPrograms;
}

std::size_t lineCount(const std::string& cText) {
  return static_cast<std::size_t>(std::count(cText.begin(), cText.end(), '\n'));
}

TEST(CommandLineManners, helpTellsUsageOptionsAndExitStatus) {
  for (const Program& program : programs()) {
    SCOPED_TRACE(program.cName);
    // Asked anywhere on the line, even one that is otherwise wrong.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"--no-such", "--help"}}) {
      const ToolRun run = test::runTool(program.cPath, args);
      EXPECT_EQ(run.nExit, 0) << run.cErr;
      EXPECT_EQ(run.cErr, "");
      EXPECT_TRUE(run.cOut.starts_with("Usage: " + program.cName + " ")) << run.cOut;
      for (const char* cPart : {"\nOptions:\n", "  --help ", "  --version ", "\nExit status:\n",
                                "\n  0 ", "\n  64  a wrong command line"})
        EXPECT_NE(run.cOut.find(cPart), std::string::npos) << cPart << " in\n" << run.cOut;
    }
  }
}

TEST(CommandLineManners, versionIsTheProjectVersion) {
  for (const Program& program : programs()) {
    const ToolRun run = test::runTool(program.cPath, {"--version"});
    EXPECT_EQ(run.nExit, 0) << program.cName;
    EXPECT_EQ(run.cOut, program.cName + " " WSCHECK_VERSION "\n");
    EXPECT_EQ(run.cErr, "");
  }
}

TEST(CommandLineManners, wrongCommandLineExits64WithOneLine) {
  for (const Program& program : programs()) {
    std::vector<QStringList> aLines = {
        {"--no-such-option"}, {"-x"}, {"--help=full"}, {"--version", "--", "--help"}};
    aLines.insert(aLines.end(), program.aWrongLines.begin(), program.aWrongLines.end());
    for (const QStringList& args : aLines) {
      SCOPED_TRACE(program.cName + " " + args.join(' ').toStdString());
      const ToolRun run = test::runTool(program.cPath, args);
      if (!args.isEmpty() && args.first() == "--version") {
        // Past "--" nothing is an option: --help there is no request for help.
        EXPECT_EQ(run.nExit, 0);
        EXPECT_EQ(run.cOut, program.cName + " " WSCHECK_VERSION "\n");
        continue;
      }
      EXPECT_EQ(run.nExit, 64);
      EXPECT_EQ(run.cOut, "");
      EXPECT_TRUE(run.cErr.starts_with(program.cName + ": ")) << run.cErr;
      EXPECT_TRUE(run.cErr.ends_with(" (" + program.cName + " --help tells the options)\n"))
          << run.cErr;
      EXPECT_EQ(lineCount(run.cErr), 1u) << run.cErr;
    }
  }
  const ToolRun unknown = test::runTool(WSDECODE_PATH, {"--tre", "a.json"});
  EXPECT_EQ(unknown.cErr, "wsdecode: unknown option '--tre' (wsdecode --help tells the options)\n");
}

}  // namespace
}  // namespace ws
