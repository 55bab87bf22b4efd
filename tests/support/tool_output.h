#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace ws::test {

// What a command-line tool (pdftotext, a python script) prints, after
// expecting it to end within a minute with exit code 0.
inline QString toolOutput(const QString& cProgram, const QStringList& aArgs) {
  QProcess process;
  process.start(cProgram, aArgs);
  EXPECT_TRUE(process.waitForFinished(60000)) << cProgram.toStdString();
  EXPECT_EQ(process.exitCode(), 0)
      << cProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// How a program ended and what it printed.
struct ToolRun {
  int nExit = -1;  // -1 when it crashed or did not end within the time limit
  std::string cOut;
  std::string cErr;
};

// Runs a program with cInput on its standard input; past 30 seconds it is
// killed.
inline ToolRun runTool(const QString& cProgram, const QStringList& aArgs,
                       const std::string& cInput = {}) {
  QProcess process;
  process.start(cProgram, aArgs);
  process.write(cInput.data(), static_cast<qint64>(cInput.size()));
  process.closeWriteChannel();
  const bool lEnded = process.waitForFinished(30'000);
  if (!lEnded) process.kill();
  return {lEnded && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

}  // namespace ws::test
