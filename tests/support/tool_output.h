#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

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

}  // namespace ws::test
