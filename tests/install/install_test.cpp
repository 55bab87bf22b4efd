/*
 * Checks the installation from the outside: a test fills a fresh prefix in a scratch folder, then
 * looks at the files laid out there or starts programs from it and judges them by exit code,
 * output, screenshots and the requests a local HTTPS service recorded. Installing has to come
 * first, so the prefix object does it in its constructor. The tests that need the service share a
 * fixture that gives the child its own configuration folder; what a test writes there, or leaves
 * out, decides which account is used and whether a query is sent at all.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/invoice_service.h"
#include "tests/support/child_process.h"
#include "testing/https_test_service.h"
#include "tests/support/scratch_folder.h"
#include "testing/service_account.h"
#include "testing/wsdemo_invoice.h"

// The build installed into a temporary prefix with `cmake --install`, and the
// installed programs run from there: no file of the build tree beside them.

namespace ws {
namespace {

namespace fs = std::filesystem;
using Environment = std::map<std::string, std::optional<std::string>>;

// A prefix that `cmake --install` filled from this build; with lTestBuild,
// also wscheck_e2e, the same program with its endpoint on the tests' loopback
// port and a window observer that reports and closes each window.
class InstalledPrefix {
 public:
  explicit InstalledPrefix(const fs::path& prefix, bool lTestBuild = false) : prefix(prefix) {
    install({});
    // A second install into the same prefix adds the component to what the first run laid down, so
    // bin() finds both kinds of program in one folder.
    if (lTestBuild) install({"--component", "e2e"});
  }

  fs::path bin(const std::string& cProgram) const { return prefix / "bin" / cProgram; }
  fs::path share(const std::string& cPath) const { return prefix / "share" / cPath; }

 private:
  // Returns void because ASSERT_EQ leaves the function with a plain return, which a constructor
  // body does not allow. On failure the output of cmake goes into the test's message.
  void install(const std::vector<std::string>& aMore) const {
    std::vector<std::string> aArgs = {"--install", WSCHECK_BUILD_DIR, "--prefix", prefix.string()};
    aArgs.insert(aArgs.end(), aMore.begin(), aMore.end());
    const test::ChildResult run = test::runChild(CMAKE_COMMAND, aArgs, {}, prefix.parent_path());
    ASSERT_EQ(run.nExitCode, 0) << run.cOut << run.cErr;
  }

  fs::path prefix;
};

// The optional lets an entry hold no value at all, as DISPLAY does here, which is distinct from an
// empty string.
Environment offscreen() {
  return {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", std::nullopt}};
}

// Makes the missing parent folders first, since opening a stream does not create them. The stream
// is a temporary, so the file is flushed and closed when the statement ends and a child started
// next reads it complete.
void writeFile(const fs::path& file, const std::string& cBytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << cBytes;
}

TEST(Install, laysOutProgramsTemplateMenuEntriesIconsAndManPages) {
  const test::ScratchFolder work;
  const InstalledPrefix installed(work.path() / "prefix");
  for (const char* cProgram : {"wscheck", "wsbrowse", "wsdecode", "wsdiag", "wshold"}) {
    SCOPED_TRACE(cProgram);
    // Masked to the one bit, so the test does not depend on how the other permission bits are set.
    EXPECT_EQ(fs::status(installed.bin(cProgram)).permissions() & fs::perms::others_exec,
              fs::perms::others_exec);
    if (WSCHECK_MAN_PAGES) {
      EXPECT_TRUE(
          fs::is_regular_file(installed.share("man/man1/") / (cProgram + std::string(".1.gz"))));
    }
  }
  EXPECT_FALSE(fs::exists(installed.bin("wscheck_e2e"))) << "the tests' build is no part of it";
  EXPECT_FALSE(fs::exists(installed.bin("wscheck.ini"))) << "an installed copy is not portable";
  // Compared byte for byte with the source tree; the first-run test below relies on this installed
  // copy as the template.
  EXPECT_EQ(test::fileText(installed.share("wscheck/wscheck.ini")),
            test::fileText(fs::path(WSCHECK_SOURCE_DIR) / "config/wscheck.ini"));
  for (const char* cIcon : {"wscheck.svg", "wsbrowse.svg"})
    EXPECT_TRUE(fs::is_regular_file(installed.share("icons/hicolor/scalable/apps/") / cIcon));

  // The searches in the entries include the newline on both sides, so they match whole lines: a
  // longer key ending in Exec, or further arguments after the expected ones, would not pass.
  const std::string cBrowseEntry = test::fileText(installed.share("applications/wsbrowse.desktop"));
  // "--": a file whose name begins with "-" is still a file.
  EXPECT_NE(cBrowseEntry.find("\nExec=wsbrowse -- %f\n"), std::string::npos) << cBrowseEntry;
  EXPECT_NE(cBrowseEntry.find("\nMimeType=application/json;\n"), std::string::npos);
  EXPECT_NE(
      test::fileText(installed.share("applications/wscheck.desktop")).find("\nExec=wscheck\n"),
      std::string::npos);
  // The validator is optional on the building machine; without it this part is left out and the
  // searches above still count.
  if (fs::exists(DESKTOP_FILE_VALIDATE)) {
    const test::ChildResult check =
        test::runChild(DESKTOP_FILE_VALIDATE,
                         {installed.share("applications/wscheck.desktop").string(),
                          installed.share("applications/wsbrowse.desktop").string()},
                         {}, work.path());
    EXPECT_EQ(check.nExitCode, 0) << check.cOut << check.cErr;
    // Empty output is required as well as exit code 0, so a mere warning or hint fails the test
    // too.
    EXPECT_EQ(check.cOut + check.cErr, "");
  }
}

TEST(Install, installedDecoderAndBrowserRunFromThePrefix) {
  const test::ScratchFolder work;
  const InstalledPrefix installed(work.path() / "prefix");
  // The space in the name is deliberate: the path has to reach both programs as one argument.
  const fs::path reply = work.path() / "facturas 2026.json";
  writeFile(reply, demoInvoiceReply());

  const test::ChildResult decoded =
      test::runChild(installed.bin("wsdecode"), {"--tree", reply.string()}, {}, work.path());
  EXPECT_EQ(decoded.nExitCode, 0) << decoded.cErr;
  // \u00f1 in the reply, UTF-8 on the way out.
  EXPECT_NE(decoded.cOut.find("Distribuciones Pe\xC3\xB1"
                              "alara, S.L."),
            std::string::npos)
      << decoded.cOut;

  // The installed browser draws exactly what the build's own does.
  const fs::path shot = work.path() / "installed.png";
  const fs::path reference = work.path() / "built.png";
  // Both programs get the same reply and the same environment, so the build's own picture can
  // serve as the reference. No stored image is needed that would change with fonts or the Qt
  // version.
  for (const auto& [program, out] : {std::pair{installed.bin("wsbrowse"), shot},
                                     std::pair{fs::path(WSBROWSE_PROGRAM), reference}}) {
    const test::ChildResult run = test::runChild(
        program, {"--screenshot", out.string(), reply.string()}, offscreen(), work.path());
    ASSERT_EQ(run.nExitCode, 0) << program << ": " << run.cErr;
  }
  const QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 200);
  EXPECT_GT(image.height(), 100);
  // Compares size and pixels. Two blank windows would also be equal, which is why the scan below
  // looks for content.
  EXPECT_EQ(image, QImage(QString::fromStdString(reference.string())));
  // Samples every fourth pixel in both directions and stops at the first one that differs from the
  // top left corner.
  const QRgb corner = image.pixel(0, 0);
  bool lDrawn = false;
  for (int y = 0; y < image.height() && !lDrawn; y += 4)
    for (int x = 0; x < image.width() && !lDrawn; x += 4)
      lDrawn = image.pixel(x, y) != corner;
  EXPECT_TRUE(lDrawn) << "the window has content, not one flat colour";
}

// The installed wscheck against the loopback service: the account of the
// user's configuration folder is the one that goes on the wire.
class InstalledWscheck : public ::testing::Test {
 protected:
  InstalledWscheck() : installed(work.path() / "prefix", true) {}

  // Each call starts a new process on the same configuration folder, so a second call sees the
  // files the first one left. SSL_CERT_FILE names the service's own CA, without which its
  // certificate would not verify.
  test::ChildResult run(const HttpsTestService& service) const {
    Environment aEnv = offscreen();
    aEnv["SSL_CERT_FILE"] = service.caFile().string();
    aEnv["XDG_CONFIG_HOME"] = config.string();
    return test::runChild(installed.bin("wscheck_e2e"), {}, aEnv, work.path());
  }

  // Keeps just the lines that report a window, in the order they were printed. Comparing the whole
  // list therefore also proves that no further window opened.
  static std::vector<std::string> seen(const test::ChildResult& run) {
    std::vector<std::string> aSeen;
    for (const std::string& cLine : run.outLines())
      if (cLine.starts_with("message ") || cLine.starts_with("browser ")) aSeen.push_back(cLine);
    return aSeen;
  }

  // The order of these members matters: they are initialised from top to bottom, and each path is
  // built from one above it. The scratch folder comes first and so is also destroyed last.
  test::ScratchFolder work;
  InstalledPrefix installed;
  fs::path config = work.path() / "config";
  fs::path userFile = config / "wscheck" / "wscheck.ini";
};

TEST_F(InstalledWscheck, findsTheAccountInXdgConfigHome) {
  // The literals are split because a hex escape swallows every hex digit after it: \xB1 directly
  // followed by an e would be read as the single escape \xB1e.
  const ServiceAccount account{
      "jos\xC3\xA9.n\xC3\xBA\xC3\xB1"
      "ez",
      "Contrase\xC3\xB1"
      "a 2026"};
  writeFile(userFile,
            "[account]\nuser=" + account.cUser + "\npassword=" + account.cPassword + "\n");
  HttpsTestService service(test::invoiceService(account));

  const test::ChildResult ran = run(service);
  ASSERT_FALSE(ran.lTimedOut) << ran.cOut;
  EXPECT_EQ(ran.nExitCode, 0) << ran.cErr;
  EXPECT_EQ(seen(ran), (std::vector<std::string>{"browser SIN CURL", "browser USANDO LA CURL"}))
      << ran.cOut;
  const std::vector<RecordedRequest> requests = service.requests();
  // Asserted before the loop, which would check nothing on an empty list.
  ASSERT_EQ(requests.size(), 2u);
  for (const RecordedRequest& request : requests)
    EXPECT_EQ(request.header("authorization"), "Basic " + basicToken(account));
  // The password may go out in the header but must not show up in anything the program prints.
  EXPECT_EQ(ran.cErr.find(account.cPassword), std::string::npos);
  EXPECT_EQ(ran.cOut.find(account.cPassword), std::string::npos);
}

TEST_F(InstalledWscheck, firstRunMakesTheUsersFileFromTheTemplate_andSaysWhere) {
  // The template holds the shipped account, so the first run goes on to query.
  HttpsTestService service(test::invoiceService({"qorvendatix", "PwcKuraBin"}));

  const test::ChildResult ran = run(service);
  ASSERT_FALSE(ran.lTimedOut) << ran.cOut;
  EXPECT_EQ(ran.nExitCode, 0) << ran.cErr;
  // The same sentence is expected twice, in the message window and on stderr, so that a run from a
  // terminal or from the menu tells the user where the file is.
  const std::string cMade = "settings file " + userFile.string() + " made from " +
                            installed.share("wscheck/wscheck.ini").string() +
                            "; the service account is read from it";
  EXPECT_EQ(seen(ran), (std::vector<std::string>{"message Information: " + cMade,
                                                 "browser SIN CURL", "browser USANDO LA CURL"}))
      << ran.cOut;
  EXPECT_NE(ran.cErr.find("wscheck: " + cMade + "\n"), std::string::npos) << ran.cErr;
  EXPECT_EQ(test::fileText(userFile), test::fileText(installed.share("wscheck/wscheck.ini")));
  // Tested for equality, not masked: the file holds a password, so a single bit for group or
  // others fails the test.
  EXPECT_EQ(fs::status(userFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(service.requests().size(), 2u);

  // The second run reads the file it made and says nothing about it.
  const test::ChildResult again = run(service);
  // A message line would be part of this list, so its absence is checked here too.
  EXPECT_EQ(seen(again), (std::vector<std::string>{"browser SIN CURL", "browser USANDO LA CURL"}))
      << again.cOut;
}

TEST_F(InstalledWscheck, incompleteUserFile_stopsBeforeAnyQueryWithOneLine) {
  // The user is there but the password is missing, so the file exists and no template may be
  // copied over it.
  writeFile(userFile, "[account]\nuser=ana\n");
  HttpsTestService service(test::invoiceService({"ana", "secreta"}));

  const test::ChildResult ran = run(service);
  ASSERT_FALSE(ran.lTimedOut) << ran.cOut;
  EXPECT_EQ(ran.nExitCode, 1);
  const std::string cWhy = "settings file " + userFile.string() + ": [account] has no password";
  // A list of exactly one entry: the error window opens and neither of the two browser windows
  // follows.
  EXPECT_EQ(seen(ran), std::vector<std::string>{"message Stop: " + cWhy}) << ran.cOut;
  EXPECT_NE(ran.cErr.find("wscheck: " + cWhy + "\n"), std::string::npos) << ran.cErr;
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(test::fileText(userFile), "[account]\nuser=ana\n")
      << "the user's file is kept as it was";
}

}  // namespace
}  // namespace ws
