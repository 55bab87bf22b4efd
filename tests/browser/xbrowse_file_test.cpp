/*
 * Checks the browsing of a file as a whole, first through xbrowseFile inside this process and then
 * through the wsbrowse program run as a separate one. Inside the process the call blocks while its
 * window is open, so driveModals is given the steps to carry out on the windows as they appear.
 * The runs of the program are judged by exit code, error text and the picture they leave. All
 * files lie in the fixture's temporary folder.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "browser/xbrowse.h"
#include "tests/support/xbrowse_window_fixture.h"

namespace ws {
namespace {

using namespace test;

class BrowseFileTest : public ::testing::Test {
 protected:
  QString write(const char* cName, const QByteArray& bytes) {
    QFile file(folder.filePath(cName));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  // Runs wsbrowse, which the build puts beside this test program.
  int runTool(const QStringList& aArgs, QString* pErrors = nullptr) {
    QProcess tool;
    // This is a copy of the environment, so the removals below reach the tool only and the test
    // process keeps its display settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");  // the tool must manage without a display
    tool.setProcessEnvironment(environment);
    tool.start(QCoreApplication::applicationDirPath() + "/wsbrowse", aArgs);
    EXPECT_TRUE(tool.waitForFinished(30000));
    if (pErrors) *pErrors = QString::fromLocal8Bit(tool.readAllStandardError());
    // After a crash the exit code means nothing, so -1 is given instead, a value that no test here
    // expects.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  }

  QTemporaryDir folder;
};

TEST_F(BrowseFileTest, aJsonFileIsBrowsedTitledWithItsName_aBinaryOneOnlyGetsAnAlert) {
  const QString cJson = write("saved reply.json", R"({"estado": "OK", "total": 3})");
  WindowState s;
  bool lShown = false;
  // The state has to be collected by a step while the window is open; once the call has returned,
  // only the copy in s is left to check.
  driveModals([&] { lShown = xbrowseFile(cJson.toStdString()); }, {look(s)});
  EXPECT_TRUE(lShown);
  EXPECT_EQ(s.cTitle, "saved reply.json");
  EXPECT_EQ(s.aRows, (std::vector<std::vector<std::string>>{{"estado", "OK"}, {"total", "3"}}));

  const QString cBinary = write("image.png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
  const auto aSeen =
      driveModals([&] { lShown = xbrowseFile(cBinary.toStdString()); }, {pressKey(Qt::Key_Return)});
  EXPECT_FALSE(lShown);
  // Exactly one window: after the alert no grid may open.
  ASSERT_EQ(aSeen.size(), 1u);
  EXPECT_EQ(aSeen[0].cTitle, "Alert");
  EXPECT_TRUE(aSeen[0].cText.contains("binary")) << aSeen[0].cText.toStdString();
}

TEST_F(BrowseFileTest, wsbrowseScreenshotRendersTheFittedWindowWithoutADisplay) {
  const QString cJson = write("reply.json", R"({"estado": "OK", "lista": [1, 2, 3]})");
  const QString cPng = folder.filePath("shot.png");
  ASSERT_EQ(runTool({"--screenshot", cPng, cJson}), 0);
  const QImage shot(cPng);
  ASSERT_FALSE(shot.isNull());
  EXPECT_GE(shot.width(), 440) << "a grid at least 400 wide with its margins";
  // The current cell of the first row is navy.
  int nNavy = 0;
  // Only the exact colour counts, so blended pixels at the edges of letters do not add to the sum.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) == qRgb(0, 0, 128)) ++nNavy;
  EXPECT_GT(nNavy, 100);
}

TEST_F(BrowseFileTest, wsbrowseFailsClearlyOnBadArguments_andOnAFileItCannotShow) {
  QString cErrors;
  // Wrong usage ends with 64, while a file that cannot be shown or a picture that cannot be
  // written ends with 1, so a calling script can tell them apart.
  EXPECT_EQ(runTool({}, &cErrors), 64);
  EXPECT_EQ(cErrors, "wsbrowse: missing argument (wsbrowse --help tells the options)\n");
  const QString cBinary = write("data.bin", QByteArray("\0\1\2\3", 4));
  EXPECT_EQ(runTool({"--screenshot", folder.filePath("x.png"), cBinary}, &cErrors), 1);
  EXPECT_TRUE(cErrors.contains("binary")) << cErrors.toStdString();
  // A run that fails must not leave a picture behind that looks like a result.
  EXPECT_FALSE(QFile::exists(folder.filePath("x.png")));
  // The input is valid here, so the failure can only come from the place the picture should go to.
  EXPECT_EQ(
      runTool({"--screenshot", "/nonexistent-folder/x.png", write("a.json", "[1]")}, &cErrors), 1);
  EXPECT_TRUE(cErrors.contains("cannot write")) << cErrors.toStdString();
}

}  // namespace
}  // namespace ws
